// The tweak's load-time constructors, in the order the phone runs them.
#include "vexlo/VexloBootstrap.h"

__attribute__((constructor(101))) static void vexloLoad() { vexloConstructor(); }
__attribute__((constructor(102))) static void vexloPhoneLoad() { vexloPhoneConstructor(); }
