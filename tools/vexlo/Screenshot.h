// The screen drawn as a person sees it, at the device's screen size and scale: the tool walks the
// same layers as the `screen` listing (the content under its bars, the tab bar, and in front the
// alert, sheet, progress display or preview) and each view draws itself
// (uikit::UIView::drawRect). For looking, not for pixel comparison.
#pragma once

#include <string>

#include "tools/vexlo/ScreenModel.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vexlo_cli::screen {

// A new ARGB32 surface of the key window's screen in pixels; the caller destroys it.
cairo_surface_t* drawScreen();
// Writes the drawing as a PNG file at a host path (complete or absent). False with *error.
bool writeScreenshot(const std::string& path, std::string* error);

}  // namespace vexlo_cli::screen
