// Collection views: sections of items whose cells a data source makes ("numberOfSectionsIn
// CollectionView:", "collectionView:numberOfItemsInSection:", "collectionView:cellForItemAt
// IndexPath:"), with single or multiple selection reported to the delegate
// ("collectionView:didSelectItemAtIndexPath:", "collectionView:didDeselectItemAtIndexPath:").
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIViewController.h"

namespace uikit {

// Holds only a selection flag, which the collection view keeps in step with its selected_ set.
class UICollectionViewCell : public UIView {
 public:
  static objc::Class* staticClass();
  explicit UICollectionViewCell(objc::Class* cls = nullptr);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

 private:
  bool selected_ = false;
};

class UICollectionView : public UIView {
 public:
  static objc::Class* staticClass();
  explicit UICollectionView(CGRect frame, objc::Class* cls = nullptr);

  objc::id dataSource() const { return dataSource_.get(); }
  void setDataSource(const objc::id& source) { dataSource_ = source; }
  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  bool allowsMultipleSelection() const { return multipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { multipleSelection_ = allows; }

  void reloadData();
  int64_t numberOfSections();
  int64_t numberOfItemsInSection(int64_t section);
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(IndexPath path);

  void selectItemAtIndexPath(IndexPath path, bool animated);
  void deselectItemAtIndexPath(IndexPath path, bool animated);
  // std::set keeps the paths sorted, so they come back in index-path order, not the order they
  // were selected.
  std::vector<IndexPath> indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
  }
  // A person's tap: selects (or, with multiple selection, toggles) and tells the delegate.
  bool tapItem(IndexPath path);

 private:
  // Both are held weakly; once the source is gone the view reports one section with no items.
  objc::Weak<> dataSource_;
  objc::Weak<> delegate_;
  bool multipleSelection_ = false;
  // Cells already made, keyed by path; an entry lasts until reloadData, even if the data source's
  // counts shrink.
  std::map<IndexPath, std::shared_ptr<UICollectionViewCell>> cells_;
  // Paths may be added here before their cells exist; a cell reads this set when it is made.
  std::set<IndexPath> selected_;
};

// A view controller whose default view is a full-screen collection view that uses the controller
// as its data source and delegate.
class UICollectionViewController : public UIViewController {
 public:
  static objc::Class* staticClass();
  explicit UICollectionViewController(objc::Class* cls = nullptr);
  std::shared_ptr<UICollectionView> collectionView();

 protected:
  std::shared_ptr<UIView> makeDefaultView() override;
};

}  // namespace uikit
