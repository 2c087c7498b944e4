// Runtime methods written as ordinary C++ functions.
//
// A method body is a callable whose first parameter is the receiver (`const objc::id&`, or a
// `std::shared_ptr<T>` of the C++ type the method works on) and whose further parameters are the
// selector's arguments, in order, as C++ types:
//
//   objc::defineMethod(cls, "setEditing:animated:",
//                      [](const std::shared_ptr<UIViewController>& me, bool editing,
//                         bool animated) { me->applyEditing(editing, animated); });
//
// The parameter types unpack the arguments and give the method's type encoding ("v@:BB"), so no
// table of encodings and no reading of an argument list by hand is needed. The result is boxed
// into a Value (nothing for void).
//
// A call whose arguments do not fit (another count than the selector's, or a Value of another
// kind than a parameter reads, or a receiver that is not of the receiver type) does not run the
// body: it is logged ("objc: -[Class selector]: ...") and answers null, as a message to none
// does. Numbers read as numbers of any kind and null as zero, false, "" or none, as the host's
// own scalar and object arguments do.
//
// A layer adds its own argument types by specialising objc::ArgumentType (uikit reads index
// paths that way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/Runtime.h"

namespace objc {

// The number of arguments a selector takes: one per colon.
constexpr size_t argumentCount(std::string_view selector) {
  size_t count = 0;
  for (char c : selector) count += c == ':' ? 1 : 0;
  return count;
}

// ---- Argument and result types -------------------------------------------------------------

// How a parameter type reads an argument. `read` answers nothing when the Value is of another
// kind; `encoding` is the type's letter in a method's type encoding; `expected` names it in the
// log line of a call that does not fit. Specialise it for further types.
template <typename T, typename Enable = void>
struct ArgumentType;

template <>
struct ArgumentType<ns::Value> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "a value";
  static std::optional<ns::Value> read(const ns::Value& value) { return value; }
};

template <>
struct ArgumentType<bool> {
  static constexpr const char* encoding = "B";
  static constexpr const char* expected = "a boolean";
  static std::optional<bool> read(const ns::Value& value) {
    if (value.isNull()) return false;
    return value.boolean();
  }
};

template <typename T>
struct ArgumentType<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* encoding =
      std::is_signed_v<T> ? (sizeof(T) == 8 ? "q" : "i") : (sizeof(T) == 8 ? "Q" : "I");
  static constexpr const char* expected = "an integer";
  static std::optional<T> read(const ns::Value& value) {
    if (value.isNull()) return T{0};
    if (auto integer = value.integer()) return static_cast<T>(*integer);
    return std::nullopt;
  }
};

template <>
struct ArgumentType<double> {
  static constexpr const char* encoding = "d";
  static constexpr const char* expected = "a number";
  static std::optional<double> read(const ns::Value& value) {
    if (value.isNull()) return 0.0;
    return value.real();
  }
};

template <>
struct ArgumentType<std::string> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "a string";
  static std::optional<std::string> read(const ns::Value& value) {
    if (value.isNull()) return std::string();
    if (const std::string* text = value.string()) return *text;
    return std::nullopt;
  }
};

template <>
struct ArgumentType<ns::Array> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "an array";
  static std::optional<ns::Array> read(const ns::Value& value) {
    if (value.isNull()) return ns::Array();
    if (const ns::Array* array = value.array()) return *array;
    return std::nullopt;
  }
};

template <>
struct ArgumentType<ns::Dictionary> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "a dictionary";
  static std::optional<ns::Dictionary> read(const ns::Value& value) {
    if (value.isNull()) return ns::Dictionary();
    if (const ns::Dictionary* dictionary = value.dictionary()) return *dictionary;
    return std::nullopt;
  }
};

// An object of the runtime, of the C++ type T (Object itself: any), or none.
template <typename T>
struct ArgumentType<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "an object of the parameter's type";
  static std::optional<std::shared_ptr<T>> read(const ns::Value& value) {
    if (value.isNull()) return std::shared_ptr<T>();
    if (auto object = std::dynamic_pointer_cast<T>(value.object())) return object;
    return std::nullopt;
  }
};

