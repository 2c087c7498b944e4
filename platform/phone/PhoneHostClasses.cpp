#include "platform/phone/PhoneHostClasses.h"

#include "platform/runtime/Runtime.h"

namespace phone {

void registerHostClasses() {
  objc::registerClass("PhoneViewController", "UIViewController");
  if (objc::Class* recents =
          objc::registerClass("MPRecentsTableViewController", "PhoneViewController")) {
    // Entering editing sets the editing navigation items; the list itself draws the rest.
    recents->define("setNavigationItemsForEditing:animated:",
                    [](const objc::id& self, std::string_view, const objc::Args& args) {
                      self->setAssociated("editingNavigationItems",
                                          !args.empty() && args[0].boolValue());
                      return ns::Value();
                    });
  }
}

}  // namespace phone
