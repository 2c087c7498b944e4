/*
 * Installs, once per process, a GLib default log handler that forwards library messages to the
 * program's log: warning level and worse as warnings, the rest as info.
 */
#include "platform/graphics/UIImageLibraryLog.h"

#include <glib.h>

#include <mutex>

#include "platform/foundation/Log.h"

namespace graphics {

namespace {
// A null domain or message is replaced so that the format always gets strings.
void toLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  const char* from = domain ? domain : "GLib";
  const char* text = message ? message : "";
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    NSLogWarning("%s: %s", from, text);
  } else {
    NSLogInfo("%s: %s", from, text);
  }
}
}  // namespace

void routeImageLibraryMessagesToLog() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_default_handler(toLog, nullptr); });
}

}  // namespace graphics
