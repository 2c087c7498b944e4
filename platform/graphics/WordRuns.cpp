#include "platform/graphics/WordRuns.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/graphics/ColourEmoji.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"

namespace graphics {

namespace {

// Shaped words kept per font and thread are dropped beyond this many, to bound memory.
constexpr size_t kMaxWordsPerFont = 65536;
constexpr size_t kLongWord = 256;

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

// Whether the word is one emoji pictograph (U+1F300 to U+1F6FF or U+1F900 to U+1F9FF, without
// the skin-tone modifiers), four bytes of UTF-8. Pango may break before and after such a
// character; between spaces those are the spaces' own breaks.
bool isLoneEmoji(std::string_view word) {
  if (word.size() != 4 || static_cast<unsigned char>(word[0]) != 0xF0) return false;
  char32_t c = 0;
  for (size_t i = 1; i < 4; ++i) {
    const auto b = static_cast<unsigned char>(word[i]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  return ((c >= 0x1F300 && c <= 0x1F6FF) || (c >= 0x1F900 && c <= 0x1F9FF)) &&
         !(c >= 0x1F3FB && c <= 0x1F3FF);
}

// Whether pango offers no line break inside the word, and one at the space before it: word
// bytes, then any "?" and "!" (class EX, never broken before). A word that starts with "?",
// "!", ".", "," (never broken before) or "'" (never broken around) clings to the word before it
// across the space, and is refused.
bool isUnbreakableWord(std::string_view word) {
  if (isLoneEmoji(word)) return true;
  if (word.empty() || word[0] == '.' || word[0] == ',' || word[0] == '\'') return false;
  size_t end = word.size();
  while (end > 0 && (word[end - 1] == '?' || word[end - 1] == '!')) --end;
  if (end == 0) return false;
  for (size_t i = 0; i < end; ++i) {
    if (!isWordByte(word, i)) return false;
  }
  return true;
}

// A glyph of a shaped word: x in pango units from the word's start, and the bytes of text it
// shows (several for a ligature, four for an emoji).
struct ShapedGlyph {
  unsigned long index;
  int x;
  int bytes;
};

// The font of a colour emoji word and its box, in pango units from the baseline.
struct ColourEmojiFont {
  std::shared_ptr<cairo_scaled_font_t> font;
  double size = 0;  // points
  int ascent = 0;
  int descent = 0;
};

// A word shaped between the spaces around it, so that kerning with a space (" T", "y ") comes
// out as pango has it when it shapes the whole paragraph at once. A lone emoji that pango takes
// from the colour emoji font is a run of its own, unkerned against the spaces around it.
struct ShapedWord {
  bool usable = false;
  unsigned long spaceGlyph = 0;  // of the space before the word, if any
  int spaceWidth = 0;            // pango units, kerned against the word's first letter
  int width = 0;                 // of the word's own glyphs
  std::vector<ShapedGlyph> glyphs;
  std::optional<ColourEmojiFont> colour;  // the one glyph is the colour emoji font's
};

// One font's shaped words and the metrics that every line in it shares.
struct FontWords {
  bool usable = false;
  std::shared_ptr<cairo_scaled_font_t> font;
  int lineHeight = 0;  // pango units
  int baseline = 0;
  int spaceWidth = 0;               // kerned against "x"
  unsigned long endSpaceGlyph = 0;  // a space that ends a run: unkerned
  int endSpaceWidth = 0;
  int digitsStandAlone = -1;                          // unknown, no, yes: see numberFromDigits
  std::unordered_map<std::string, ShapedWord> words;  // by spaces around (one byte) and word
};

// Shapes text on one line with pango. Usable only when every run pango gives is left-to-right in
// the font's own face (no fallback font), with known glyphs, one glyph per cluster of text and no
// vertical offsets. An emoji comes as a run of its own; runs are unkerned against each other in
// the paragraph too.
ShapedWord shape(PangoContext* context, const UIFont& font, std::string_view text,
                 cairo_scaled_font_t* expectedFont, cairo_scaled_font_t** actualFont = nullptr,
                 bool spaceBefore = false, bool spaceAfter = false) {
  ShapedWord word;
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  thread_local std::vector<std::pair<PangoGlyphInfo, int>> glyphs;  // with its text's offset
  glyphs.clear();
  cairo_scaled_font_t* scaled = nullptr;
  bool usable = pango_layout_get_line_count(layout) == 1 && line && line->runs;
  for (GSList* l = usable ? line->runs : nullptr; l && usable; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    cairo_scaled_font_t* runFont =
        run->item->analysis.font
            ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
            : nullptr;
    if (!scaled) scaled = runFont;
    usable = runFont && runFont == scaled && run->item->analysis.level % 2 == 0;
    for (int i = 0; usable && i < run->glyphs->num_glyphs; ++i)
      glyphs.emplace_back(run->glyphs->glyphs[i], run->item->offset + run->glyphs->log_clusters[i]);
  }
  if (actualFont) *actualFont = scaled;
  const int count = static_cast<int>(glyphs.size());
  const int first = spaceBefore ? 1 : 0, end = spaceAfter ? count - 1 : count;
  word.usable = usable && scaled && (!expectedFont || scaled == expectedFont) && end > first;
  for (int i = 0; word.usable && i < count; ++i) {
    const PangoGlyphInfo& g = glyphs[i].first;
    const int next = i + 1 < count ? glyphs[i + 1].second : static_cast<int>(text.size());
    const int bytes = next - glyphs[i].second;
    const bool space = i < first || i >= end;
    if ((g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || g.glyph == PANGO_GLYPH_EMPTY || bytes <= 0 ||
        g.geometry.y_offset != 0 || (space && (g.geometry.x_offset != 0 || bytes != 1))) {
      word.usable = false;
    } else if (i < first) {
      word.spaceGlyph = g.glyph;
      word.spaceWidth = g.geometry.width;
    } else if (i < end) {
      word.glyphs.push_back({g.glyph, word.width + g.geometry.x_offset, bytes});
      word.width += g.geometry.width;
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
  ShapedWord space = shape(context, font, " ", scaled);
  words.usable = x.usable && x.spaceWidth > 0 && space.usable && space.glyphs.size() == 1;
  if (words.usable) {
    words.endSpaceGlyph = space.glyphs[0].index;
    words.endSpaceWidth = space.width;
  }
  return words;
}

bool isColourEmojiFont(PangoFont* font) {
  if (!font) return false;
  PangoFontDescription* description = pango_font_describe(font);
  const char* family = pango_font_description_get_family(description);
  const bool colour = family && std::string_view(family) == kColourEmojiFamily;
  pango_font_description_free(description);
  return colour;
}

// A lone emoji that pango draws from the colour emoji font, as the one glyph of a run of its own;
// the space before it ends the run before, unkerned. Unusable for anything else.
ShapedWord shapeColourEmoji(PangoContext* context, const UIFont& font, const FontWords& words,
                            std::string_view emoji, bool spaceBefore) {
  ShapedWord word;
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_text(layout, emoji.data(), static_cast<int>(emoji.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (pango_layout_get_line_count(layout) == 1 && line && line->runs && !line->runs->next) {
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    PangoFont* runFont = run->item->analysis.font;
    const PangoGlyphInfo& g = run->glyphs->glyphs[0];
    if (run->glyphs->num_glyphs == 1 && run->item->analysis.level % 2 == 0 &&
        isColourEmojiFont(runFont) && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) &&
        g.glyph != PANGO_GLYPH_EMPTY && g.geometry.x_offset == 0 && g.geometry.y_offset == 0 &&
        g.geometry.width > 0) {
      PangoRectangle logical;
      pango_layout_line_get_extents(line, nullptr, &logical);
      PangoFontDescription* description = pango_font_describe(runFont);
      ColourEmojiFont colour;
      colour.size = static_cast<double>(pango_font_description_get_size(description)) / PANGO_SCALE;
      pango_font_description_free(description);
      colour.font.reset(
          cairo_scaled_font_reference(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(runFont))),
          cairo_scaled_font_destroy);
      colour.ascent = -logical.y;
      colour.descent = logical.height + logical.y;
      word.usable = colour.font != nullptr;
      word.spaceGlyph = spaceBefore ? words.endSpaceGlyph : 0;
      word.spaceWidth = spaceBefore ? words.endSpaceWidth : 0;
      word.width = g.geometry.width;
      word.glyphs.push_back({g.glyph, 0, static_cast<int>(emoji.size())});
      word.colour = std::move(colour);
    }
  }
  g_object_unref(layout);
  return word;
}

FontWords& fontWords(PangoContext* context, const UIFont& font) {
  thread_local std::unordered_map<std::string, FontWords> fonts;
  auto it = fonts.find(font.descriptionText());
  if (it == fonts.end())
    it = fonts.emplace(font.descriptionText(), makeFontWords(context, font)).first;
  return it->second;
}

bool isNumber(std::string_view word) {
  return word.size() > 1 && std::all_of(word.begin(), word.end(), isDigit);
}

const ShapedWord& shapedWord(PangoContext* context, const UIFont& font, FontWords& words,
                             std::string_view word, bool spaceBefore, bool spaceAfter);

// A number put together from its digits, each shaped once, when the font shapes digits side by
// side as it shapes them alone (every pair of digits is checked once per font): page numbers and
// other numbers are all different words, and shaping each whole would cost a pango layout. The
// spaces around kern with the first and the last digit only. Unusable otherwise.
ShapedWord numberFromDigits(PangoContext* context, const UIFont& font, FontWords& words,
                            std::string_view number, bool spaceBefore, bool spaceAfter) {
  if (words.digitsStandAlone < 0) {
    words.digitsStandAlone = 1;
    for (char a = '0'; a <= '9' && words.digitsStandAlone == 1; ++a) {
      const ShapedWord first =
          shapedWord(context, font, words, std::string_view(&a, 1), false, false);
      for (char b = '0'; b <= '9' && words.digitsStandAlone == 1; ++b) {
        const ShapedWord& second =
            shapedWord(context, font, words, std::string_view(&b, 1), false, false);
        const char pair[] = {a, b};
        const ShapedWord both = shape(context, font, std::string_view(pair, 2), words.font.get());
        const bool same = first.usable && second.usable && both.usable &&
                          first.glyphs.size() == 1 && second.glyphs.size() == 1 &&
                          both.glyphs.size() == 2 &&
                          both.glyphs[0].index == first.glyphs[0].index &&
                          both.glyphs[0].x == first.glyphs[0].x &&
                          both.glyphs[1].index == second.glyphs[0].index &&
                          both.glyphs[1].x == first.width + second.glyphs[0].x &&
                          both.width == first.width + second.width;
        if (!same) words.digitsStandAlone = 0;
      }
    }
  }
  ShapedWord result;
  if (words.digitsStandAlone != 1) return result;
  result.usable = true;
  for (size_t i = 0; i < number.size() && result.usable; ++i) {
    const bool firstDigit = i == 0, lastDigit = i + 1 == number.size();
    // A copy: shaping the next digit may empty the cache.
    const ShapedWord digit = shapedWord(context, font, words, number.substr(i, 1),
                                        firstDigit && spaceBefore, lastDigit && spaceAfter);
    result.usable = digit.usable && !digit.colour;
    if (firstDigit) {
      result.spaceGlyph = digit.spaceGlyph;
      result.spaceWidth = digit.spaceWidth;
    }
    for (const ShapedGlyph& g : digit.glyphs)
      result.glyphs.push_back({g.index, result.width + g.x, g.bytes});
    result.width += digit.width;
  }
  return result;
}

const ShapedWord& shapedWord(PangoContext* context, const UIFont& font, FontWords& words,
                             std::string_view word, bool spaceBefore, bool spaceAfter) {
  if (isNumber(word)) {
    // Not kept: numbers are many (a report of a million messages has 100,000 page numbers) and
    // cheap to put together again. Valid until the next call on this thread.
    thread_local ShapedWord number;
    number = numberFromDigits(context, font, words, word, spaceBefore, spaceAfter);
    if (number.usable) return number;
  }
  std::string key(1, static_cast<char>('0' + (spaceBefore ? 2 : 0) + (spaceAfter ? 1 : 0)));
  key += word;
  auto it = words.words.find(key);
  if (it != words.words.end()) return it->second;
  std::string text = (spaceBefore ? " " : "") + std::string(word) + (spaceAfter ? " " : "");
  ShapedWord shaped =
      shape(context, font, text, words.font.get(), nullptr, spaceBefore, spaceAfter);
  if (!shaped.usable && isLoneEmoji(word))
    shaped = shapeColourEmoji(context, font, words, word, spaceBefore);
  if (words.words.size() >= kMaxWordsPerFont) words.words.clear();
  return words.words.emplace(std::move(key), std::move(shaped)).first->second;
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
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find(' ', start), text.size());
    // A very long word is wider than any line (and than pango's units can count in an int):
    // pango breaks it inside.
    if (end - start > kLongWord || !isUnbreakableWord(text.substr(start, end - start)))
      return std::nullopt;
    start = end + 1;
  }
  FontWords& words = fontWords(context, font);
  if (!words.usable) return std::nullopt;

  // pango's limit in its units; a line fits when its width without the final space is within it.
  const int limit = static_cast<int>(std::floor(width * PANGO_SCALE));
  thread_local std::vector<ShapedGlyph> glyphs;  // x in units from the line's start
  glyphs.clear();
  // A line is as tall as the fonts on it: the font's ascent and descent wherever one of its
  // glyphs (a space included) is on the line, the tallest colour emoji's besides.
  struct Metrics {
    bool font = false;
    int ascent = 0;
    int descent = 0;
  };
  thread_local std::vector<Metrics> metrics;
  metrics.clear();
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
      glyphs.push_back({word.spaceGlyph, lineWidth, 1});
      metrics.back().font = true;
      widest = std::max(widest, lineWidth);
      runs.lines_.back().width = static_cast<double>(lineWidth) / PANGO_SCALE;
      first = true;
    }
    if (first) {
      runs.lineStarts_.push_back(glyphs.size());
      runs.lines_.push_back({start, 0, 0, 0, 0});
      metrics.emplace_back();
      lineWidth = 0;
    } else {
      glyphs.push_back({word.spaceGlyph, lineWidth, 1});
      lineWidth += word.spaceWidth;
      metrics.back().font = true;
    }
    if (word.colour) {
      Metrics& line = metrics.back();
      line.ascent = std::max(line.ascent, word.colour->ascent);
      line.descent = std::max(line.descent, word.colour->descent);
      runs.emoji_.push_back(
          {glyphs.size(), word.colour->font, word.colour->size,
           static_cast<double>(word.width) / PANGO_SCALE,
           static_cast<double>(word.colour->ascent) / PANGO_SCALE,
           static_cast<double>(word.colour->ascent + word.colour->descent) / PANGO_SCALE});
    } else {
      metrics.back().font = true;
    }
    for (const ShapedGlyph& g : word.glyphs) glyphs.push_back({g.index, lineWidth + g.x, g.bytes});
    lineWidth += word.width;
    start = end + 1;
  }
  widest = std::max(widest, lineWidth);
  runs.lines_.back().width = static_cast<double>(lineWidth) / PANGO_SCALE;

  int top = 0;
  for (size_t i = 0; i < runs.lines_.size(); ++i) {
    Metrics& line = metrics[i];
    if (line.font) {
      line.ascent = std::max(line.ascent, words.baseline);
      line.descent = std::max(line.descent, words.lineHeight - words.baseline);
    }
    Line& out = runs.lines_[i];
    out.top = static_cast<double>(top) / PANGO_SCALE;
    out.height = static_cast<double>(line.ascent + line.descent) / PANGO_SCALE;
    out.baseline = static_cast<double>(line.ascent) / PANGO_SCALE;
    top += line.ascent + line.descent;
  }
  runs.font_ = words.font;
  runs.text_ = text;
  runs.glyphs_.reserve(glyphs.size());
  for (const ShapedGlyph& g : glyphs)
    runs.glyphs_.push_back({g.index, static_cast<double>(g.x) / PANGO_SCALE, g.bytes});
  runs.width_ = static_cast<double>(widest) / PANGO_SCALE;
  return runs;
}

void WordRuns::drawLines(PDFContext& context, double x, double y, size_t first, size_t end) const {
  end = std::min(end, lineStarts_.size());
  if (first >= end) return;
  const size_t from = lineStarts_[first];
  const size_t to = end < lineStarts_.size() ? lineStarts_[end] : glyphs_.size();
  thread_local std::vector<PositionedGlyph> out;
  thread_local std::vector<int> bytes;
  thread_local std::string shown;
  out.clear();
  bytes.clear();
  shown.clear();
  // Each line's glyphs show its text up to the next line's, the space between them included;
  // colour emoji are drawn apart, with their own text.
  const size_t textStart = lines_[first].textStart;
  const size_t textEnd = end < lines_.size() ? lines_[end].textStart : text_.size();
  const std::string_view text = std::string_view(text_).substr(textStart, textEnd - textStart);
  auto emoji = std::lower_bound(emoji_.begin(), emoji_.end(), from,
                                [](const Emoji& e, size_t glyph) { return e.glyph < glyph; });
  const auto firstEmoji = emoji;
  const double firstTop = lines_[first].top;
  size_t line = first, offset = 0, shownFrom = 0;
  for (size_t i = from; i < to; ++i) {
    while (line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= i) ++line;
    if (emoji != emoji_.end() && emoji->glyph == i) {
      shown.append(text.substr(shownFrom, offset - shownFrom));
      shownFrom = offset + static_cast<size_t>(glyphs_[i].bytes);
      ++emoji;
    } else {
      out.push_back({glyphs_[i].index, x + glyphs_[i].x,
                     y + lines_[line].top - firstTop + lines_[line].baseline});
      bytes.push_back(glyphs_[i].bytes);
    }
    offset += static_cast<size_t>(glyphs_[i].bytes);
  }
  if (firstEmoji == emoji) {
    context.showGlyphs(font_.get(), out.data(), out.size(), text, bytes.data());
    return;
  }
  shown.append(text.substr(shownFrom));
  context.showGlyphs(font_.get(), out.data(), out.size(), shown, bytes.data());
  line = first;
  for (auto e = firstEmoji; e != emoji; ++e) {
    while (line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= e->glyph) ++line;
    const Glyph& g = glyphs_[e->glyph];
    const double baseline = y + lines_[line].top - firstTop + lines_[line].baseline;
    // The emoji's own bytes, found from the glyphs before it on its line.
    size_t at = lines_[line].textStart;
    for (size_t k = lineStarts_[line]; k < e->glyph; ++k)
      at += static_cast<size_t>(glyphs_[k].bytes);
    const std::string_view code = std::string_view(text_).substr(at, static_cast<size_t>(g.bytes));
    if (!drawColourEmoji(context.cairo(), threadPangoContext(), code, e->size, x + g.x, baseline,
                         e->width, e->ascent, e->height)) {
      const PositionedGlyph glyph{g.index, x + g.x, baseline};
      context.showGlyphs(e->font.get(), &glyph, 1, code, &g.bytes);
    }
  }
}

}  // namespace graphics
