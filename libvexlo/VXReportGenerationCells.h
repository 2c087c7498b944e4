// The cells of the report screen: the criteria rows (title left, value right), the earlier
// reports (title over date) and the row shown while the earlier reports load.
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITableView.h"

inline constexpr const char* kVXCriteriaCellIdentifier = "MoreCellIdentifier";
inline constexpr const char* kVXReportCellIdentifier = "CellIdentifier";
inline constexpr const char* kVXLoadingCellIdentifier = "LoadingCellIdentifier";

// Tags of the loading cell's parts.
inline constexpr int64_t kVXLoadingLabelTag = 4545;
inline constexpr int64_t kVXLoadingIndicatorTag = 4546;

// Always the value-1 style, whatever style is asked for.
class VXUITableViewCellStyleValue1 : public uikit::UITableViewCell {
 public:
  static objc::Class* staticClass();
  explicit VXUITableViewCellStyleValue1(std::string reuseIdentifier);
};

// Always the subtitle style, whatever style is asked for.
class VXUITableViewCellStyleSubtitle : public uikit::UITableViewCell {
 public:
  static objc::Class* staticClass();
  explicit VXUITableViewCellStyleSubtitle(std::string reuseIdentifier);
};

// A centred "Loading" label (tag 4545) with a spinning grey indicator (tag 4546) to its left,
// placed on every layout pass.
class VXLoadingTableViewCell : public uikit::UITableViewCell {
 public:
  static objc::Class* staticClass();
  explicit VXLoadingTableViewCell(
      std::string reuseIdentifier,
      uikit::UITableViewCellStyle style = uikit::UITableViewCellStyle::Default);
};

// Registers the three classes with the table under their reuse identifiers.
void VXRegisterReportGenerationCells(uikit::UITableView& table);