// An array whose every item is an object of the C++ type T; null reads as an empty list.
template <typename T>
struct ArgumentType<std::vector<std::shared_ptr<T>>,
                    std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "an array of objects of the parameter's type";
  static std::optional<std::vector<std::shared_ptr<T>>> read(const ns::Value& value) {
    std::vector<std::shared_ptr<T>> objects;
    if (value.isNull()) return objects;
    const ns::Array* array = value.array();
    if (!array) return std::nullopt;
    for (const auto& item : *array) {
      auto object = std::dynamic_pointer_cast<T>(item.object());
      if (!object) return std::nullopt;
      objects.push_back(std::move(object));
    }
    return objects;
  }
};

template <typename T>
struct IsObjectList : std::false_type {};
template <typename T>
struct IsObjectList<std::vector<std::shared_ptr<T>>> : std::is_base_of<Object, T> {};

// A result as the Value that send() answers.
template <typename R>
ns::Value boxResult(R&& result) {
  using T = std::decay_t<R>;
  if constexpr (std::is_same_v<T, ns::Value>) {
    return std::forward<R>(result);
  } else if constexpr (std::is_convertible_v<T, std::shared_ptr<Object>>) {
    return box(std::shared_ptr<Object>(std::forward<R>(result)));
  } else if constexpr (IsObjectList<T>::value) {
    ns::Array array;
    for (const auto& item : result) array.push_back(box(std::shared_ptr<Object>(item)));
    return ns::Value(std::move(array));
  } else if constexpr (std::is_constructible_v<ns::Value, R>) {
    return ns::Value(std::forward<R>(result));
  } else {
    // A layer's own value type, boxed by that layer's box() (found by argument lookup).
    return box(std::forward<R>(result));
  }
}

template <typename R>
constexpr const char* resultEncoding() {
  using T = std::decay_t<R>;
  if constexpr (std::is_void_v<T>) {
    return "v";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "B";
  } else if constexpr (std::is_integral_v<T>) {
    return ArgumentType<T>::encoding;
  } else if constexpr (std::is_floating_point_v<T>) {
    return "d";
  } else {
    return "@";
  }
}

// ---- Reading a callable's signature --------------------------------------------------------

template <typename F>
struct Signature : Signature<decltype(&std::decay_t<F>::operator())> {};
template <typename R, typename... P>
struct Signature<R (*)(P...)> {
  using Result = R;
  using Parameters = std::tuple<P...>;
};
template <typename R, typename... P>
struct Signature<R(P...)> : Signature<R (*)(P...)> {};
template <typename C, typename R, typename... P>
struct Signature<R (C::*)(P...) const> : Signature<R (*)(P...)> {};
template <typename C, typename R, typename... P>
struct Signature<R (C::*)(P...)> : Signature<R (*)(P...)> {};

