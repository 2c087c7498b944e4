// The dynamic object runtime: classes by name, methods by selector, messages that walk the class
// chain, method addition, associated state, weak references and key paths.
//
// It is the seam between a host application and the code loaded into it. A host class registers
// its methods here and calls its own overridable methods through send(), so a method that a
// loaded module adds or replaces changes what the host does.
//
// Every method has one signature: the receiver, the selector and the arguments as Values; it
// answers a Value (null for methods that return nothing). Objects travel in Values as object
// handles. Selectors are plain strings compared letter for letter.
//
// Threads: classes and methods may be registered, added or replaced from any thread and looked
// up from any thread at the same time; an object's associated state is guarded per object.
// Classes live as long as the process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Value.h"

namespace objc {

class Object;
class Class;

using id = std::shared_ptr<Object>;
using Args = std::vector<ns::Value>;
// An implementation: the receiver (never null when called by send), the selector it was called
// under, the arguments.
using IMP = std::function<ns::Value(const id& self, std::string_view cmd, const Args& args)>;

// ---- Classes -------------------------------------------------------------------------------

class Class {
 public:
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  const std::string& name() const { return name_; }
  Class* superclass() const { return superclass_; }
  bool isSubclassOf(const Class* other) const;

  // The implementation that a message to an instance runs: this class's own or the nearest
  // superclass's; empty when no class of the chain has the selector.
  IMP lookup(std::string_view selector) const;
  // Whether this class itself (not a superclass) has the selector.
  bool hasOwnMethod(std::string_view selector) const;
  // The selectors this class itself defines, in no particular order.
  std::vector<std::string> ownSelectors() const;

  // For host classes defining their methods: sets the class's own method, replacing any.
  void define(std::string selector, IMP imp, std::string types = "v@:");

 private:
  friend class ClassTable;
  friend bool class_addMethod(Class*, std::string_view, IMP, std::string_view);
  friend IMP replaceMethod(Class*, std::string_view, IMP);
  friend std::string methodTypes(const Class*, std::string_view);
  Class(std::string name, Class* superclass) : name_(std::move(name)), superclass_(superclass) {}

  struct Method {
    IMP imp;
    std::string types;
  };
  const std::string name_;
  Class* const superclass_;
  std::unordered_map<std::string, Method> methods_;  // guarded by the table's lock
};

// Registers a class under a unique name with the named superclass (empty: a root class). Answers
// the existing class when one of that name and superclass exists; none when the name is taken by
// a class with another superclass or the superclass is unknown.
Class* registerClass(std::string_view name, std::string_view superclassName = "NSObject");
// The class of that name, or none: a running system may lack a class.
Class* objc_getClass(std::string_view name);
// The root class every host class descends from.
Class* rootClass();

// Adds a method unless the class itself already has one under that selector; a method inherited
// from a superclass does not prevent the addition (the new one overrides it). False, and nothing
// changes, when the class has its own or the class is none. `types` is the type encoding of the
// method's result and arguments, kept for inspection.
bool class_addMethod(Class* cls, std::string_view selector, IMP imp, std::string_view types);
// Sets the class's own method and answers the implementation that messages to the class ran
// before (the inherited one when the class had none of its own; empty when nobody had one).
IMP replaceMethod(Class* cls, std::string_view selector, IMP imp);
// The type encoding the class's own method was registered with; empty when it has none.
std::string methodTypes(const Class* cls, std::string_view selector);

// ---- Objects -------------------------------------------------------------------------------

// An instance of a runtime class. Host types derive from it; an object's class may be a runtime
// subclass of the class its C++ type was made for.
class Object : public ns::Object, public std::enable_shared_from_this<Object> {
 public:
  explicit Object(Class* isa);
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Class* getClass() const { return isa_; }
  const std::string& className() const { return isa_->name(); }
  bool isKindOfClass(const Class* cls) const { return cls && isa_->isSubclassOf(cls); }
  bool isKindOfClass(std::string_view className) const;
  bool respondsToSelector(std::string_view selector) const;

  id self() { return shared_from_this(); }
  // "<ClassName: 0x…>".
  std::string description() const override;

