// The screen drawn as a person sees it (status bar, navigation bar, table sections and cells with
// their pictures and switches, buttons, toolbar, tabs, and in front the alert, sheet, progress
// display or preview), at the device's screen size and scale, with cairo and pango. It is drawn
// from the same reading of the view tree as the `screen` listing. For looking, not for pixel
// comparison.
#pragma once

#include <string>

#include "tools/vexlo/ScreenModel.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vexlo_cli::screen {

// A new ARGB32 surface of the screen in pixels; the caller destroys it.
cairo_surface_t* drawScreen(const Model& model);
// Writes the drawing as a PNG file at a host path (complete or absent). False with *error.
bool writeScreenshot(const Model& model, const std::string& path, std::string* error);

}  // namespace vexlo_cli::screen
