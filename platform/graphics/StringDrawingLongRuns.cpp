#include "platform/graphics/StringDrawingLongRuns.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace graphics {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Start of the UTF-8 character at or before offset.
size_t characterStart(std::string_view text, size_t offset) {
  while (offset > 0 && offset < text.size() &&
         (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
    --offset;
  return offset;
}

// Appends the run broken into lines. Each piece of a few hundred bytes is laid out by pango
// alone; all of its lines but the last are kept, and the next piece starts where that last line
// started, so every kept line was broken with its whole context.
void appendBrokenRun(PangoLayout* layout, std::string_view run, std::string& out) {
  constexpr size_t kPiece = 2 * kLongRun;
  size_t start = 0;
  while (start < run.size()) {
    size_t end = run.size() - start <= kPiece ? run.size() : characterStart(run, start + kPiece);
    if (end <= start) end = run.size();  // cannot happen with valid UTF-8; never loop forever
    const std::string_view piece = run.substr(start, end - start);
    pango_layout_set_text(layout, piece.data(), static_cast<int>(piece.size()));
    const bool last = end == run.size();
    GSList* lines = pango_layout_get_lines_readonly(layout);
    size_t kept = 0;
    for (GSList* l = lines; l; l = l->next) {
      auto* line = static_cast<PangoLayoutLine*>(l->data);
      if (!l->next && !last && kept > 0) break;  // the last line is laid out again, in context
      if (!out.empty() && out.back() != '\n') out += '\n';
      out.append(
          piece.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length)));
      kept = static_cast<size_t>(line->start_index + line->length);
    }
    // A piece that pango kept on one line (characters of no width) is taken whole.
    start += kept > 0 ? kept : piece.size();
  }
}

}  // namespace

std::optional<std::string> breakLongRuns(PangoContext* context, const PangoFontDescription* font,
                                         std::string_view text, double width) {
  PangoLayout* layout = nullptr;
  std::string out;
  size_t copied = 0;  // text before this offset is in out
  size_t i = 0;
  while (i < text.size()) {
    if (isBlank(text[i])) {
      ++i;
      continue;
    }
    size_t runEnd = i;
    while (runEnd < text.size() && !isBlank(text[runEnd])) ++runEnd;
    if (runEnd - i > kLongRun) {
      if (!layout) {
        layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, static_cast<int>(std::floor(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
      }
      out.append(text.substr(copied, i - copied));
      // The run starts a line of its own, as pango starts a word that is too long.
      if (!out.empty() && out.back() != '\n') out += '\n';
      appendBrokenRun(layout, text.substr(i, runEnd - i), out);
      copied = runEnd;
    }
    i = runEnd;
  }
  if (!layout) return std::nullopt;
  g_object_unref(layout);
  out.append(text.substr(copied));
  return out;
}

}  // namespace graphics
