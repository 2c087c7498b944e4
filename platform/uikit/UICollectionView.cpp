/*
 * Implements collection views whose cells are made lazily by the data source and cached per index
 * path as subviews, while the selection is kept as a separate set of paths that cached and newly
 * made cells copy into their own flag. Counts are asked of the data source on every lookup. Taps
 * change the selection first and then notify the delegate. defineCollectionMethods registers the
 * runtime methods that loaded code calls on the view, its cells and the controller, including the
 * controller's default answers of one section and no items.
 */
#include "platform/uikit/UICollectionView.h"

#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"

namespace uikit {

using detail::classNamed;

// Cells start at 375 by 44 points; a null cls means this class, so runtime subclasses can pass
// their own class instead.
UICollectionViewCell::UICollectionViewCell(objc::Class* cls)
    : UIView(CGRect::make(0, 0, 375, 44), cls ? cls : staticClass()) {}
objc::Class* UICollectionViewCell::staticClass() {
  // Looked up once, on the first call; a function-local static is initialised only once in C++11,
  // even across threads.
  static objc::Class* cls = classNamed("UICollectionViewCell");
  return cls;
}

UICollectionView::UICollectionView(CGRect frame, objc::Class* cls)
    : UIView(frame, cls ? cls : staticClass()) {}
objc::Class* UICollectionView::staticClass() {
  static objc::Class* cls = classNamed("UICollectionView");
  return cls;
}

// Detaches and forgets every cached cell, so the next cellForItemAtIndexPath asks the data source
// again; selected_ is untouched, so the selection survives a reload.
void UICollectionView::reloadData() {
  for (auto& [path, cell] : cells_) cell->removeFromSuperview();
  cells_.clear();
}

int64_t UICollectionView::numberOfSections() {
  auto source = dataSource();
  // With no data source, or one that does not answer the optional sections message, the view has
  // exactly one section.
  if (!source || !source->respondsToSelector(sel::numberOfSectionsInCollectionView)) return 1;
  return objc::sendInteger(source, sel::numberOfSectionsInCollectionView, {objc::box(self())});
}

int64_t UICollectionView::numberOfItemsInSection(int64_t section) {
  auto source = dataSource();
  // Checked against numberOfSections, which messages the data source again; with 2 sections,
  // section 2 returns 0 without asking for items. The items message is sent without a
  // respondsToSelector check.
  if (!source || section < 0 || section >= numberOfSections()) return 0;
  return objc::sendInteger(source, sel::collectionViewNumberOfItemsInSection,
                           {objc::box(self()), section});
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(IndexPath path) {
  // A row is valid only when the count for its section is positive, and a positive count needs a
  // data source, so the send below always has a receiver.
  if (path.row < 0 || path.row >= numberOfItemsInSection(path.section)) return nullptr;
  // A cached path returns the same cell object without asking the data source again.
  if (auto found = cells_.find(path); found != cells_.end()) return found->second;
  auto cell = objc::as<UICollectionViewCell>(objc::send(
      dataSource(), sel::collectionViewCellForItemAtIndexPath, {objc::box(self()), box(path)}));
  // When no cell comes back nothing is cached, so the next lookup asks again.
  if (!cell) return nullptr;
  // The new cell copies its flag from selected_, which may hold the path from before the cell
  // existed or from before a reload.
  cell->setSelected(selected_.count(path) > 0);
  addSubview(cell);
  cells_[path] = cell;
  return cell;
}

// The animated flag is ignored and the path is not range-checked. In single selection, every
// earlier path is dropped and its cached cell cleared before the new one is added.
void UICollectionView::selectItemAtIndexPath(IndexPath path, bool) {
  if (!multipleSelection_) {
    for (const auto& old : selected_) {
      if (auto found = cells_.find(old); found != cells_.end()) found->second->setSelected(false);
    }
    selected_.clear();
  }
  selected_.insert(path);
  if (auto found = cells_.find(path); found != cells_.end()) found->second->setSelected(true);
}

void UICollectionView::deselectItemAtIndexPath(IndexPath path, bool) {
  selected_.erase(path);
  if (auto found = cells_.find(path); found != cells_.end()) found->second->setSelected(false);
}

// Returns false only for a path outside the data source's counts. Under single selection a tap on
// the selected item selects it again and sends didSelect again; only multiple selection toggles an
// item off.
bool UICollectionView::tapItem(IndexPath path) {
  if (path.row < 0 || path.row >= numberOfItemsInSection(path.section)) return false;
  auto delegate = this->delegate();
  auto me = objc::box(self());
  // Decided before the selection changes, so the delegate is told what this tap did.
  bool deselect = multipleSelection_ && selected_.count(path);
  const char* selector = deselect ? "collectionView:didDeselectItemAtIndexPath:"
                                  : "collectionView:didSelectItemAtIndexPath:";
  if (deselect) {
    deselectItemAtIndexPath(path, false);
  } else {
    selectItemAtIndexPath(path, false);
  }
  // The delegate is told only when it implements the chosen optional message.
  if (delegate && delegate->respondsToSelector(selector)) {
    objc::send(delegate, selector, {me, box(path)});
  }
  return true;
}

UICollectionViewController::UICollectionViewController(objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()) {}
objc::Class* UICollectionViewController::staticClass() {
  static objc::Class* cls = classNamed("UICollectionViewController");
  return cls;
}

std::shared_ptr<UICollectionView> UICollectionViewController::collectionView() {
  // Null when the controller's view is not a UICollectionView.
  return std::dynamic_pointer_cast<UICollectionView>(view());
}

std::shared_ptr<UIView> UICollectionViewController::makeDefaultView() {
  // Fills the main screen and uses the controller as both data source and delegate; the view holds
  // both weakly.
  auto view = std::make_shared<UICollectionView>(mainScreenBounds());
  view->setDataSource(self());
  view->setDelegate(self());
  return view;
}

void defineCollectionMethods() {
  using objc::defineMethod;
  // A controller that implements nothing else answers one section with no items, so its view stays
  // empty.
  objc::Class* cls = objc::objc_getClass("UICollectionViewController");
  defineMethod(cls, sel::numberOfSectionsInCollectionView,
               [](const objc::id&, const objc::id& /*collectionView*/) { return int64_t{1}; });
  defineMethod(cls, sel::collectionViewNumberOfItemsInSection,
               [](const objc::id&, const objc::id& /*collectionView*/, int64_t /*section*/) {
                 return int64_t{0};
               });
  defineMethod(cls, sel::collectionView, [](const std::shared_ptr<UICollectionViewController>& me) {
    return me->collectionView();
  });

  // What loaded code asks of a collection view and its cells.
  using View = std::shared_ptr<UICollectionView>;
  objc::Class* view = objc::objc_getClass("UICollectionView");
  defineMethod(view, "reloadData", [](const View& me) { me->reloadData(); });
  defineMethod(view, "numberOfItemsInSection:", [](const View& me, int64_t section) {
    return me->numberOfItemsInSection(section);
  });
  defineMethod(view, "cellForItemAtIndexPath:", [](const View& me, IndexPath path) {
    return me->cellForItemAtIndexPath(path);
  });
  // The scroll position argument is ignored.
  defineMethod(view, "selectItemAtIndexPath:animated:scrollPosition:",
               [](const View& me, IndexPath path, bool animated, int64_t /*scrollPosition*/) {
                 me->selectItemAtIndexPath(path, animated);
               });
  defineMethod(
      view, "deselectItemAtIndexPath:animated:", [](const View& me, IndexPath path, bool animated) {
        me->deselectItemAtIndexPath(path, animated);
      });
  defineMethod(view, "setAllowsMultipleSelection:", [](const View& me, bool allows) {
    me->setAllowsMultipleSelection(allows);
  });
  using Cell = std::shared_ptr<UICollectionViewCell>;
  objc::Class* cell = objc::objc_getClass("UICollectionViewCell");
  defineMethod(cell,
               "setSelected:", [](const Cell& me, bool selected) { me->setSelected(selected); });
  defineMethod(cell, "isSelected", [](const Cell& me) { return me->isSelected(); });
}

}  // namespace uikit
