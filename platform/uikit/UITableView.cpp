/*
 * Implements index path objects, table cells and the table view that drives them through its data
 * source and delegate. A cell creates its labels and image view on demand inside a content view,
 * and lays them out from its style and accessory. The table asks for row counts once and caches
 * them. It creates each row's cell on first request and keeps it by index path until a reload
 * moves it to a pool for its reuse identifier. Dequeuing takes from that pool before falling back
 * to a registered factory. Batched inserts and deletes collect in pending_ and are checked in
 * applyPending against the data source's new counts, after which every cell and selection is
 * discarded.
 */
#include "platform/uikit/UITableView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"

namespace uikit {

using detail::classNamed;

NSIndexPath::NSIndexPath(IndexPath path) : objc::Object(staticClass()), path_(path) {}
objc::Class* NSIndexPath::staticClass() {
  static objc::Class* cls = classNamed("NSIndexPath");
  return cls;
}
std::string NSIndexPath::description() const {
  return "<NSIndexPath> {length = 2, path = " + std::to_string(path_.section) + " - " +
         std::to_string(path_.row) + "}";
}

// Gives nullopt for any value that is not an NSIndexPath.
std::optional<IndexPath> indexPathIn(const ns::Value& value) {
  auto path = objc::as<NSIndexPath>(value);
  if (!path) return std::nullopt;
  return path->path();
}

// ---- Cells ---------------------------------------------------------------------------------

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                 objc::Class* cls)
    : UIView(CGRect::make(0, 0, 375, 44), cls ? cls : staticClass()),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<UIView>(CGRect::make(0, 0, 375, 44))) {}

objc::Class* UITableViewCell::staticClass() {
  static objc::Class* cls = classNamed("UITableViewCell");
  return cls;
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<UILabel>();
    textLabel_->setFont(graphics::UIFont::systemFontOfSize(17));
    // The content view is inserted as the first subview only once, when the first part is made, so
    // the accessory view added later stays above it.
    if (subviews().empty() || subviews().front() != contentView_)
      insertSubviewAtIndex(contentView_, 0);
    contentView_->addSubview(textLabel_);
  }
  return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
  // A Default cell never gets a detail label, so this returns null for that style.
  if (!detailTextLabel_ && style_ != UITableViewCellStyle::Default) {
    detailTextLabel_ = std::make_shared<UILabel>();
    bool subtitle = style_ == UITableViewCellStyle::Subtitle;
    // A Subtitle cell's detail is 12 points and black, under the title; Value1 and Value2 use
    // 17-point gray.
    detailTextLabel_->setFont(graphics::UIFont::systemFontOfSize(subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(subtitle ? Color::rgb(0, 0, 0) : Color::grayColor());
    if (style_ == UITableViewCellStyle::Value1) {
      detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
    }
    if (subviews().empty() || subviews().front() != contentView_)
      insertSubviewAtIndex(contentView_, 0);
    contentView_->addSubview(detailTextLabel_);
  }
  return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    if (subviews().empty() || subviews().front() != contentView_)
      insertSubviewAtIndex(contentView_, 0);
    contentView_->addSubview(imageView_);
  }
  return imageView_;
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
  // The previous accessory view leaves the hierarchy before it is replaced, and passing null just
  // clears it.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
}

