/*
 * Resolves dotted key paths one key at a time; each key is either an argument-less message to an
 * object or an entry of a dictionary.
 */
#include "platform/runtime/Runtime.h"

namespace objc {

namespace {

ns::Value valueForKey(const ns::Value& value, std::string_view key) {
  if (id object = asObject(value)) {
    // An object that does not answer the key gives null, without sending the message.
    return object->respondsToSelector(key) ? send(object, key) : ns::Value();
  }
  if (const ns::Dictionary* dictionary = value.dictionary()) return (*dictionary)[key];
  return {};
}

}  // namespace

ns::Value valueForKeyPath(const ns::Value& root, std::string_view keyPath) {
  ns::Value current = root;
  // For "sender.name", the first pass reads "sender" and the second reads "name" from that result;
  // a null at any step ends the walk and is the answer.
  while (!keyPath.empty() && !current.isNull()) {
    const size_t dot = keyPath.find('.');
    current = valueForKey(current, keyPath.substr(0, dot));
    keyPath = dot == std::string_view::npos ? std::string_view() : keyPath.substr(dot + 1);
  }
  return current;
}

ns::Value valueForKeyPath(const id& root, std::string_view keyPath) {
  return valueForKeyPath(box(root), keyPath);
}

}  // namespace objc
