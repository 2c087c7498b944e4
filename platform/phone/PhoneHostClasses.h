// The Phone application's own classes that loaded code hooks.
#pragma once

namespace phone {

// Registers PhoneViewController and its recents list; the interface classes must be registered
// first. Idempotent.
void registerHostClasses();

}  // namespace phone
