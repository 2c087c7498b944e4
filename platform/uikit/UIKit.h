// The host applications' user-interface classes, as classes of the object runtime.
//
// Every class here is a C++ type deriving from objc::Object and a runtime class of the same name.
// Methods that an application or a loaded module may override or hook (the view controller
// lifecycle, data-source and delegate questions, layout) are runtime methods: the host calls
// them through objc::send, so a replacement changes what the host does. The typed C++ members
// are wrappers over those messages.
//
// Threads: like the phone's, these objects belong to the main thread (the thread driving the
// main queue); only registerClasses() may be called from anywhere.
#pragma once

namespace uikit {

// Registers every class of this layer with its methods. Idempotent and thread-safe; the
// classes' constructors call it, so explicit calls are only needed before looking a class up
// by name.
void registerClasses();

}  // namespace uikit
