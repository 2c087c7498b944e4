#include "platform/phone/PhoneHostClasses.h"

#include "platform/phone/RecentsList.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UIViewController.h"

namespace phone {

namespace {

using uikit::UIBarButtonItem;
using uikit::UIBarButtonSystemItem;

// The left items a list had before editing, kept with the list while it edits.
ns::Value boxed(const uikit::BarItems& items) {
  ns::Array array;
  for (const auto& item : items) array.push_back(objc::box(item));
  return array;
}

uikit::BarItems unboxed(const ns::Value& value) {
  uikit::BarItems items;
  if (const ns::Array* array = value.array()) {
    for (const ns::Value& item : *array) {
      if (auto barItem = objc::as<UIBarButtonItem>(item)) items.push_back(barItem);
    }
  }
  return items;
}

}  // namespace

void registerHostClasses() {
  uikit::registerClasses();
  objc::registerClass("PhoneViewController", "UIViewController");
  objc::Class* recents = objc::registerClass("MPRecentsTableViewController", "PhoneViewController");
  if (!recents) return;
  defineRecentsDataSource(recents);
  // Editing shows Done in place of Edit and a Clear button on the left; leaving it puts back the
  // left items the list had before.
  objc::defineMethod(
      recents, "setNavigationItemsForEditing:animated:",
      [](const std::shared_ptr<uikit::UIViewController>& me, bool editing, bool /*animated*/) {
        auto item = me->navigationItem();
        item->setRightBarButtonItem(UIBarButtonItem::withSystemItem(
            editing ? UIBarButtonSystemItem::Done : UIBarButtonSystemItem::Edit, me,
            "editButtonClicked:"));
        if (editing) {
          me->setAssociated("leftItemsBeforeEditing", boxed(item->leftBarButtonItems()));
          item->setLeftBarButtonItem(UIBarButtonItem::withTitle(
              "Clear", uikit::UIBarButtonItemStyle::Plain, me, "clearButtonClicked:"));
        } else {
          item->setLeftBarButtonItems(unboxed(me->associated("leftItemsBeforeEditing")));
        }
      });
}

}  // namespace phone
