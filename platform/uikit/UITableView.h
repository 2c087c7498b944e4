// Table views: sections of rows whose cells a data source makes, plain or grouped; selection;
// editing and row deletion with the platform's consistency check of batched updates.
//
// The data source and delegate are held weakly and asked through runtime messages, only the
// ones they respond to: "numberOfSectionsInTableView:", "tableView:numberOfRowsInSection:",
// "tableView:cellForRowAtIndexPath:", "tableView:titleForHeaderInSection:",
// "tableView:titleForFooterInSection:", "tableView:canEditRowAtIndexPath:",
// "tableView:commitEditingStyle:forRowAtIndexPath:", "tableView:didSelectRowAtIndexPath:",
// "tableView:didDeselectRowAtIndexPath:", "tableView:heightForRowAtIndexPath:".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIControl.h"

namespace uikit {

enum class UITableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellAccessoryType {
  None = 0,
  DisclosureIndicator = 1,
  DetailDisclosureButton = 2,
  Checkmark = 3,
  DetailButton = 4
};
enum class UITableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class UITableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
enum class UITableViewStyle { Plain = 0, Grouped = 1 };
enum class UITableViewRowAnimation {
  Fade = 0,
  Right,
  Left,
  Top,
  Bottom,
  None,
  Middle,
  Automatic = 100
};

class UITableViewCell : public UIView {
 public:
  static objc::Class* staticClass();
  UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier,
                  objc::Class* cls = nullptr);

  UITableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<UIView>& contentView() const { return contentView_; }
  // Made on first use, as on the phone; a cell without them shows none.
  std::shared_ptr<UILabel> textLabel();
  std::shared_ptr<UILabel> detailTextLabel();
  std::shared_ptr<UIImageView> imageView();
  std::shared_ptr<UILabel> existingTextLabel() const { return textLabel_; }
  std::shared_ptr<UILabel> existingDetailTextLabel() const { return detailTextLabel_; }
  std::shared_ptr<UIImageView> existingImageView() const { return imageView_; }

  UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(UITableViewCellAccessoryType type) { accessoryType_ = type; }
  const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<UIView> view);
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

  // What the row of this cell says: its texts, accessory, switch and whether it takes taps.
  // Cells that show more (a settings cell's specifier) add it.
  virtual void describeRow(Row& row);

 protected:
  void layoutOwnParts() override;

 private:
  UITableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_;
  std::shared_ptr<UILabel> detailTextLabel_;
  std::shared_ptr<UIImageView> imageView_;
  UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
  std::shared_ptr<UIView> accessoryView_;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
  bool selected_ = false;
};

class UITableView : public UIView {
 public:
  static objc::Class* staticClass();
  UITableView(CGRect frame, UITableViewStyle style, objc::Class* cls = nullptr);

  // Makes a cell of a registered class for a reuse identifier.
  using CellFactory =
      std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;

  UITableViewStyle style() const { return style_; }
  objc::id dataSource() const { return dataSource_.get(); }
  void setDataSource(const objc::id& dataSource) { dataSource_ = dataSource; }
  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }
  const std::shared_ptr<UIView>& tableHeaderView() const { return headerView_; }
  void setTableHeaderView(std::shared_ptr<UIView> view) { headerView_ = std::move(view); }
  const std::shared_ptr<UIView>& tableFooterView() const { return footerView_; }
  void setTableFooterView(std::shared_ptr<UIView> view) { footerView_ = std::move(view); }

  // Forgets every cell and every known row count; the data source is asked again.
  void reloadData();
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, UITableViewRowAnimation);
  void reloadSections(const std::set<int64_t>& sections, UITableViewRowAnimation);

  int64_t numberOfSections();
  int64_t numberOfRowsInSection(int64_t section);
  // The cell of a row: made by the data source the first time and kept until a reload.
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(IndexPath indexPath);
  std::string titleForHeaderInSection(int64_t section);
  std::string titleForFooterInSection(int64_t section);
  double heightForRow(IndexPath indexPath);

  void registerCellClass(const std::string& reuseIdentifier, CellFactory factory);
  // A cell from the reuse pool, else a new one of the registered class, else none.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(
      const std::string& reuseIdentifier);

  // Selection. A selection made in code calls no delegate method, as on the phone.
  void selectRowAtIndexPath(IndexPath indexPath, bool animated);
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  bool allowsMultipleSelectionDuringEditing() const { return multipleSelectionEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool allows) { multipleSelectionEditing_ = allows; }
  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated);

  // Batched updates. Within begin/end the changes are collected; at the outermost end (or at
  // once, outside a batch) the data source's new counts must match the old ones minus the
  // deletions plus the insertions. A mismatch is the platform's "Invalid update": it is logged,
  // the table reloads everything and lastUpdateWasValid() answers false.
  void beginUpdates();
  void endUpdates();
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, UITableViewRowAnimation);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, UITableViewRowAnimation);
  void deleteSections(const std::set<int64_t>& sections, UITableViewRowAnimation);
  void insertSections(const std::set<int64_t>& sections, UITableViewRowAnimation);
  bool lastUpdateWasValid() const { return lastUpdateValid_; }

  // What a person does: a tap on a row (selection, or a toggle while editing with multiple
  // selection, then the delegate), and the swipe-to-delete (the data source commits the
  // deletion). False when the row does not exist or the data source cannot delete it.
  bool tapRow(IndexPath indexPath);
  bool swipeToDelete(IndexPath indexPath);
  // Whether the data source would delete the row (it commits deletions, may edit the row and
  // the delegate gives it the delete style).
  bool canDeleteRow(IndexPath indexPath);

  // The sections and rows a person scrolling the table sees: at most kMaxListedRows rows.
  static constexpr size_t kMaxListedRows = 2000;
  std::vector<Section> listedSections();
  // Lists its sections (the first table on screen is the one listed) and its cells' contents.
  void describe(ScreenDescription& screen) override;
  // Sections from the top of the visible area (below the bars) down: headers, rows drawn by
  // their cells, separators, footers; while editing, deletable rows show the delete control.
  void drawHierarchy(UIGraphicsContext& context, CGPoint origin) override;

 private:
  struct Pending {
    std::vector<IndexPath> deletedRows, insertedRows;
    std::set<int64_t> deletedSections, insertedSections;
  };
  bool asks(const objc::id& whom, const char* selector) const;
  const std::vector<int64_t>& knownCounts();
  void applyPending();

  UITableViewStyle style_;
  objc::Weak<> dataSource_;
  objc::Weak<> delegate_;
  double rowHeight_ = 44;
  std::shared_ptr<UIView> headerView_;
  std::shared_ptr<UIView> footerView_;
  std::map<IndexPath, std::shared_ptr<UITableViewCell>> cells_;
  std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reusePool_;
  std::map<std::string, CellFactory> factories_;
  std::set<IndexPath> selected_;
  std::optional<std::vector<int64_t>> counts_;  // rows per section as the table knows them
  bool multipleSelectionEditing_ = false;
  bool editing_ = false;
  int updateDepth_ = 0;
  Pending pending_;
  bool lastUpdateValid_ = true;
};

}  // namespace uikit
