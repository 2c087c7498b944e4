#include "platform/graphics/WordRuns.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/graphics/PDFContext.h"
#include "platform/graphics/UIFont.h"

namespace graphics {

namespace {

// Shaped words kept per font and thread are dropped beyond this many, to bound memory.
constexpr size_t kMaxWordsPerFont = 65536;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the byte at i never offers a line break inside its word, so that the only breaks are at
// the single spaces between words, exactly where pango breaks such text: letters, digits, full
// stop, comma, apostrophe and "@" (Unicode line-break classes AL, NU, IS and QU) anywhere; "-"
// and ":" only between digits, as in dates and times; "+" only before the digits of a number.
bool isWordByte(std::string_view text, size_t i) {
  const char c = text[i];
  const bool digitBefore = i > 0 && isDigit(text[i - 1]);
  const bool digitAfter = i + 1 < text.size() && isDigit(text[i + 1]);
  switch (c) {
    case '.':
    case ',':
    case '\'':
    case '@':
      return true;
    case '-':
    case ':':
      return digitBefore && digitAfter;
    case '+':
      return (i == 0 || text[i - 1] == ' ') && digitAfter;
    default:
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c);
  }
}

// A word shaped between the spaces around it, so that kerning with a space (" T", "y ") comes
// out as pango has it when it shapes the whole paragraph at once.
struct ShapedWord {
  bool usable = false;
  unsigned long spaceGlyph = 0;  // of the space before the word, if any
  int spaceWidth = 0;            // pango units, kerned against the word's first letter
  int width = 0;                 // of the word's own glyphs
  std::vector<std::pair<unsigned long, int>> glyphs;  // index, x from the word's start
};

// One font's shaped words and the metrics that every line in it shares.
struct FontWords {
  bool usable = false;
  std::shared_ptr<cairo_scaled_font_t> font;
  int lineHeight = 0;  // pango units
  int baseline = 0;
  int spaceWidth = 0;                                 // unkerned
  std::unordered_map<std::string, ShapedWord> words;  // by spaces around (one byte) and word
};

// Shapes text on one line with pango. Usable only when pango gives one left-to-right run in the
// font's own face (no fallback font), with known glyphs and no vertical offsets.
ShapedWord shape(PangoContext* context, const UIFont& font, std::string_view text,
                 cairo_scaled_font_t* expectedFont, cairo_scaled_font_t** actualFont = nullptr,
                 bool spaceBefore = false, bool spaceAfter = false) {
  ShapedWord word;
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (pango_layout_get_line_count(layout) == 1 && line && line->runs && !line->runs->next) {
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    cairo_scaled_font_t* scaled =
        run->item->analysis.font
            ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
            : nullptr;
    if (actualFont) *actualFont = scaled;
    const int count = run->glyphs->num_glyphs;
    const int first = spaceBefore ? 1 : 0, end = spaceAfter ? count - 1 : count;
    word.usable = scaled && (!expectedFont || scaled == expectedFont) &&
                  run->item->analysis.level % 2 == 0 && end > first;
    for (int i = 0; word.usable && i < count; ++i) {
      const PangoGlyphInfo& g = run->glyphs->glyphs[i];
      if ((g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || g.glyph == PANGO_GLYPH_EMPTY ||
          g.geometry.y_offset != 0 || ((i < first || i >= end) && g.geometry.x_offset != 0)) {
        word.usable = false;
      } else if (i < first) {
        word.spaceGlyph = g.glyph;
        word.spaceWidth = g.geometry.width;
      } else if (i < end) {
        word.glyphs.emplace_back(g.glyph, word.width + g.geometry.x_offset);
        word.width += g.geometry.width;
      }
    }
  }
  g_object_unref(layout);
  return word;
}

FontWords makeFontWords(PangoContext* context, const UIFont& font) {
  FontWords words;
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_text(layout, "x", 1);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  words.lineHeight = logical.height;
  words.baseline = pango_layout_get_baseline(layout);
  g_object_unref(layout);

  cairo_scaled_font_t* scaled = nullptr;
  shape(context, font, "x", nullptr, &scaled);
  if (!scaled || words.lineHeight <= 0) return words;
  words.font.reset(cairo_scaled_font_reference(scaled), cairo_scaled_font_destroy);
  ShapedWord x = shape(context, font, " x", scaled, nullptr, true, false);
  words.spaceWidth = x.spaceWidth;
  words.usable = x.usable && x.spaceWidth > 0;
  return words;
}

FontWords& fontWords(PangoContext* context, const UIFont& font) {
  thread_local std::unordered_map<std::string, FontWords> fonts;
  auto it = fonts.find(font.descriptionText());
  if (it == fonts.end())
    it = fonts.emplace(font.descriptionText(), makeFontWords(context, font)).first;
  return it->second;
}

const ShapedWord& shapedWord(PangoContext* context, const UIFont& font, FontWords& words,
                             std::string_view word, bool spaceBefore, bool spaceAfter) {
  std::string key(1, static_cast<char>('0' + (spaceBefore ? 2 : 0) + (spaceAfter ? 1 : 0)));
  key += word;
  auto it = words.words.find(key);
  if (it != words.words.end()) return it->second;
  if (words.words.size() >= kMaxWordsPerFont) words.words.clear();
  std::string text = (spaceBefore ? " " : "") + std::string(word) + (spaceAfter ? " " : "");
  return words.words
      .emplace(std::move(key),
               shape(context, font, text, words.font.get(), nullptr, spaceBefore, spaceAfter))
      .first->second;
}

// Whether pango, wrapping text within limit, keeps the byte at offset on the first line.
bool pangoKeepsOnFirstLine(PangoContext* context, const UIFont& font, int limit,
                           std::string_view text, size_t offset) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_width(layout, limit);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoLayoutLine* second = pango_layout_get_line_readonly(layout, 1);
  bool kept = !second || static_cast<size_t>(second->start_index) > offset;
  g_object_unref(layout);
  return kept;
}

}  // namespace