// Worked example: width 375 and height 44 with a disclosure type but no accessory view gives right
// 340 and a content view 355 wide. With an image, side is min(36, 32) = 32, the image sits at (15,
// 6), text starts at 59 and is 281 wide.
void UITableViewCell::layoutOwnParts() {
  const double width = frame().size.width;
  const double height = frame().size.height;
  double right = width - 15;
  if (accessoryView_) {
    auto size = accessoryView_->frame().size;
    right -= size.width;
    accessoryView_->setFrame(
        CGRect::make(right, (height - size.height) / 2, size.width, size.height));
    right -= 8;
  } else if (accessoryType_ != UITableViewCellAccessoryType::None) {
    right -= 20;
  }
  contentView_->setFrame(CGRect::make(0, 0, right + 15, height));
  double left = 15;
  if (imageView_ && imageView_->image()) {
    double side = std::min(height - 8, 32.0);
    imageView_->setFrame(CGRect::make(15, (height - side) / 2, side, side));
    left = 15 + side + 12;
  }
  // Clamped so that a wide accessory or image on a narrow cell never gives a negative label width.
  const double textWidth = std::max(0.0, right - left);
  bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
  switch (style_) {
    case UITableViewCellStyle::Subtitle:
      if (textLabel_) {
        // With a detail text, the title takes y 4 to 26 and the detail y 25 to 41; without one,
        // the title fills the whole height.
        textLabel_->setFrame(
            CGRect::make(left, hasDetail ? 4 : 0, textWidth, hasDetail ? 22 : height));
      }
      if (detailTextLabel_) detailTextLabel_->setFrame(CGRect::make(left, 25, textWidth, 16));
      break;
    case UITableViewCellStyle::Value1:
    case UITableViewCellStyle::Value2:
      // The title takes the first 55% of the text width, and the detail starts at 35% and spans
      // 65%; for a width of 300, that is 0 to 165 and 105 to 300.
      if (textLabel_) textLabel_->setFrame(CGRect::make(left, 0, textWidth * 0.55, height));
      if (detailTextLabel_) {
        detailTextLabel_->setFrame(
            CGRect::make(left + textWidth * 0.35, 0, textWidth * 0.65, height));
      }
      break;
    case UITableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame(CGRect::make(left, 0, textWidth, height));
      break;
  }
}

// ---- Tables --------------------------------------------------------------------------------

UITableView::UITableView(CGRect frame, UITableViewStyle style, objc::Class* cls)
    : UIView(frame, cls ? cls : staticClass()), style_(style) {}

objc::Class* UITableView::staticClass() {
  static objc::Class* cls = classNamed("UITableView");
  return cls;
}

// A null receiver is never asked; every optional data source or delegate call below goes through
// this check.
bool UITableView::asks(const objc::id& whom, const char* selector) const {
  return whom && whom->respondsToSelector(selector);
}

void UITableView::reloadData() {
  // Every live cell leaves the table and goes to its identifier's pool. Dropping the counts makes
  // the next query ask the data source again, and all selections are forgotten.
  for (auto& [path, cell] : cells_) {
    cell->removeFromSuperview();
    reusePool_[cell->reuseIdentifier()].push_back(cell);
  }
  cells_.clear();
  counts_.reset();
  selected_.clear();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows,
                                         UITableViewRowAnimation) {
  // Rows whose cell was never made are skipped; the counts stay cached, and the next
  // cellForRowAtIndexPath for a listed row asks the data source again.
  for (const auto& path : rows) {
    auto found = cells_.find(path);
    if (found == cells_.end()) continue;
    reusePool_[found->second->reuseIdentifier()].push_back(found->second);
    cells_.erase(found);
  }
}

void UITableView::reloadSections(const std::set<int64_t>& sections, UITableViewRowAnimation) {
  // Cells in the listed sections are dropped without going to the reuse pool, and all counts are
  // asked for again.
  std::erase_if(cells_, [&](const auto& entry) { return sections.count(entry.first.section); });
  counts_.reset();
}

const std::vector<int64_t>& UITableView::knownCounts() {
  // Counts are computed once and cached until counts_ is reset. A data source that does not answer
  // the section question gives one section, one that does not answer the row question gives 0
  // rows, and negative answers become 0.
  if (!counts_) {
    auto source = dataSource();
    auto me = objc::box(self());
    int64_t sections = 1;
    if (asks(source, sel::numberOfSectionsInTableView)) {
      sections =
          std::max<int64_t>(0, objc::sendInteger(source, sel::numberOfSectionsInTableView, {me}));
    }
    std::vector<int64_t> counts;
    for (int64_t s = 0; s < sections; ++s) {
      int64_t rows = 0;
      if (asks(source, sel::tableViewNumberOfRowsInSection)) {
        rows = std::max<int64_t>(
            0, objc::sendInteger(source, sel::tableViewNumberOfRowsInSection, {me, s}));
      }
      counts.push_back(rows);
    }
    counts_ = std::move(counts);
  }
  return *counts_;
}

int64_t UITableView::numberOfSections() { return static_cast<int64_t>(knownCounts().size()); }

