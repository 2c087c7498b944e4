/*
 * Lays out strings for measuring and for drawing into a PDF context, in one of two ways. Plain
 * left-aligned, word-wrapped text within a bounded width becomes WordRuns, shaped words that hold
 * no pango object. Everything else becomes pango layouts, split into parts at line feeds once a
 * part passes 8192 bytes. Both paths fill the same list of line tops and heights, from which sizes
 * are rounded up and partial drawing picks its lines. Shaping uses a per-thread pango context, and
 * sizeWithFont, drawAtPoint and drawInRect all go through a per-thread cache keyed by font, width,
 * mode, alignment, line mode and text.
 */
#include "platform/graphics/StringDrawing.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>

#include "platform/graphics/ColourEmoji.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/StringDrawingLongRuns.h"

namespace graphics {

namespace {

// Small tolerance so that a line whose bottom lies on the limit counts as fitting.
constexpr double kEpsilon = 1e-6;
// Entry limit of both per-thread caches. cachedTextLayout drops its least recent entry beyond it;
// portable empties its whole cache on reaching it.
constexpr size_t kCacheCapacity = 4096;

// The thread_local Holder builds the context on each thread's first call and unrefs it when that
// thread ends.
PangoContext* threadContext() {
  // Resolution 72 makes one pango point one PDF point (the default 96 makes fonts a third too
  // large); unhinted, unrounded metrics are the exact ones a PDF keeps.
  struct Holder {
    PangoContext* context;
    Holder() {
      context = pango_font_map_create_context(pango_cairo_font_map_get_default());
      pango_cairo_context_set_resolution(context, 72);
      // The options are copied into the context, so they are destroyed straight after setting
      // them.
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
      pango_cairo_context_set_font_options(context, options);
      cairo_font_options_destroy(options);
      pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~Holder() { g_object_unref(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

// Width means no limit when it is zero, negative, NaN (the negated comparison catches NaN) or at
// least half of CGFloatMax, e.g. CGFloatMax itself.
bool unlimited(double width) { return !(width > 0) || width >= CGFloatMax / 2; }

}  // namespace

PangoContext* threadPangoContext() { return threadContext(); }

TextLayout::TextLayout(const std::string& text, const UIFont& font, double width,
                       NSLineBreakMode mode, NSTextAlignment alignment, bool singleLine) {
  // Pango wraps at words in every mode but character wrapping (the others differ only in how the
  // platform clips or ends the text), so shaped words reproduce those layouts too: a page number
  // measured for clipping then costs no pango layout.
  if (!singleLine && !unlimited(width) && mode != NSLineBreakMode::ByCharWrapping &&
      alignment == NSTextAlignment::Left) {
    // WordRuns::make may give nothing, in which case runs_ stays empty and the pango path below
    // runs.
    runs_ = WordRuns::make(threadContext(), text, font, width);
  }
  if (runs_) {
    // takeRuns stores the runs back into runs_ and derives the lines and size from them.
    takeRuns(std::move(*runs_));
    return;
  }
  // Invalid UTF-8 would make pango refuse the whole text; it is shown with replacements.
  std::string valid;
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    valid = text;
  } else {
    gchar* replaced = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    valid = replaced;
    g_free(replaced);
  }
  if (!singleLine && !unlimited(width)) {
    // When breakLongRuns gives nothing, the text is kept as it is.
    if (auto broken = breakLongRuns(threadContext(), font.pangoDescription(), valid, width)) {
      valid = std::move(*broken);
    }
  }
  // Parts end at line feeds, which pango breaks paragraphs at anyway, so the stack of parts has
  // the lines one layout of the whole text would have.
  constexpr size_t kPartBytes = 8192;
  std::string_view rest = valid;
  do {
    // Cuts at the first line feed at or after byte 8192. With no such feed, or in single-line
    // mode, the rest stays one part. The feed itself is dropped, because the part boundary ends
    // the paragraph instead. Example: 10000 bytes with a feed at 9000 give parts of 9000 and 999
    // bytes.
    size_t cut = rest.size();
    if (!singleLine && rest.size() > kPartBytes) {
      size_t feed = rest.find('\n', kPartBytes);
      if (feed != std::string_view::npos) cut = feed;
    }
    layOutPart(font, width, mode, alignment, singleLine, rest.substr(0, cut));
    rest = cut < rest.size() ? rest.substr(cut + 1) : std::string_view();
  } while (!rest.empty());

  // Empty text takes no room, as on the platform.
  if (text.empty()) {
    lines_.clear();
    return;
  }
  double w = 0;
  for (const Part& part : parts_) {
    PangoRectangle logical;
    pango_layout_get_extents(part.layout, nullptr, &logical);
    // Takes the widest part's logical width in points, rounded up. The epsilon keeps 100.0000001
    // at 100, while 100.3 becomes 101.
    w = std::max(w, std::ceil(static_cast<double>(logical.width) / PANGO_SCALE - kEpsilon));
  }
  // Single-line text is cut off at the width, so its measured width never exceeds it.
  if (singleLine && !unlimited(width)) w = std::min(w, width);
  // The height is the bottom of the last line.
  const double h = lines_.empty() ? 0 : lines_.back().top + lines_.back().height;
  size_ = {std::max(0.0, w), std::max(0.0, std::ceil(h - kEpsilon))};
}

void TextLayout::takeRuns(WordRuns runs) {
  runs_ = std::move(runs);
  // Copies each line's top and height so that heightOfLines, linesWithin and drawLines treat both
  // paths alike.
  for (const WordRuns::Line& line : runs_->lines()) lines_.push_back({line.top, line.height});
  const double h = lines_.empty() ? 0 : lines_.back().top + lines_.back().height;
  size_ = {std::max(0.0, std::ceil(runs_->width() - kEpsilon)),
           std::max(0.0, std::ceil(h - kEpsilon))};
}

std::shared_ptr<const TextLayout> TextLayout::portable(const std::string& text, const UIFont& font,
                                                       double width) {
  // Texts repeat (names, dates, "ok"); the cache is emptied when large, so it stays small.
  thread_local std::unordered_map<std::string, std::shared_ptr<const TextLayout>> cache;
  // The key joins the font description, the raw bytes of the width and the text, separated by unit
  // separators. A null result (unlimited width, or text that needs pango) is cached too, so a
  // repeated text skips WordRuns::make.
  std::string key = font.descriptionText();
  key += '\x1f';
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  key += '\x1f';
  key += text;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<TextLayout> layout;
  if (!unlimited(width)) {
    if (auto runs = WordRuns::make(threadContext(), text, font, width)) {
      layout.reset(new TextLayout);
      layout->takeRuns(std::move(*runs));
    }
  }
  // The whole cache is cleared at capacity; layouts already handed out stay alive through their
  // shared_ptrs.
  if (cache.size() >= kCacheCapacity) cache.clear();
  cache.emplace(std::move(key), layout);
  return layout;
}

void TextLayout::layOutPart(const UIFont& font, double width, NSLineBreakMode mode,
                            NSTextAlignment alignment, bool singleLine, std::string_view text) {
  PangoLayout* layout = pango_layout_new(threadContext());
  pango_layout_set_font_description(layout, font.pangoDescription());
  if (singleLine) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  } else if (!unlimited(width)) {
    // The width is converted to pango units and floored so the layout is never wider than asked,
    // e.g. 250.5 points times PANGO_SCALE 1024 gives 256512.
    pango_layout_set_width(layout, static_cast<int>(std::floor(width * PANGO_SCALE)));
    pango_layout_set_wrap(
        layout, mode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, alignment == NSTextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : alignment == NSTextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
  }
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  // Stacks this part directly below the previous part's last line; the first part starts at 0.
  const double top = lines_.empty() ? 0 : lines_.back().top + lines_.back().height;
  parts_.push_back({layout, lines_.size(), top});
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  // A do-while, because a pango layout has at least one line even for empty text.
  do {
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    lines_.push_back(
        {top + static_cast<double>(y0) / PANGO_SCALE, static_cast<double>(y1 - y0) / PANGO_SCALE});
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

TextLayout::~TextLayout() {
  for (const Part& part : parts_) g_object_unref(part.layout);
}

double TextLayout::heightOfLines(size_t first, size_t end) const {
  end = std::min(end, lines_.size());
  if (first >= end) return 0;
  double h = lines_[end - 1].top + lines_[end - 1].height - lines_[first].top;
  return std::ceil(h - kEpsilon);
}

void TextLayout::drawLines(PDFContext& context, CGPoint origin, size_t first, size_t end) const {
  end = std::min(end, lines_.size());
  if (first >= end) return;
  if (runs_) {
    runs_->drawLines(context, origin.x, origin.y, first, end);
    return;
  }
  for (size_t i = 0; i < parts_.size(); ++i) {
    const size_t partEnd = i + 1 < parts_.size() ? parts_[i + 1].firstLine : lines_.size();
    const size_t from = std::max(first, parts_[i].firstLine), to = std::min(end, partEnd);
    if (from >= to) continue;
    // The part's lines, placed as in the whole: the top of line `first` lies at origin.y.
    drawPart(context, parts_[i], {origin.x, origin.y + parts_[i].top - lines_[first].top},
             from - parts_[i].firstLine, to - parts_[i].firstLine);
  }
}

void TextLayout::drawPart(PDFContext& context, const Part& part, CGPoint origin, size_t first,
                          size_t end) const {
  cairo_t* cr = context.cairo();
  if (!cr) return;
  const char* text = pango_layout_get_text(part.layout);
  const bool emoji = mayHoldEmoji(text, static_cast<int>(std::strlen(text)));
  // Without emoji, a part drawn whole goes to pango in one call, placed by its top-left corner.
  // Otherwise each line in range is placed by its logical x and its baseline.
  if (!emoji && first == 0 &&
      end == static_cast<size_t>(pango_layout_get_line_count(part.layout))) {
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, part.layout);
    return;
  }
  PangoLayoutIter* iter = pango_layout_get_iter(part.layout);
  size_t index = 0;
  do {
    if (index >= first && index < end) {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      const double x = origin.x + static_cast<double>(logical.x) / PANGO_SCALE;
      const double baseline =
          origin.y + static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      if (emoji) {
        // Emoji in colour that stay text (ColourEmoji.h).
        drawLineWithColourEmoji(cr, line, x, baseline);
      } else {
        cairo_move_to(cr, x, baseline);
        pango_cairo_show_layout_line(cr, line);
      }
    }
    ++index;
  } while (index < end && pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

std::shared_ptr<const TextLayout> cachedTextLayout(const std::string& text, const UIFont& font,
                                                   double width, NSLineBreakMode mode,
                                                   NSTextAlignment alignment, bool singleLine) {
  using Entry = std::pair<std::string, std::shared_ptr<const TextLayout>>;
  // A least-recently-used cache. The list front is the latest use, and the map points at list
  // nodes, so a hit moves its node to the front with splice and copies nothing.
  struct Cache {
    std::list<Entry> order;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
  };
  thread_local Cache cache;

  std::string key = font.descriptionText();
  key += '\x1f';
  // The width's own bytes: formatting it as text costs more than the rest of a cache hit.
  const double keyWidth = unlimited(width) ? -1.0 : width;
  key.append(reinterpret_cast<const char*>(&keyWidth), sizeof keyWidth);
  key += static_cast<char>('0' + static_cast<int>(mode));
  key += static_cast<char>('0' + static_cast<int>(alignment));
  key += singleLine ? 's' : 'm';
  key += '\x1f';
  key += text;
  if (auto it = cache.index.find(key); it != cache.index.end()) {
    cache.order.splice(cache.order.begin(), cache.order, it->second);
    return it->second->second;
  }
  auto layout = std::make_shared<const TextLayout>(text, font, width, mode, alignment, singleLine);
  cache.order.emplace_front(key, layout);
  cache.index.emplace(std::move(key), cache.order.begin());
  // An insert can leave the list one over capacity. The oldest entry is then erased from the map
  // first, while its key is still in the list, and popped from the list after.
  if (cache.order.size() > kCacheCapacity) {
    cache.index.erase(cache.order.back().first);
    cache.order.pop_back();
  }
  return layout;
}

namespace {
// Number of leading lines that fit wholly within height.
size_t linesWithin(const TextLayout& layout, double height) {
  size_t n = 0;
  for (const auto& line : layout.lines()) {
    // Stops at the first line whose bottom passes height, so no later line is counted; the epsilon
    // lets a bottom equal to height fit.
    if (line.top + line.height > height + kEpsilon) break;
    ++n;
  }
  return n;
}
}  // namespace

CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrainedToSize,
                    NSLineBreakMode mode) {
  auto layout = cachedTextLayout(text, font, constrainedToSize.width, mode);
  CGSize size = layout->size();
  // Lines are cut only when the full height overflows, e.g. 3 lines of 17 in a height of 40 keep 2
  // lines, giving 34.
  if (size.height > constrainedToSize.height + kEpsilon) {
    size.height = layout->heightOfLines(0, linesWithin(*layout, constrainedToSize.height));
  }
  return size;
}

CGSize sizeWithFont(const std::string& text, const UIFont& font, double forWidth,
                    NSLineBreakMode mode) {
  // In single-line mode the constructor caps the width at forWidth.
  return cachedTextLayout(text, font, forWidth, mode, NSTextAlignment::Left, true)->size();
}

void drawAtPoint(PDFContext& context, const std::string& text, CGPoint point, double forWidth,
                 const UIFont& font, NSLineBreakMode mode) {
  cairo_t* cr = context.cairo();
  if (!cr) return;
  auto layout = cachedTextLayout(text, font, forWidth, mode, NSTextAlignment::Left, true);
  // The clip box spans forWidth and the layout's height, so text past the width is cut off, not
  // wrapped.
  bool clip = !unlimited(forWidth);
  if (clip) {
    cairo_save(cr);
    cairo_rectangle(cr, point.x, point.y, forWidth, layout->size().height);
    cairo_clip(cr);
  }
  layout->draw(context, point);
  // Glyphs gathered by the context are drawn before the clip ends.
  if (clip) cairo_restore(context.cairo());
}

void drawInRect(PDFContext& context, const std::string& text, CGRect rect, const UIFont& font,
                NSLineBreakMode mode, NSTextAlignment alignment) {
  auto layout = cachedTextLayout(text, font, rect.size.width, mode, alignment);
  // Lines that do not fit wholly within the height are not drawn; drawLines clamps the range to
  // the layout's lines.
  layout->drawLines(context, rect.origin, 0, linesWithin(*layout, rect.size.height));
}

}  // namespace graphics