  // Associated state, keyed by any stable address (a static variable of the caller) or by name.
  void setAssociated(const void* key, ns::Value value);
  ns::Value associated(const void* key) const;
  void setAssociated(const std::string& key, ns::Value value);
  ns::Value associated(const std::string& key) const;

 protected:
  // Lets a subclass constructor adopt a more derived runtime class.
  void setClass(Class* isa) { isa_ = isa; }

 private:
  Class* isa_;
  mutable std::mutex associatedLock_;
  std::unordered_map<const void*, ns::Value> associatedByAddress_;  // guarded by associatedLock_
  std::unordered_map<std::string, ns::Value> associatedByName_;     // guarded by associatedLock_
};

// An object of a plain class, carrying only its class and associated state.
id createInstance(Class* cls);

// The object a Value holds, or none.
id asObject(const ns::Value& value);
template <typename T>
std::shared_ptr<T> as(const ns::Value& value) {
  return std::dynamic_pointer_cast<T>(asObject(value));
}
template <typename T>
std::shared_ptr<T> as(const id& object) {
  return std::dynamic_pointer_cast<T>(object);
}
inline ns::Value box(const id& object) {
  return object ? ns::Value(std::static_pointer_cast<ns::Object>(object)) : ns::Value();
}
template <typename T>
ns::Value box(const std::shared_ptr<T>& object) {
  return box(std::static_pointer_cast<Object>(object));
}

// ---- Messages ------------------------------------------------------------------------------

// Sends the message: runs the implementation that the receiver's class chain has for the
// selector. A message to none answers null (so zero, false and none to the typed helpers below),
// as the product relies on. A selector that no class of the chain has is logged and answers null.
ns::Value send(const id& receiver, std::string_view selector, const Args& args = {});
// The superclass's implementation for `cls` (the class that defines the calling method), for a
// method that calls the inherited one. Null when no superclass has it.
ns::Value sendSuper(const id& receiver, const Class* cls, std::string_view selector,
                    const Args& args = {});

bool sendBool(const id& receiver, std::string_view selector, const Args& args = {});
int64_t sendInteger(const id& receiver, std::string_view selector, const Args& args = {});
id sendObject(const id& receiver, std::string_view selector, const Args& args = {});
template <typename T>
std::shared_ptr<T> sendAs(const id& receiver, std::string_view selector, const Args& args = {}) {
  return std::dynamic_pointer_cast<T>(sendObject(receiver, selector, args));
}

// ---- Blocks --------------------------------------------------------------------------------

// A block travels as an object in a Value (completion handlers and actions).
class Block : public Object {
 public:
  using Function = std::function<ns::Value(const Args& args)>;
  explicit Block(Function function);
  ns::Value operator()(const Args& args = {}) const {
    return function_ ? function_(args) : ns::Value();
  }

 private:
  Function function_;
};
ns::Value makeBlock(Block::Function function);
// Calls the block a Value holds; none does nothing.
ns::Value callBlock(const ns::Value& block, const Args& args = {});

// ---- Weak references -----------------------------------------------------------------------

// Holds an object without keeping it alive; reads as none once the object is gone.
template <typename T = Object>
class Weak {
 public:
  Weak() = default;
  Weak(const std::shared_ptr<T>& object) : object_(object) {}  // NOLINT: like an assignment
  std::shared_ptr<T> get() const { return object_.lock(); }
  explicit operator bool() const { return !object_.expired(); }

 private:
  std::weak_ptr<T> object_;
};

// ---- Key paths -----------------------------------------------------------------------------

// The value at a dot-separated key path ("sender.name", "mediaObject.mediaType"): each key is a
// message without arguments to an object (when it responds), or an entry of a dictionary. Any
// step that reaches none, or a key nobody answers, gives null.
ns::Value valueForKeyPath(const ns::Value& root, std::string_view keyPath);
ns::Value valueForKeyPath(const id& root, std::string_view keyPath);

// ---- Changes made by loaded code -----------------------------------------------------------

// One method replaced or added after the host defined its classes (class_addMethod and
// replaceMethod record themselves; host definitions are not recorded).
struct MethodChange {
  std::string className;
  std::string selector;
  enum class Kind { Replaced, Added } kind;
};
std::vector<MethodChange> methodChanges();

}  // namespace objc