int64_t UITableView::numberOfRowsInSection(int64_t section) {
  const auto& counts = knownCounts();
  // A section outside the known range has 0 rows rather than being an error.
  if (section < 0 || section >= static_cast<int64_t>(counts.size())) return 0;
  return counts[static_cast<size_t>(section)];
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(IndexPath path) {
  // A row outside the counts gives null before the cache or the data source is consulted.
  if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) return nullptr;
  if (auto found = cells_.find(path); found != cells_.end()) return found->second;
  auto source = dataSource();
  if (!asks(source, sel::tableViewCellForRowAtIndexPath)) return nullptr;
  auto cell = objc::as<UITableViewCell>(
      objc::send(source, sel::tableViewCellForRowAtIndexPath, {objc::box(self()), box(path)}));
  // A nil or non-cell answer is logged and nothing is cached, so the next request asks the data
  // source again.
  if (!cell) {
    ns::log::plain("UITableView (%@) failed to obtain a cell from its dataSource (%@)",
                   description(), source->description());
    return nullptr;
  }
  // The cell is sized to the table's width and the row's height and takes its selected state from
  // selected_. It is laid out before being cached, so callers get a cell whose parts are already
  // placed.
  cell->setFrame(CGRect::make(0, 0, frame().size.width, heightForRow(path)));
  cell->setSelected(selected_.count(path) > 0);
  addSubview(cell);
  cell->layoutIfNeeded();
  cells_[path] = cell;
  return cell;
}

std::string UITableView::titleForHeaderInSection(int64_t section) {
  auto source = dataSource();
  // Empty when the data source does not answer or answers with something other than a string.
  if (!asks(source, sel::tableViewTitleForHeaderInSection)) return "";
  auto title =
      objc::send(source, sel::tableViewTitleForHeaderInSection, {objc::box(self()), section});
  return title.string() ? *title.string() : "";
}

std::string UITableView::titleForFooterInSection(int64_t section) {
  auto source = dataSource();
  if (!asks(source, sel::tableViewTitleForFooterInSection)) return "";
  auto title =
      objc::send(source, sel::tableViewTitleForFooterInSection, {objc::box(self()), section});
  return title.string() ? *title.string() : "";
}

double UITableView::heightForRow(IndexPath path) {
  auto delegate = this->delegate();
  if (asks(delegate, sel::tableViewHeightForRowAtIndexPath)) {
    double height =
        objc::send(delegate, sel::tableViewHeightForRowAtIndexPath, {objc::box(self()), box(path)})
            .doubleValue();
    // A delegate height of zero or less falls back to rowHeight_.
    if (height > 0) return height;
  }
  return rowHeight_;
}

void UITableView::registerCellClass(const std::string& reuseIdentifier, CellFactory factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(
    const std::string& reuseIdentifier) {
  // The pool is last in, first out. operator[] leaves an empty pool behind for an unknown
  // identifier, and a missing or empty factory gives null.
  auto& pool = reusePool_[reuseIdentifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    return cell;
  }
  auto factory = factories_.find(reuseIdentifier);
  if (factory == factories_.end() || !factory->second) return nullptr;
  return factory->second(reuseIdentifier);
}

void UITableView::selectRowAtIndexPath(IndexPath path, bool) {
  // Outside multiple-selection editing, earlier selections are cleared and their live cells
  // unmarked before the new row is selected.
  if (!(editing_ && multipleSelectionEditing_)) {
    for (const auto& old : selected_) {
      if (auto found = cells_.find(old); found != cells_.end()) found->second->setSelected(false);
    }
    selected_.clear();
  }
  selected_.insert(path);
  if (auto found = cells_.find(path); found != cells_.end()) found->second->setSelected(true);
}

void UITableView::deselectRowAtIndexPath(IndexPath path, bool) {
  selected_.erase(path);
  if (auto found = cells_.find(path); found != cells_.end()) found->second->setSelected(false);
}

std::optional<IndexPath> UITableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // The first path in the set's ordering, not the most recently selected one.
  return *selected_.begin();
}

std::vector<IndexPath> UITableView::indexPathsForSelectedRows() const {
  return {selected_.begin(), selected_.end()};
}

