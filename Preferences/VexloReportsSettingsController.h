// The reports manager: the reports of every application in groups ("Messages", "Phone",
// "FaceTime") with their counts, newest first; a tap previews a report, editing deletes one and
// announces the deletion to every process. While shown it recolours the bars and restores them
// when it goes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/preferences/PSEditableListController.h"
#include "platform/uikit/UIColorPattern.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

class VexloReportsSettingsController : public prefs::PSEditableListController {
 public:
  static objc::Class* staticClass();
  VexloReportsSettingsController();

  // Application type code (as a decimal string) to its report entries, newest first.
  const ns::Dictionary& fileRecordsDictionary() const { return fileRecords_; }
  const std::optional<std::string>& previewFilePath() const { return previewFilePath_; }
  void setPreviewFilePath(std::optional<std::string> path) { previewFilePath_ = std::move(path); }

  // Removes the report file; on success posts the report-deleted notification system-wide. The
  // completion (may be empty) gets the error, or none.
  static void removeFile(const std::string& path, int64_t appType,
                         const std::function<void(const std::optional<ns::Error>&)>& completion);
  void showError(const std::string& message);
  void updateCopyRightSpecifier();

 private:
  friend void defineReportsMethods(objc::Class*);
  prefs::Specifiers buildSpecifiers();
  bool deleteReport(const std::shared_ptr<prefs::PSSpecifier>& report);
  void saveAndRecolourBars();
  void restoreBars();

  ns::Dictionary fileRecords_;
  std::optional<std::string> previewFilePath_;
  std::optional<uikit::Color> prevTintcolor_, prevBarTintcolor_;
  std::optional<uikit::UIBarAppearance> prevAppearance_;  // the whole appearance, title colour too
  int64_t prevStatubarStyle_ = 0;
  bool barsSaved_ = false;
};

void registerVexloReportsSettingsController();
