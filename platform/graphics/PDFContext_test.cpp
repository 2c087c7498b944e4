#include "platform/graphics/PDFContext.h"

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/graphics/StringDrawing.h"

namespace graphics {
namespace {

using namespace graphics::testing;

class PDFContextTest : public ::testing::Test {
 protected:
  ScratchRoot root;
};

// Words laid out from shaped runs are handed to cairo later and together; each must still show
// in the colour, on the page and at the place it was drawn with, also when pango-drawn text,
// colour changes and page breaks come between them.
TEST_F(PDFContextTest, GatheredGlyphsKeepTheirColourPageAndPlace) {
  const UIColor grey = UIColor::darkGrayColor(), blue = UIColor::blueColor();
  const UIColor black = UIColor::blackColor();
  struct Step {
    bool newPage;
    UIColor color;
    const char* text;
    CGPoint at;
  };
  const Step steps[] = {
      {false, grey, "alpha", {50, 50}},     {false, grey, "bravo", {50, 80}},
      {false, blue, "charlie", {50, 110}},  {false, blue, "either/or", {50, 140}},
      {false, grey, "delta", {300, 140}},   {true, grey, "echo", {50, 50}},
      {false, black, "foxtrot", {300, 50}},
  };
  const UIFont font = UIFont::fontWithName("Verdana", 14);
  auto context = PDFContext::create("/out.pdf", CGRect::make(0, 0, 762, 792));
  ASSERT_TRUE(context);
  context->beginPage(CGRect::make(0, 0, 762, 792));
  for (const Step& step : steps) {
    if (step.newPage) context->beginPage(CGRect::make(0, 0, 762, 792));
    context->setFillColor(step.color);
    drawInRect(*context, step.text, CGRect{step.at, {250, 100}}, font,
               NSLineBreakMode::ByWordWrapping, NSTextAlignment::Left);
  }
  ASSERT_TRUE(context->close());

  auto document = PDFDocument::open("/out.pdf");
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pageCount(), 2);
  int page = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    if (step.newPage) ++page;
    auto glyphs = document->glyphs(page);
    std::string text;
    for (const auto& g : glyphs) text += g.text;
    const size_t at = text.find(step.text);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NEAR(glyphs[at].rect.minX(), step.at.x, 1.5);
    EXPECT_NEAR(glyphs[at].rect.minY(), step.at.y, 4);
    bool coloured = false;
    for (const auto& run : document->textRuns(page)) {
      if (run.start <= at && at < run.end) coloured = run.color == step.color;
    }
    EXPECT_TRUE(coloured);
  }
}

// Text copied out of the page reads as written, also where one glyph shows several letters
// (ligatures) or one character takes four bytes (emoji), on every line of a wrapped cell.
TEST_F(PDFContextTest, TextReadsBackAsWritten) {
  const char* const texts[] = {
      "office coffee baffled fifty flour",
      "After for meeting early idea office \xF0\x9F\x98\x8A",
      "why? so... really?! no!!",
      "the coffee at the office was cold so we left the office for coffee in the park by the "
      "station after the meeting \xF0\x9F\x98\x80",
  };
  const UIFont font = UIFont::fontWithName("Verdana", 14);
  auto context = PDFContext::create("/out.pdf", CGRect::make(0, 0, 762, 792));
  ASSERT_TRUE(context);
  context->beginPage(CGRect::make(0, 0, 762, 792));
  double y = 50;
  for (const char* text : texts) {
    drawInRect(*context, text, CGRect{{50, y}, {250, 150}}, font, NSLineBreakMode::ByWordWrapping,
               NSTextAlignment::Left);
    y += 160;
  }
  ASSERT_TRUE(context->close());

  auto document = PDFDocument::open("/out.pdf");
  ASSERT_TRUE(document);
  std::string read;
  for (const auto& g : document->glyphs(0)) read += g.text;
  for (const char* text : texts) {
    std::string expected;
    for (const char* c = text; *c; ++c) {
      if (*c != ' ') expected += *c;
    }
    std::string found;
    for (char c : read) {
      if (c != ' ' && c != '\n') found += c;
    }
    EXPECT_NE(found.find(expected), std::string::npos) << text << "\nread: " << read;
  }
}

}  // namespace
}  // namespace graphics