void UITableView::setEditing(bool editing, bool) {
  editing_ = editing;
  // Selections are cleared both when editing starts and when it ends. The loop walks a copy
  // because each deselect erases from selected_.
  for (const auto& path : indexPathsForSelectedRows()) deselectRowAtIndexPath(path, false);
}

// Nested batches only count depth; the check runs when the outermost endUpdates brings it back to
// zero.
void UITableView::beginUpdates() { ++updateDepth_; }

void UITableView::endUpdates() {
  // An endUpdates without a matching beginUpdates is ignored.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) applyPending();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows,
                                         UITableViewRowAnimation) {
  // Caches the counts if they are not cached yet, so that applyPending's before snapshot reads
  // them from the cache.
  knownCounts();
  pending_.deletedRows.insert(pending_.deletedRows.end(), rows.begin(), rows.end());
  if (updateDepth_ == 0) applyPending();
}

void UITableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& rows,
                                         UITableViewRowAnimation) {
  knownCounts();
  pending_.insertedRows.insert(pending_.insertedRows.end(), rows.begin(), rows.end());
  if (updateDepth_ == 0) applyPending();
}

void UITableView::deleteSections(const std::set<int64_t>& sections, UITableViewRowAnimation) {
  knownCounts();
  pending_.deletedSections.insert(sections.begin(), sections.end());
  if (updateDepth_ == 0) applyPending();
}

void UITableView::insertSections(const std::set<int64_t>& sections, UITableViewRowAnimation) {
  knownCounts();
  pending_.insertedSections.insert(sections.begin(), sections.end());
  if (updateDepth_ == 0) applyPending();
}

void UITableView::applyPending() {
  // pending_ is emptied first, so any changes made while the check runs start a new batch.
  Pending update = std::move(pending_);
  pending_ = {};
  const std::vector<int64_t> before = knownCounts();
  std::string problem;

  // Rows per surviving old section after the deletions.
  std::vector<int64_t> remaining;
  // Example: with before {3, 2} and deleted rows (0,1), (0,1) and (1,0), section 0 loses only row
  // 1 because the set ignores duplicates, so remaining is {2, 1}.
  for (size_t s = 0; s < before.size(); ++s) {
    if (update.deletedSections.count(static_cast<int64_t>(s))) continue;
    int64_t rows = before[s];
    std::set<int64_t> gone;
    for (const auto& path : update.deletedRows) {
      if (path.section != static_cast<int64_t>(s)) continue;
      // An out-of-range row is reported but still counted as removed; a later problem overwrites
      // this message.
      if (path.row < 0 || path.row >= before[s]) {
        problem = "attempt to delete row " + std::to_string(path.row) + " from section " +
                  std::to_string(s) + " which only contains " + std::to_string(before[s]) +
                  " rows before the update";
      }
      gone.insert(path.row);
    }
    remaining.push_back(rows - static_cast<int64_t>(gone.size()));
  }
  for (int64_t s : update.deletedSections) {
    if (s < 0 || s >= static_cast<int64_t>(before.size())) {
      problem = "attempt to delete section " + std::to_string(s) + ", but there are only " +
                std::to_string(before.size()) + " sections before the update";
    }
  }
  // Resetting the counts makes the data source report its new counts for the after snapshot.
  counts_.reset();
  const std::vector<int64_t> after = knownCounts();
  // Expected: surviving sections in order, with inserted sections taking their new indices.
  std::vector<std::optional<int64_t>> expected;
  size_t next = 0;
  // Inserted sections go unchecked, and the others take the surviving old counts in order.
  // Example: before has 2 sections, section 0 is deleted and section 1 inserted; new section 0
  // expects old section 1's rows and new section 1 is free, so next is 1 and matches remaining.
  for (size_t s = 0; s < after.size(); ++s) {
    if (update.insertedSections.count(static_cast<int64_t>(s))) {
      expected.push_back(std::nullopt);  // whatever the data source says
    } else if (next < remaining.size()) {
      expected.push_back(remaining[next++]);
    } else {
      expected.push_back(-1);
    }
  }
  // The check fails if any surviving section is left unmatched, or if the data source reports more
  // sections than survive plus those inserted, which are the ones marked -1.
  if (next != remaining.size() || std::count(expected.begin(), expected.end(), -1) > 0) {
    problem =
        "invalid number of sections. The number of sections contained in the table view "
        "after the update (" +
        std::to_string(after.size()) +
        ") must be equal to the number of sections contained in the table view before the "
        "update (" +
        std::to_string(before.size()) +
        "), plus or minus the number of "
        "sections inserted or deleted";
  }
  // Each inserted row adds one to its section's expected count, duplicates included. Rows in
  // inserted or out-of-range sections are not counted.
  for (const auto& path : update.insertedRows) {
    if (path.section >= 0 && path.section < static_cast<int64_t>(expected.size()) &&
        expected[static_cast<size_t>(path.section)]) {
      ++*expected[static_cast<size_t>(path.section)];
    }
  }
  // Rows are checked only when no earlier problem was found, and only the first mismatching
  // section is reported.
  for (size_t s = 0; problem.empty() && s < after.size(); ++s) {
    if (expected[s] && *expected[s] != after[s]) {
      problem = "invalid number of rows in section " + std::to_string(s) +
                ". The number of rows contained in an existing section after the update (" +
                std::to_string(after[s]) +
                ") must be equal to the number of rows contained in "
                "that section before the update, plus or minus the number of rows inserted or "
                "deleted";
    }
  }
  // An invalid update is only logged; the cells and selections are still discarded below.
  lastUpdateValid_ = problem.empty();
  if (!lastUpdateValid_) {
    ns::log::plain("*** Assertion failure in -[UITableView _endCellAnimations]: Invalid update: %@",
                   problem);
  }
  // Cells are made again from the data source; selections do not survive an update.
  for (auto& [path, cell] : cells_) {
    cell->removeFromSuperview();
    reusePool_[cell->reuseIdentifier()].push_back(cell);
  }
  cells_.clear();
  selected_.clear();
}

