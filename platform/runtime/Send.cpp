// Sending messages: lookup through the receiver's class chain; a message to none answers null.
#include "platform/foundation/Log.h"
#include "platform/runtime/Runtime.h"

namespace objc {

// A null receiver answers null before any lookup. A missing selector is logged with the class, the
// selector and the receiver's description, then answers null.
ns::Value send(const id& receiver, std::string_view selector, const Args& args) {
  if (!receiver) return {};
  IMP imp = receiver->getClass()->lookup(selector);
  if (!imp) {
    ns::log::plain("objc: -[%@ %@]: unrecognized selector sent to instance %@",
                   receiver->className(), std::string(selector), receiver->description());
    return {};
  }
  return imp(receiver, selector, args);
}

// The lookup starts at cls's superclass rather than at the receiver's class. When nothing is found
// it answers null without logging.
ns::Value sendSuper(const id& receiver, const Class* cls, std::string_view selector,
                    const Args& args) {
  if (!receiver || !cls || !cls->superclass()) return {};
  IMP imp = cls->superclass()->lookup(selector);
  return imp ? imp(receiver, selector, args) : ns::Value();
}

// The typed wrappers read their value from send's answer, so none or an unknown selector yields
// false, 0 or nullptr.
bool sendBool(const id& receiver, std::string_view selector, const Args& args) {
  return send(receiver, selector, args).boolValue();
}

int64_t sendInteger(const id& receiver, std::string_view selector, const Args& args) {
  return send(receiver, selector, args).integerValue();
}

id sendObject(const id& receiver, std::string_view selector, const Args& args) {
  return asObject(send(receiver, selector, args));
}

}  // namespace objc
