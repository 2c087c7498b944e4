// The Phone integration's switch.
#pragma once

bool isVexloEnabledPhone();
