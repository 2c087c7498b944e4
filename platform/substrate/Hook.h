// The hooking service that loaded modules use to change host classes.
#pragma once

#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/TypedMethod.h"

namespace substrate {

// From now on a message with the selector to an instance of the class (or of a subclass that
// does not define the selector itself) runs `replacement`. `*original`, when given, receives the
// implementation that ran before, which the replacement may call with the same arguments; an
// inherited method becomes the class's own. Hooks stack: a second hook's original is the first
// hook's replacement. A missing class, or a selector that no class of its chain has, changes
// nothing (logged) and leaves `*original` empty.
void MSHookMessageEx(objc::Class* cls, std::string_view selector, objc::IMP replacement,
                     objc::IMP* original);

// What a typed replacement calls to run the implementation it replaced, for the call at hand.
class Original {
 public:
  Original(const objc::IMP& imp, const objc::id& self, std::string_view cmd, const objc::Args& args)
      : imp_(imp), self_(self), cmd_(cmd), args_(args) {}
  Original(const Original&) = delete;
  Original& operator=(const Original&) = delete;

  // Runs the replaced implementation with this call's receiver, selector and arguments; null
  // when there was none.
  ns::Value operator()() const { return imp_ ? imp_(self_, cmd_, args_) : ns::Value(); }
  // The same with other arguments, boxed as results are.
  template <typename... A>
  ns::Value with(A&&... arguments) const {
    return imp_ ? imp_(self_, cmd_, objc::Args{objc::boxResult(std::forward<A>(arguments))...})
                : ns::Value();
  }

 private:
  const objc::IMP& imp_;
  const objc::id& self_;
  std::string_view cmd_;
  const objc::Args& args_;
};

namespace detail {

template <typename R, typename S, typename F, typename... A>
bool hookTyped(objc::Class* cls, std::string_view selector, F replacement, std::tuple<A...>*) {
  if (!objc::detail::fitsSelector(cls, selector, sizeof...(A), "hooked")) return false;
  const bool found = cls && cls->lookup(selector);
  // The previous implementation lives with the replacement, as long as the class does.
  auto previous = std::make_shared<objc::IMP>();
  objc::IMP imp = [previous, replacement = std::move(replacement)](
                      const objc::id& self, std::string_view cmd,
                      const objc::Args& args) -> ns::Value {
    const Original original(*previous, self, cmd, args);
    auto call = objc::detail::readCall<S, A...>(self, cmd, args);
    // A call the replacement cannot read is left to the host as it was.
    if (!call) return original();
    auto full = std::tuple_cat(std::tie(original), std::move(*call));
    return objc::detail::runBoxed<R>(replacement, full);
  };
  MSHookMessageEx(cls, selector, std::move(imp), previous.get());
  return found;
}

}  // namespace detail

// Replaces a method with a typed function `(const Original&, receiver, arguments...) -> result`
// (see platform/runtime/TypedMethod.h for how arguments are read). A call whose arguments the
// function cannot read is logged and runs the replaced implementation unchanged. False, with
// nothing changed, when the class is none, no class of its chain has the selector (logged as
// MSHookMessageEx logs it) or the selector's argument count is not the function's (logged).
template <typename F>
bool hookMethod(objc::Class* cls, std::string_view selector, F replacement) {
  using Sig = objc::Signature<F>;
  using Parameters = typename Sig::Parameters;
  static_assert(std::tuple_size_v<Parameters> >= 2,
                "a replacement takes the original and the receiver first");
  static_assert(std::is_same_v<std::remove_cvref_t<std::tuple_element_t<0, Parameters>>, Original>,
                "a replacement's first parameter is the original (const substrate::Original&)");
  using Rest = typename objc::detail::SplitTuple<Parameters>::Tail;
  using Parts = objc::detail::SplitTuple<Rest>;
  return detail::hookTyped<typename Sig::Result, typename Parts::Head>(
      cls, selector, std::move(replacement), static_cast<typename Parts::Tail*>(nullptr));
}

}  // namespace substrate
