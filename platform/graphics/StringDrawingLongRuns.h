// Unbreakable runs (a long link, a pasted key, a line of one repeated letter) broken into lines
// ahead of pango. Pango breaks a word wider than the line inside itself at a cost that grows
// with the square of the word's length (100,000 letters take half a minute); broken here piece by
// piece, the cost grows with the length alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace graphics {

// The text with every run of non-blank characters longer than kLongRun bytes put on lines of
// its own that fit within width points (line feeds between them), broken where pango breaks
// characters; nothing when the text holds no such run. The text must be valid UTF-8.
inline constexpr size_t kLongRun = 512;
std::optional<std::string> breakLongRuns(PangoContext* context, const PangoFontDescription* font,
                                         std::string_view text, double width);

}  // namespace graphics
