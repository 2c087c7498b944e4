// The image libraries (gdk-pixbuf and its loaders, through GLib) report problems with a picture,
// such as a HEIC box they do not know, on the process's terminal. They belong in the log: a
// picture that cannot be decoded is already handled (its cell stays empty), and the person
// running an export should see only the command's own lines.
#pragma once

namespace graphics {

// Sends GLib's messages (warnings and below; critical and fatal ones too, without aborting) to
// the log. Safe to call many times and from any thread; only the first call does anything.
void routeImageLibraryMessagesToLog();

}  // namespace graphics