std::optional<WordRuns> WordRuns::make(PangoContext* context, std::string_view text,
                                       const UIFont& font, double width) {
  if (text.empty() || !(width > 0)) return std::nullopt;
  // Words separated by single spaces, nothing before the first or after the last.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' ? (i == 0 || i + 1 == text.size() || text[i + 1] == ' ')
                       : !isWordByte(text, i))
      return std::nullopt;
  }
  FontWords& words = fontWords(context, font);
  if (!words.usable) return std::nullopt;

  // pango's limit in its units; a line fits when its width without the final space is within it.
  const int limit = static_cast<int>(std::floor(width * PANGO_SCALE));
  std::vector<std::pair<unsigned long, int>> glyphs;  // x in units from the line's start
  WordRuns runs;
  int lineWidth = 0, widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const ShapedWord& word = shapedWord(context, font, words, text.substr(start, end - start),
                                        start > 0, end < text.size());
    // A word wider than a line is broken inside by pango; that is left to pango.
    if (!word.usable || word.width > limit) return std::nullopt;
    bool first = runs.lineStarts_.empty();
    const int withWord = lineWidth + word.spaceWidth + word.width;
    // pango sometimes counts a line's final space (and its kerning) when deciding whether the
    // last word fits; for a word that fits by less than a space, pango decides on the line and
    // the word after it.
    bool wrap = !first && withWord > limit;
    if (!first && !wrap && withWord + words.spaceWidth > limit) {
      size_t lineStart = runs.lines_.back().textStart;
      size_t contextEnd = end < text.size() ? text.find(' ', end + 1) : text.size();
      if (contextEnd == std::string_view::npos) contextEnd = text.size();
      wrap = !pangoKeepsOnFirstLine(
          context, font, limit, text.substr(lineStart, contextEnd - lineStart), start - lineStart);
    }
    if (wrap) {
      // The space at the end of a wrapped line stays, with no width, as pango leaves it.
      glyphs.emplace_back(word.spaceGlyph, lineWidth);
      widest = std::max(widest, lineWidth);
      runs.lines_.back().width = static_cast<double>(lineWidth) / PANGO_SCALE;
      first = true;
    }
    if (first) {
      runs.lineStarts_.push_back(glyphs.size());
      runs.lines_.push_back({start, 0});
      lineWidth = 0;
    } else {
      glyphs.emplace_back(word.spaceGlyph, lineWidth);
      lineWidth += word.spaceWidth;
    }
    for (const auto& [index, x] : word.glyphs) glyphs.emplace_back(index, lineWidth + x);
    lineWidth += word.width;
    start = end + 1;
  }
  widest = std::max(widest, lineWidth);
  runs.lines_.back().width = static_cast<double>(lineWidth) / PANGO_SCALE;

  runs.font_ = words.font;
  runs.glyphs_.reserve(glyphs.size());
  for (const auto& [index, x] : glyphs)
    runs.glyphs_.push_back({index, static_cast<double>(x) / PANGO_SCALE});
  runs.lineHeight_ = static_cast<double>(words.lineHeight) / PANGO_SCALE;
  runs.baseline_ = static_cast<double>(words.baseline) / PANGO_SCALE;
  runs.width_ = static_cast<double>(widest) / PANGO_SCALE;
  return runs;
}

void WordRuns::drawLines(PDFContext& context, double x, double y, size_t first, size_t end) const {
  end = std::min(end, lineStarts_.size());
  if (first >= end) return;
  const size_t from = lineStarts_[first];
  const size_t to = end < lineStarts_.size() ? lineStarts_[end] : glyphs_.size();
  thread_local std::vector<PositionedGlyph> out;
  out.clear();
  out.reserve(to - from);
  size_t line = first;
  for (size_t i = from; i < to; ++i) {
    while (line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= i) ++line;
    out.push_back({glyphs_[i].index, x + glyphs_[i].x,
                   y + static_cast<double>(line - first) * lineHeight_ + baseline_});
  }
  context.showGlyphs(font_.get(), out.data(), out.size());
}

}  // namespace graphics
