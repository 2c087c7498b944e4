#include "platform/uikit/UICollectionView.h"

#include "platform/uikit/Methods.h"

namespace uikit {

using detail::classNamed;

UICollectionViewCell::UICollectionViewCell(objc::Class* cls)
    : UIView(CGRect::make(0, 0, 375, 44), cls ? cls : staticClass()) {}
objc::Class* UICollectionViewCell::staticClass() {
  static objc::Class* cls = classNamed("UICollectionViewCell");
  return cls;
}

UICollectionView::UICollectionView(CGRect frame, objc::Class* cls)
    : UIView(frame, cls ? cls : staticClass()) {}
objc::Class* UICollectionView::staticClass() {
  static objc::Class* cls = classNamed("UICollectionView");
  return cls;
}

void UICollectionView::reloadData() {
  for (auto& [path, cell] : cells_) cell->removeFromSuperview();
  cells_.clear();
}

int64_t UICollectionView::numberOfSections() {
  auto source = dataSource();
  if (!source || !source->respondsToSelector("numberOfSectionsInCollectionView:")) return 1;
  return objc::sendInteger(source, "numberOfSectionsInCollectionView:", {objc::box(self())});
}

int64_t UICollectionView::numberOfItemsInSection(int64_t section) {
  auto source = dataSource();
  if (!source || section < 0 || section >= numberOfSections()) return 0;
  return objc::sendInteger(source,
                           "collectionView:numberOfItemsInSection:", {objc::box(self()), section});
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(IndexPath path) {
  if (path.row < 0 || path.row >= numberOfItemsInSection(path.section)) return nullptr;
  if (auto found = cells_.find(path); found != cells_.end()) return found->second;
  auto cell = objc::as<UICollectionViewCell>(objc::send(
      dataSource(), "collectionView:cellForItemAtIndexPath:", {objc::box(self()), box(path)}));
  if (!cell) return nullptr;
  cell->setSelected(selected_.count(path) > 0);
  addSubview(cell);
  cells_[path] = cell;
  return cell;
}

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

bool UICollectionView::tapItem(IndexPath path) {
  if (path.row < 0 || path.row >= numberOfItemsInSection(path.section)) return false;
  auto delegate = this->delegate();
  auto me = objc::box(self());
  bool deselect = multipleSelection_ && selected_.count(path);
  const char* selector = deselect ? "collectionView:didDeselectItemAtIndexPath:"
                                  : "collectionView:didSelectItemAtIndexPath:";
  if (deselect) {
    deselectItemAtIndexPath(path, false);
  } else {
    selectItemAtIndexPath(path, false);
  }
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
  return std::dynamic_pointer_cast<UICollectionView>(view());
}

std::shared_ptr<UIView> UICollectionViewController::makeDefaultView() {
  auto view = std::make_shared<UICollectionView>(mainScreenBounds());
  view->setDataSource(self());
  view->setDelegate(self());
  return view;
}

void defineCollectionMethods() {
  objc::Class* cls = objc::objc_getClass("UICollectionViewController");
  cls->define("numberOfSectionsInCollectionView:",
              [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(1); });
  cls->define("collectionView:numberOfItemsInSection:",
              [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(0); });
  cls->define("collectionView", [](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = detail::selfAs<UICollectionViewController>(self);
    return me ? objc::box(me->collectionView()) : ns::Value();
  });

  // What loaded code asks of a collection view and its cells.
  objc::Class* view = objc::objc_getClass("UICollectionView");
  using detail::argBool;
  using detail::selfAs;
  view->define("reloadData", [](const objc::id& self, std::string_view, const objc::Args&) {
    selfAs<UICollectionView>(self)->reloadData();
    return ns::Value();
  });
  view->define("numberOfItemsInSection:",
               [](const objc::id& self, std::string_view, const objc::Args& args) {
                 return ns::Value(selfAs<UICollectionView>(self)->numberOfItemsInSection(
                     detail::argInteger(args, 0)));
               });
  view->define("cellForItemAtIndexPath:",
               [](const objc::id& self, std::string_view, const objc::Args& args) {
                 auto path = indexPathIn(detail::arg(args, 0));
                 if (!path) return ns::Value();
                 return objc::box(selfAs<UICollectionView>(self)->cellForItemAtIndexPath(*path));
               });
  view->define("selectItemAtIndexPath:animated:scrollPosition:",
               [](const objc::id& self, std::string_view, const objc::Args& args) {
                 if (auto path = indexPathIn(detail::arg(args, 0))) {
                   selfAs<UICollectionView>(self)->selectItemAtIndexPath(*path, argBool(args, 1));
                 }
                 return ns::Value();
               });
  view->define("deselectItemAtIndexPath:animated:",
               [](const objc::id& self, std::string_view, const objc::Args& args) {
                 if (auto path = indexPathIn(detail::arg(args, 0))) {
                   selfAs<UICollectionView>(self)->deselectItemAtIndexPath(*path, argBool(args, 1));
                 }
                 return ns::Value();
               });
  view->define("setAllowsMultipleSelection:",
               [](const objc::id& self, std::string_view, const objc::Args& args) {
                 selfAs<UICollectionView>(self)->setAllowsMultipleSelection(argBool(args, 0));
                 return ns::Value();
               });
  objc::Class* cell = objc::objc_getClass("UICollectionViewCell");
  cell->define("setSelected:", [](const objc::id& self, std::string_view, const objc::Args& args) {
    selfAs<UICollectionViewCell>(self)->setSelected(argBool(args, 0));
    return ns::Value();
  });
  cell->define("isSelected", [](const objc::id& self, std::string_view, const objc::Args&) {
    return ns::Value(selfAs<UICollectionViewCell>(self)->isSelected());
  });
}

}  // namespace uikit