bool UITableView::tapRow(IndexPath path) {
  // Taps on rows outside the counts do nothing and call no delegate method.
  if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) return false;
  auto delegate = this->delegate();
  auto me = objc::box(self());
  // In multiple-selection editing, tapping a row that is already selected toggles it off and sends
  // only the deselect message.
  if (editing_ && multipleSelectionEditing_ && selected_.count(path)) {
    deselectRowAtIndexPath(path, false);
    if (asks(delegate, sel::tableViewDidDeselectRowAtIndexPath)) {
      objc::send(delegate, sel::tableViewDidDeselectRowAtIndexPath, {me, box(path)});
    }
    return true;
  }
  // The row is selected before the delegate hears of it, so the delegate sees it in the selection.
  selectRowAtIndexPath(path, false);
  if (asks(delegate, sel::tableViewDidSelectRowAtIndexPath)) {
    objc::send(delegate, sel::tableViewDidSelectRowAtIndexPath, {me, box(path)});
  }
  return true;
}

bool UITableView::canDeleteRow(IndexPath path) {
  if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) return false;
  auto source = dataSource();
  auto me = objc::box(self());
  // The data source must implement the commit method. An unanswered canEdit counts as yes, and an
  // unanswered editing-style question counts as Delete.
  if (!asks(source, sel::tableViewCommitEditingStyleForRowAtIndexPath)) return false;
  if (asks(source, sel::tableViewCanEditRowAtIndexPath) &&
      !objc::sendBool(source, sel::tableViewCanEditRowAtIndexPath, {me, box(path)})) {
    return false;
  }
  auto delegate = this->delegate();
  if (asks(delegate, sel::tableViewEditingStyleForRowAtIndexPath) &&
      objc::sendInteger(delegate, sel::tableViewEditingStyleForRowAtIndexPath, {me, box(path)}) !=
          static_cast<int64_t>(UITableViewCellEditingStyle::Delete)) {
    return false;
  }
  return true;
}

bool UITableView::swipeToDelete(IndexPath path) {
  if (!canDeleteRow(path)) return false;
  // The table removes no row or cell itself here; its cached counts and cells stay as they were
  // until the data source triggers an update or reload.
  objc::send(
      dataSource(), sel::tableViewCommitEditingStyleForRowAtIndexPath,
      {objc::box(self()), static_cast<int64_t>(UITableViewCellEditingStyle::Delete), box(path)});
  return true;
}

}  // namespace uikit