namespace detail {

// Logs a call that does not fit: "objc: -[Class selector]: problem".
void logMisfit(const id& self, std::string_view selector, const std::string& problem);
// Whether a function reading `arguments` arguments fits the selector; logs the change (`what`:
// "defined", "added", "hooked") that is refused when it does not.
bool fitsSelector(const Class* cls, std::string_view selector, size_t arguments,
                  std::string_view what);

template <typename T>
using Plain = std::remove_cvref_t<T>;

template <typename... A>
std::string argumentEncodings() {
  std::string types;
  ((types += ArgumentType<Plain<A>>::encoding), ...);
  return types;
}

// Reads every argument; the first that does not fit is logged and stops the call.
template <typename... A, size_t... I>
std::optional<std::tuple<Plain<A>...>> readArguments(const id& self, std::string_view cmd,
                                                     const Args& args, std::index_sequence<I...>) {
  if (args.size() != sizeof...(A)) {
    logMisfit(self, cmd,
              std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s") +
                  ", expects " + std::to_string(sizeof...(A)));
    return std::nullopt;
  }
  std::tuple<std::optional<Plain<A>>...> read{ArgumentType<Plain<A>>::read(args[I])...};
  bool fits = true;
  (
      [&] {
        if (fits && !std::get<I>(read)) {
          logMisfit(
              self, cmd,
              "argument " + std::to_string(I + 1) + " is not " + ArgumentType<Plain<A>>::expected);
          fits = false;
        }
      }(),
      ...);
  if (!fits) return std::nullopt;
  return std::tuple<Plain<A>...>{std::move(*std::get<I>(read))...};
}

template <typename S>
std::optional<Plain<S>> readReceiver(const id& self, std::string_view cmd) {
  using T = Plain<S>;
  if constexpr (std::is_same_v<T, id>) {
    return self;
  } else {
    static_assert(std::is_base_of_v<Object, typename T::element_type>,
                  "the receiver is a runtime object");
    if (auto typed = std::dynamic_pointer_cast<typename T::element_type>(self)) return typed;
    logMisfit(self, cmd, "the receiver is not of the type the method reads");
    return std::nullopt;
  }
}

template <typename First, typename... Rest>
struct Split {
  using Head = First;
  using Tail = std::tuple<Rest...>;
};
template <typename Tuple>
struct SplitTuple {
  static_assert(std::tuple_size_v<Tuple> > 0, "a method's first parameter is its receiver");
};
template <typename... P>
struct SplitTuple<std::tuple<P...>> : Split<P...> {};

// Reads the receiver and the arguments of a call; nothing (logged) when they do not fit.
template <typename S, typename... A>
std::optional<std::tuple<Plain<S>, Plain<A>...>> readCall(const id& self, std::string_view cmd,
                                                          const Args& args) {
  auto receiver = readReceiver<S>(self, cmd);
  if (!receiver) return std::nullopt;
  auto values = readArguments<A...>(self, cmd, args, std::index_sequence_for<A...>{});
  if (!values) return std::nullopt;
  return std::tuple_cat(std::make_tuple(std::move(*receiver)), std::move(*values));
}

// Runs the body on the unpacked call and boxes what it answers.
template <typename R, typename Body, typename Call>
ns::Value runBoxed(const Body& body, Call& call) {
  if constexpr (std::is_void_v<R>) {
    std::apply(body, call);
    return {};
  } else {
    return boxResult(std::apply(body, call));
  }
}

}  // namespace detail

// A typed method: its implementation, its type encoding and the number of arguments it reads.
struct TypedMethod {
  IMP imp;
  std::string types;
  size_t arguments = 0;
};

namespace detail {

template <typename R, typename S, typename F, typename... A>
TypedMethod makeMethod(F body, std::tuple<A...>*) {
  TypedMethod made;
  made.arguments = sizeof...(A);
  made.types = std::string(resultEncoding<R>()) + "@:" + argumentEncodings<A...>();
  made.imp = [body = std::move(body)](const id& self, std::string_view cmd,
                                      const Args& args) -> ns::Value {
    auto call = readCall<S, A...>(self, cmd, args);
    if (!call) return {};
    return runBoxed<R>(body, *call);
  };
  return made;
}

}  // namespace detail

// Makes a typed method of a callable `(receiver, arguments...) -> result`.
template <typename F>
TypedMethod method(F body) {
  using Sig = Signature<F>;
  using Parts = detail::SplitTuple<typename Sig::Parameters>;
  return detail::makeMethod<typename Sig::Result, typename Parts::Head>(
      std::move(body), static_cast<typename Parts::Tail*>(nullptr));
}

// Sets the class's own method (host classes defining their methods), replacing any. False, and
// logged, when the selector's argument count is not the method's.
bool defineMethod(Class* cls, std::string_view selector, TypedMethod method);
template <typename F>
bool defineMethod(Class* cls, std::string_view selector, F body) {
  return defineMethod(cls, selector, method(std::move(body)));
}

// class_addMethod with the typed method's own encoding; false when the class already has its
// own method, the class is none, or the argument counts differ (logged).
bool addMethod(Class* cls, std::string_view selector, TypedMethod method);
template <typename F>
bool addMethod(Class* cls, std::string_view selector, F body) {
  return addMethod(cls, selector, method(std::move(body)));
}

}  // namespace objc
