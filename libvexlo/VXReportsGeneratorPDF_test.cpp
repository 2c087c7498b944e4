#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VXReportsGeneratorPDFCells.h"
#include "libvexlo/VXReportsGeneratorPDFLongText.h"
#include "libvexlo/VXReportsGeneratorPDF_testsupport.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LogCapture.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIImage.h"

namespace {

namespace fs = std::filesystem;
using graphics::CGRect;
using graphics::PDFDocument;
using namespace graphics::testing;
using vxtest::find;
using vxtest::Word;
using vxtest::words;

const ns::Date kDate{1796687220};      // 7 December 2026 18:47 in New York
const ns::Date kNextDate{1796690000};  // 19:33 the same day

ns::Dictionary message(std::string name, ns::Value text, ns::Date date = kDate) {
  return ns::Dictionary{{"Name", std::move(name)}, {"Text", std::move(text)}, {"Date", date}};
}

// A record that stands for an attachment, as the message store makes it.
ns::Dictionary attachment(std::string name, const std::string& path) {
  ns::Dictionary record = message(std::move(name), path);
  VXSetAttachment(record, path);
  return record;
}

// Words separated by blanks; word i is "w<i>" so that every one can be found again.
std::string numberedWords(int count, const std::string& prefix = "w") {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + prefix + std::to_string(i);
  return text;
}

// Reads glyphs and reports pixels of written reports.
class PDFReportTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device;
  ns::log::LogCapture log;
  size_t bundleImages = vxtest::installBundleImages(device);

  struct Result {
    std::optional<std::string> path;
    std::optional<ns::Error> error;
    std::unique_ptr<PDFDocument> document;
  };

  Result generate(ns::Array records, std::vector<std::string> columns = {"Name", "Text", "Date"},
                  std::string name = "Chat") {
    ReportRequest request;
    request.fileFormat = FileFormat::PDF;
    request.records = std::move(records);
    request.fileName = std::move(name);
    request.columns = std::move(columns);
    Result r;
    VXReportsGenerator::sharedInstance().generateReport(
        request, [&](const std::string& p) { r.path = p; },
        [&](const ns::Error& e) { r.error = e; });
    if (r.path) {
      ns::Error error;
      r.document = PDFDocument::open(*r.path, &error);
      EXPECT_TRUE(r.document) << error.underlyingMessage();
    }
    return r;
  }

  bool logged(const std::string& part) const { return log.contains(part); }
  void expectSplitWithNothingLost(int count);
};

// Glyphs below the bottom limit are page numbers; everything else is content.
constexpr double kNumberArea = 715;

// The default request's columns: Name, Text and Date side by side within the margins (50 to
// 712), 12 points apart, the dates 200 points wide.
constexpr double kTextX = 281;
constexpr double kTextWidth = 219;
constexpr double kDateX = 512;

std::vector<Word> pageNumberWords(const PDFDocument& d, int page) {
  std::vector<Word> out;
  for (auto& w : words(d, page))
    if (w.rect.minY() > kNumberArea) out.push_back(w);
  return out;
}

TEST_F(PDFReportTest, EmptyReportHasTheHeaderBlockAndNoPageNumber) {
  ASSERT_GT(bundleImages, 0u);
  Result r = generate({});
  ASSERT_TRUE(r.document);
  const PDFDocument& d = *r.document;
  ASSERT_EQ(d.pageCount(), 1);
  EXPECT_EQ(d.pageSize(0).width, 762);
  EXPECT_EQ(d.pageSize(0).height, 792);
  auto list = words(d, 0);
  auto runs = d.textRuns(0);
  auto runOf = [&](const Word& w) {
    for (const auto& run : runs)
      if (w.glyph >= run.start && w.glyph < run.end) return run;
    return PDFDocument::TextRun{};
  };

  auto title = find(list, "Vexlo");
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->rect.minX(), 110, 2);
  EXPECT_NEAR(title->rect.minY(), 50, 5);
  EXPECT_NE(runOf(*title).fontName.find("Bold"), std::string::npos) << runOf(*title).fontName;
  EXPECT_NEAR(runOf(*title).fontSize, 20, 0.1);

  auto generated = find(list, "This");
  auto gen2 = find(list, "generated");
  ASSERT_TRUE(generated && gen2);
  EXPECT_NEAR(generated->rect.minX(), 110, 2);
  EXPECT_GT(generated->rect.minY(), title->rect.maxY() - 3);
  EXPECT_NEAR(runOf(*generated).fontSize, 10, 0.1);
  EXPECT_NE(d.text(0).find("by using Vexlo - a new reports generation tweak for your"),
            std::string::npos);

  auto visit = find(list, "For");
  auto address = find(list, "https://vexlo.app");
  auto at = find(list, "at");
  ASSERT_TRUE(visit && address && at);
  EXPECT_NEAR(visit->rect.minX(), 110, 2);
  EXPECT_GT(visit->rect.minY(), generated->rect.maxY() - 3);
  EXPECT_NEAR(address->rect.minY(), at->rect.minY(), 1);  // on the same line, after "at"
  EXPECT_GT(address->rect.minX(), at->rect.maxX());
  EXPECT_EQ(runOf(*address).color, graphics::UIColor::blueColor());
  EXPECT_EQ(runOf(*visit).color, graphics::UIColor::blackColor());

  const double headingX[] = {50, kTextX, kDateX};
  const char* headings[] = {"Name", "Text", "Date"};
  for (int i = 0; i < 3; ++i) {
    auto h = find(list, headings[i]);
    ASSERT_TRUE(h) << headings[i];
    EXPECT_NEAR(h->rect.minX(), headingX[i], 2);
    EXPECT_NEAR(h->rect.minY(), find(list, "Name")->rect.minY(), 0.5);
    EXPECT_NEAR(runOf(*h).fontSize, 16, 0.1);
    EXPECT_GT(h->rect.minY(), visit->rect.maxY() + 25);  // 30 below the web-address line
  }

  auto images = d.imageRects(0);
  ASSERT_EQ(images.size(), 1u);  // the logo
  EXPECT_NEAR(images[0].minX(), 50, 0.5);
  EXPECT_NEAR(images[0].minY(), 50, 0.5);
  EXPECT_NEAR(images[0].size.width, 48, 0.5);
  EXPECT_NEAR(images[0].size.height, 48, 0.5);
  EXPECT_TRUE(pageNumberWords(d, 0).empty());
  EXPECT_TRUE(logged("Writing data to file " + *r.path));
}

// Without headings the rule lies one more web-address line lower than the line's top... the
// first row starts right below it.
TEST_F(PDFReportTest, WithoutColumnsNoHeadingsAreDrawn) {
  Result withColumns = generate({message("Ann", "first")});
  Result without = generate({message("Ann", "first")}, {}, "Bare");
  ASSERT_TRUE(withColumns.document && without.document);
  auto a = words(*withColumns.document, 0), b = words(*without.document, 0);
  EXPECT_TRUE(find(a, "Text"));
  EXPECT_FALSE(find(b, "Text"));
  auto visit = find(b, "For");
  auto ann = find(b, "Ann");
  ASSERT_TRUE(visit && ann);
  // The heading row is replaced by a second web-address line height; the row starts below it.
  EXPECT_GT(ann->rect.minY(), visit->rect.maxY() + 30);
  EXPECT_LT(ann->rect.minY(), find(a, "Ann")->rect.minY());
}

TEST_F(PDFReportTest, RowsStartTogetherAndTheNextRowFollowsTheTallestCell) {
  const std::string longText = numberedWords(60);
  Result r = generate({message("Ann", longText), message("Bob", "short", kNextDate)});
  ASSERT_TRUE(r.document);
  auto list = words(*r.document, 0);
  auto ann = find(list, "Ann"), w0 = find(list, "w0"), bob = find(list, "Bob");
  auto dates = std::vector<Word>();
  for (auto& w : list)
    if (w.text == "Mon," && w.rect.minX() > kDateX - 10) dates.push_back(w);
  ASSERT_TRUE(ann && w0 && bob);
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_NEAR(ann->rect.minX(), 50, 1);
  EXPECT_NEAR(w0->rect.minX(), kTextX, 1);
  EXPECT_NEAR(dates[0].rect.minX(), kDateX, 1);
  EXPECT_NEAR(w0->rect.minY(), ann->rect.minY(), 1.5);
  EXPECT_NEAR(dates[0].rect.minY(), ann->rect.minY(), 1.5);
  EXPECT_NE(r.document->text(0).find("Mon, 12-07-2026 06:47 PM"), std::string::npos);
  // The first row starts below the heading rule (2 points thick under the headings).
  auto heading = find(list, "Name");
  ASSERT_TRUE(heading);
  EXPECT_GT(ann->rect.minY(), heading->rect.maxY() + 4);
  // The dates end inside the right margin, where the rule ends.
  for (auto& w : list) {
    if (w.rect.minY() < kNumberArea) {
      EXPECT_LE(w.rect.maxX(), 712) << w.text;
    }
  }

  // Every word of the message is there, within its column, clear of the dates, over several
  // lines.
  double lowest = 0;
  for (int i = 0; i < 60; ++i) {
    auto w = find(list, "w" + std::to_string(i));
    ASSERT_TRUE(w) << i;
    EXPECT_GE(w->rect.minX(), kTextX - 1);
    EXPECT_LE(w->rect.maxX(), kDateX - 10);
    lowest = std::max(lowest, w->rect.minY());
  }
  EXPECT_GT(lowest, w0->rect.minY() + 50);
  // The next row starts 10 points below the message's measured height.
  double height = graphics::sizeWithFont(longText, graphics::UIFont::fontWithName("Verdana", 14),
                                         graphics::CGSize{kTextWidth, graphics::CGFloatMax},
                                         graphics::NSLineBreakMode::ByWordWrapping)
                      .height;
  EXPECT_NEAR(bob->rect.minY() - ann->rect.minY(), height + 10, 0.5);
}

// Texts are shaped on worker threads, batch by batch, and drawn by one thread: the rows keep
// the records' order, whether shaped words or pango lay them out.
TEST_F(PDFReportTest, RowsShapedOnWorkersAreDrawnInRecordOrder) {
  ns::Array records;
  const int count = 700;  // several batches
  for (int i = 0; i < count; ++i) {
    records.push_back(
        message("Ann", i % 3 ? "plain" + std::to_string(i) : "(caf\u00e9)" + std::to_string(i)));
  }
  Result r = generate(records);
  ASSERT_TRUE(r.document);
  std::vector<int> order;
  for (int page = 0; page < r.document->pageCount(); ++page) {
    for (auto& w : words(*r.document, page)) {
      for (const std::string prefix : {"plain", "(caf\u00e9)"}) {
        if (w.text.starts_with(prefix)) order.push_back(std::stoi(w.text.substr(prefix.size())));
      }
    }
  }
  ASSERT_EQ(order.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST_F(PDFReportTest, PagesBreakAtTheLimitAndEachPageWithCellsIsNumberedOnce) {
  ns::Array records;
  for (int i = 0; i < 120; ++i) records.push_back(message("Ann", "line " + std::to_string(i)));
  Result r = generate(records);
  ASSERT_TRUE(r.document);
  const PDFDocument& d = *r.document;
  ASSERT_GE(d.pageCount(), 4);
  int found = 0;
  for (int page = 0; page < d.pageCount(); ++page) {
    SCOPED_TRACE(page);
    auto numbers = pageNumberWords(d, page);
    ASSERT_EQ(numbers.size(), 1u);  // drawn once: poppler would show overdrawn copies
    EXPECT_EQ(numbers[0].text, std::to_string(page + 1));
    EXPECT_NEAR((numbers[0].rect.minX() + numbers[0].rect.maxX()) / 2, 381, 2);
    EXPECT_GT(numbers[0].rect.minY(), 720);
    for (auto& w : words(d, page)) {
      if (w.rect.minY() > kNumberArea) continue;
      EXPECT_LE(w.rect.maxY(), 692.5) << w.text;
      if (page > 0) {
        EXPECT_GE(w.rect.minY(), 49) << w.text;
      }
      if (w.text == "line") ++found;
    }
  }
  EXPECT_EQ(found, 120);
}

// A row that does not fit in the rest of the page starts the next page whole: name, text and
// date together.
TEST_F(PDFReportTest, ARowThatDoesNotFitMovesToTheNextPageWhole) {
  ns::Array records;
  for (int i = 0; i < 15; ++i) records.push_back(message("Ann", "filler"));
  records.push_back(message("Zed", numberedWords(90, "t")));
  Result r = generate(records);
  ASSERT_TRUE(r.document);
  const PDFDocument& d = *r.document;
  ASSERT_EQ(d.pageCount(), 2);
  auto first = words(d, 0), second = words(d, 1);
  EXPECT_FALSE(find(first, "Zed"));
  EXPECT_FALSE(find(first, "t0"));
  auto zed = find(second, "Zed"), t0 = find(second, "t0"), t89 = find(second, "t89");
  ASSERT_TRUE(zed && t0 && t89);
  EXPECT_NEAR(t0->rect.minX(), kTextX, 1);
  EXPECT_LT(t0->rect.minY(), 55);
  EXPECT_NEAR(zed->rect.minY(), t0->rect.minY(), 1.5);
  std::optional<Word> date;
  for (auto& w : second)
    if (w.text == "Mon,") date = w;
  ASSERT_TRUE(date);
  EXPECT_NEAR(date->rect.minY(), t0->rect.minY(), 1.5);
  EXPECT_EQ(pageNumberWords(d, 1).at(0).text, "2");
}

// Page breaks fall between rows: with rows of every height, no row has words on two pages.
TEST_F(PDFReportTest, RowsOfManyLengthsNeverStraddleAPageBreak) {
  ns::Array records;
  for (int i = 0; i < 120; ++i) {
    records.push_back(message("N" + std::to_string(i),
                              numberedWords(1 + (i * 37) % 90, "r" + std::to_string(i) + "x")));
  }
  Result r = generate(records);
  ASSERT_TRUE(r.document);
  std::map<int, std::set<int>> pagesOfRow;
  for (int page = 0; page < r.document->pageCount(); ++page) {
    for (auto& w : words(*r.document, page)) {
      if (w.rect.minY() > kNumberArea) continue;
      EXPECT_LE(w.rect.maxY(), 692.5) << w.text;
      int row = -1;
      if (w.text.size() > 1 && w.text[0] == 'N' &&
          std::isdigit(static_cast<unsigned char>(w.text[1])))
        row = std::stoi(w.text.substr(1));
      if (w.text.size() > 1 && w.text[0] == 'r' &&
          std::isdigit(static_cast<unsigned char>(w.text[1])))
        row = std::stoi(w.text.substr(1));
      if (row >= 0) pagesOfRow[row].insert(page);
    }
  }
  ASSERT_EQ(pagesOfRow.size(), 120u);
  for (const auto& [row, pages] : pagesOfRow) {
    EXPECT_EQ(pages.size(), 1u) << "row " << row << " from page " << *pages.begin() + 1;
  }
  EXPECT_GT(r.document->pageCount(), 5);
}

// A message taller than a page is split between lines over the pages it needs.
// A text longer than kVXPDFLongTextBytes is laid out piece by piece as the pages take it.
TEST_F(PDFReportTest, AMessageTallerThanAPageIsSplitWithNothingLost) {
  for (const int count : {900, 11000}) {
    SCOPED_TRACE(count);
    expectSplitWithNothingLost(count);
  }
}

void PDFReportTest::expectSplitWithNothingLost(int count) {
  const std::string text = numberedWords(count, "m");
  EXPECT_EQ(text.size() > kVXPDFLongTextBytes, count > 900);
  Result r = generate({message("Ann", "start"), message("Bob", text), message("Cid", "after")});
  ASSERT_TRUE(r.document);
  const PDFDocument& d = *r.document;
  ASSERT_GE(d.pageCount(), 4);
  std::map<std::string, std::pair<int, Word>> seen;
  for (int page = 0; page < d.pageCount(); ++page) {
    auto list = words(d, page);
    bool first = true;
    for (auto& w : list) {
      if (w.rect.minY() > kNumberArea) continue;
      EXPECT_LE(w.rect.maxY(), 692.5) << w.text << " on page " << page + 1;
      if (w.text.size() > 1 && w.text[0] == 'm' &&
          std::isdigit(static_cast<unsigned char>(w.text[1]))) {
        // Each part starts at the top position of its page.
        if (first && page > 0) {
          EXPECT_LT(w.rect.minY(), 55) << w.text;
        }
        first = false;
        seen.emplace(w.text, std::make_pair(page, w));
      }
    }
    EXPECT_EQ(pageNumberWords(d, page).size(), 1u) << page;
  }
  ASSERT_EQ(seen.size(), static_cast<size_t>(count));
  // In order: page by page, line by line.
  for (int i = 1; i < count; ++i) {
    auto& a = seen.at("m" + std::to_string(i - 1));
    auto& b = seen.at("m" + std::to_string(i));
    bool ordered =
        b.first > a.first ||
        (b.first == a.first && (b.second.rect.minY() > a.second.rect.minY() + 1 ||
                                (std::abs(b.second.rect.minY() - a.second.rect.minY()) <= 1 &&
                                 b.second.rect.minX() > a.second.rect.minX())));
    EXPECT_TRUE(ordered) << i;
  }
  // The name and date of the split row stand beside its first part; the next row follows the
  // last part.
  auto bob = find(words(d, seen.at("m0").first), "Bob");
  ASSERT_TRUE(bob);
  EXPECT_NEAR(bob->rect.minY(), seen.at("m0").second.rect.minY(), 1.5);
  auto last = words(d, d.pageCount() - 1);
  auto cid = find(last, "Cid");
  ASSERT_TRUE(cid);
  EXPECT_GT(cid->rect.minY(), seen.at("m" + std::to_string(count - 1)).second.rect.maxY());
}

// Emoji come in colour on the page and stay text for copy and search: the outline font's glyphs
// carry the code points under the colour pictures. Sequences are laid out by pango; a lone emoji
// between words by shaped words, drawn the same way.
TEST_F(PDFReportTest, EmojiAreColouredPicturesOverTheirText) {
  const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBB";  // with a light skin tone
  const std::string mountain = "\xE2\x9B\xB0\xEF\xB8\x8F";        // in emoji style
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const std::string smile = "\xF0\x9F\x98\x8A";
  Result r = generate({message("Ann", "ok " + thumbs + " climb " + mountain + " us " + family),
                       message("Bob", "see you " + smile + " soon")});
  ASSERT_TRUE(r.document);
  const std::string shown = r.document->text(0);
  for (const std::string& code : std::vector<std::string>{
           "\xF0\x9F\x91\x8D", "\xF0\x9F\x8F\xBB", "\xE2\x9B\xB0", "\xF0\x9F\x91\xA8",
           "\xF0\x9F\x91\xA9", "\xF0\x9F\x91\xA7", "you " + smile + " soon"}) {
    EXPECT_NE(shown.find(code), std::string::npos) << code << " in " << shown;
  }
  // The logo and four colour pictures, on their message's line in the text column.
  auto images = r.document->imageRects(0);
  ASSERT_EQ(images.size(), 5u);
  auto ok = find(words(*r.document, 0), "ok");
  auto you = find(words(*r.document, 0), "you");
  ASSERT_TRUE(ok && you);
  int coloured = 0;
  for (size_t i = 1; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& before = i < 4 ? *ok : *you;
    EXPECT_GT(images[i].minX(), before.rect.maxX());
    EXPECT_LT(images[i].maxX(), kDateX);
    EXPECT_NEAR(images[i].minY() + images[i].size.height / 2,
                before.rect.minY() + before.rect.size.height / 2, 8);
    auto pixels = r.document->renderPage(0, images[i], 64, 64);
    ASSERT_TRUE(pixels);
    for (int y = 0; y < 64; y += 4) {
      for (int x = 0; x < 64; x += 4) {
        const auto p = pixels->pixelAt(x, y);
        const int spread =
            std::max({int{p.r}, int{p.g}, int{p.b}}) - std::min({int{p.r}, int{p.g}, int{p.b}});
        if (spread > 60) ++coloured;
      }
    }
  }
  EXPECT_GT(coloured, 20);
}

class Attachments : public PDFReportTest {
 protected:
  // A 300 by 100 picture: red, green and blue thirds; its thumbnail is the green middle.
  std::shared_ptr<graphics::UIImage> picture = bands(300, 100, {kRed, kGreen, kBlue});

  // A one-page PDF, landscape, green in the middle.
  void writePDF(const std::string& path) {
    auto context = graphics::PDFContext::create(path, CGRect::make(0, 0, 400, 200));
    ASSERT_TRUE(context);
    context->beginPage(CGRect::make(0, 0, 400, 200));
    auto image = bands(400, 200, {kRed, kGreen, kGreen, kBlue});
    context->drawImage(*image, CGRect::make(0, 0, 400, 200));
    ASSERT_TRUE(context->close());
  }
};

TEST_F(Attachments, ImagesAndPDFsShowAsSquareThumbnailsInTheTextColumn) {
  const std::string folder = "User/Library/SMS/Attachments/ab/";
  ns::FileManager::defaultManager().createDirectory(folder);
  ASSERT_TRUE(writeImage(*picture, folder + "a.png", TestFormat::PNG));
  ASSERT_TRUE(writeImage(*picture, folder + "b.jpeg", TestFormat::JPEG));
  ASSERT_TRUE(writeImage(*picture, folder + "c.gif", TestFormat::GIF));
  ASSERT_TRUE(writeImage(*picture, folder + "d.heic", TestFormat::HEIC));
  writePDF(folder + "e.pdf");
  const std::vector<std::string> files{"a.png", "b.jpeg", "c.gif", "d.heic", "e.pdf"};
  ns::Array records;
  for (const auto& f : files) records.push_back(attachment("Ann", folder + f));
  records.push_back(attachment("Ann", folder + "voice.caf"));
  // Texts that only look like paths are text, whether or not such a file exists.
  records.push_back(message("Ann", "Report at https://x.org/a.pdf"));
  records.push_back(message("Ann", folder + "a.png"));
  Result r = generate(records);
  ASSERT_TRUE(r.document);
  const PDFDocument& d = *r.document;
  auto rects = d.imageRects(0);
  ASSERT_EQ(rects.size(), files.size() + 1);  // and the logo
  // The rows that do not fit on the first page start the second whole.
  std::vector<Word> list;
  for (int page = 0; page < d.pageCount(); ++page) {
    auto more = words(d, page);
    list.insert(list.end(), more.begin(), more.end());
  }
  auto names = std::vector<Word>();
  for (auto& w : list)
    if (w.text == "Ann") names.push_back(w);
  ASSERT_EQ(names.size(), files.size() + 3);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const CGRect& rect = rects[i + 1];
    EXPECT_NEAR(rect.minX(), kTextX, 0.5);
    EXPECT_NEAR(rect.size.width, 64, 0.5);
    EXPECT_NEAR(rect.size.height, 64, 0.5);
    if (i + 1 < files.size()) {
      EXPECT_NEAR(rects[i + 2].minY() - rect.minY(), 74, 0.5);  // 64 + 10
    }
    // The picture's middle third, as drawn in the report.
    auto shown = d.renderPage(0, CGRect::make(rect.minX() + 8, rect.minY() + 8, 48, 48), 8, 8);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(near(shown->pixelAt(0, 0), kGreen, 40)) << shown->pixelAt(0, 0);
    EXPECT_TRUE(near(shown->pixelAt(7, 7), kGreen, 40)) << shown->pixelAt(7, 7);
    EXPECT_TRUE(logged("Generating thumbnail for file at " + folder + files[i]));
  }
  // Any other path is text, wrapped in its column.
  std::optional<Word> head, tail;
  for (auto& w : list) {
    if (!head && w.text.starts_with("User/Library/")) head = w;
    if (w.text.ends_with("voice.caf")) tail = w;
  }
  ASSERT_TRUE(head && tail);
  EXPECT_GT(tail->rect.minY(), head->rect.minY());
  EXPECT_NEAR(head->rect.minX(), kTextX, 1);
  EXPECT_NEAR(tail->rect.minX(), kTextX, 1);
  EXPECT_FALSE(logged("Generating thumbnail for file at " + folder + "voice.caf"));
  std::string text;
  for (auto& w : list) text += w.text + " ";
  EXPECT_NE(text.find("Report at https://x.org/a.pdf"), std::string::npos) << text;
  EXPECT_NE(text.find("a.png"), std::string::npos) << text;
}

TEST_F(Attachments, AnImageObjectIsDrawnAtItsOwnSize) {
  auto image = bands(60, 40, {kBlue});  // 30 by 20 points at scale 2
  auto retina = std::make_shared<graphics::UIImage>(image->cairoSurface(), 2);
  Result r = generate({message("Ann", ns::Value(std::shared_ptr<ns::Object>(retina)))});
  ASSERT_TRUE(r.document);
  auto rects = r.document->imageRects(0);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[1].minX(), kTextX, 0.5);
  EXPECT_NEAR(rects[1].size.width, 30, 0.5);
  EXPECT_NEAR(rects[1].size.height, 20, 0.5);
}

// Files that cannot be shown leave their cell empty; the report is still made.
TEST_F(Attachments, BadAttachmentsLeaveEmptyCellsAndTheReportSucceeds) {
  const std::string folder = "User/Library/SMS/Attachments/bad/";
  auto png = graphics::UIImagePNGRepresentation(*picture);
  ASSERT_TRUE(png);
  struct Case {
    std::string name;
    std::optional<std::string> bytes;  // nothing: no file
  };
  std::string hugeGif = "GIF89a\xff\xff\xff\xff" + std::string(3, '\0') + "," +
                        std::string("\0\0\0\0\xff\xff\xff\xff\0\x08", 10) + std::string(64, '\x01');
  const std::vector<Case> cases{
      {"empty.png", std::string()},
      {"truncated.png", png->bytes.substr(0, png->bytes.size() / 2)},
      {"garbage.jpg", std::string(4096, 'z')},
      {"huge.gif", hugeGif},
      {"missing.heic", std::nullopt},
      {"empty.pdf", std::string()},
      {"garbage.pdf", "%PDF-1.4\n" + std::string(2000, 'q')},
      {"truncated.pdf", std::nullopt},
  };
  ns::FileManager::defaultManager().createDirectory(folder);
  writePDF(folder + "whole.pdf");
  auto whole = ns::FileManager::defaultManager().contentsAtPath(folder + "whole.pdf");
  ASSERT_TRUE(whole);
  ns::Array records;
  for (const auto& c : cases) {
    std::optional<std::string> bytes = c.bytes;
    if (c.name == "truncated.pdf") bytes = whole->substr(0, whole->size() / 3);
    if (bytes) {
      ASSERT_TRUE(writeFile(folder + c.name, *bytes));
    }
    records.push_back(attachment("Ann", folder + c.name));
  }
  Result r = generate(records);
  ASSERT_TRUE(r.path) << (r.error ? r.error->description() : "");
  ASSERT_TRUE(r.document);
  auto list = words(*r.document, 0);
  // Only the logo, unless poppler rebuilt a usable page out of the truncated PDF.
  EXPECT_LE(r.document->imageRects(0).size(), 2u);
  size_t dates = 0;
  for (auto& w : list)
    if (w.text == "Mon,") {
      EXPECT_NEAR(w.rect.minX(), kDateX, 1);  // the column still advanced
      ++dates;
    }
  EXPECT_EQ(dates, cases.size());
  EXPECT_TRUE(logged("Image is nil, hence unable to generate thumbnail."));
  EXPECT_TRUE(logged("huge.gif"));
}

// A file system that counts how often each file is read.
class CountingFileSystem : public ns::FileSystem {
 public:
  std::map<std::string, int> reads;
  ns::FileSystem& base = ns::posixFileSystem();
  std::unique_ptr<ns::WritableFile> openWritable(const std::string& p, OpenMode m,
                                                 ns::Error* e) override {
    return base.openWritable(p, m, e);
  }
  std::optional<std::string> readFile(const std::string& p, ns::Error* e) override {
    ++reads[p];
    return base.readFile(p, e);
  }
  bool rename(const std::string& f, const std::string& t, bool r, ns::Error* e) override {
    return base.rename(f, t, r, e);
  }
  bool createDirectories(const std::string& p, ns::Error* e) override {
    return base.createDirectories(p, e);
  }
  bool remove(const std::string& p, ns::Error* e) override { return base.remove(p, e); }
  bool copyFile(const std::string& f, const std::string& t, ns::Error* e) override {
    return base.copyFile(f, t, e);
  }
  std::optional<std::vector<std::string>> listDirectory(const std::string& p,
                                                        ns::Error* e) override {
    return base.listDirectory(p, e);
  }
  std::optional<ns::FileAttributes> attributes(const std::string& p) override {
    return base.attributes(p);
  }
};

TEST_F(Attachments, AFileIsDecodedOncePerReport) {
  const std::string path = "User/Library/SMS/Attachments/same.jpg";
  ASSERT_TRUE(writeImage(*picture, path, TestFormat::JPEG));
  CountingFileSystem counting;
  ns::FileManager::defaultManager().setFileSystem(&counting);
  Result r = generate({attachment("Ann", path), attachment("Bob", path), attachment("Ann", path)});
  ns::FileManager::defaultManager().setFileSystem(nullptr);
  ASSERT_TRUE(r.document);
  EXPECT_EQ(counting.reads[device.host("/" + path)], 1);
  EXPECT_EQ(r.document->imageRects(0).size(), 4u);
}

// A conversation of thousands of photos must not keep every thumbnail until the report ends;
// a picture that comes back soon is still decoded once.
TEST_F(Attachments, ThumbnailsKeptForReuseAreBounded) {
  const std::string path = "User/Library/SMS/Attachments/same.jpg";
  ASSERT_TRUE(writeImage(*picture, path, TestFormat::JPEG));
  VXReportDateText dates;
  VXPDFCellMaker cells(graphics::UIFont::systemFontOfSize(10), 200, dates);
  CountingFileSystem counting;
  ns::FileManager::defaultManager().setFileSystem(&counting);
  auto cellFor = [&](const std::string& file) {
    ns::Dictionary record{{"Text", file}};
    VXSetAttachment(record, file);
    return cells.cell(record, "Text", record.get("Text"));
  };
  EXPECT_TRUE(cellFor("/" + path).image);
  for (size_t i = 0; i < 3 * VXPDFCellMaker::kThumbnailCacheCapacity; ++i) {
    cellFor("/User/Library/SMS/Attachments/missing-" + std::to_string(i) + ".png");
    EXPECT_LE(cells.cachedThumbnailCount(), VXPDFCellMaker::kThumbnailCacheCapacity);
    if (i % 16 == 0) {
      EXPECT_TRUE(cellFor("/" + path).image);
    }
  }
  ns::FileManager::defaultManager().setFileSystem(nullptr);
  EXPECT_EQ(counting.reads[device.host("/" + path)], 1);
}

TEST_F(PDFReportTest, AFailedWriteKeepsTheEarlierReport) {
  Result first = generate({message("Ann", "kept")});
  ASSERT_TRUE(first.path);
  const std::string host = device.host(*first.path);
  auto before = ns::FileManager::defaultManager().contentsAtPath(*first.path);
  ASSERT_TRUE(before);
  const auto folder = fs::path(host).parent_path();
  auto entries = [&] {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
    return n;
  };
  const size_t filesBefore = entries();

  ns::Array many;
  for (int i = 0; i < 400; ++i) many.push_back(message("Bob", "replacement " + std::to_string(i)));
  ns::FaultInjectingFileSystem faulty(ns::posixFileSystem());
  faulty.failWritesAfter(20000, ENOSPC);
  ns::FileManager::defaultManager().setFileSystem(&faulty);
  Result failed = generate(many);
  ns::FileManager::defaultManager().setFileSystem(nullptr);
  ASSERT_FALSE(failed.path);
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(ns::FileManager::defaultManager().contentsAtPath(*first.path), before);
  EXPECT_EQ(entries(), filesBefore);  // no temporary file left behind

  Result replaced = generate(many);
  ASSERT_TRUE(replaced.document);
  EXPECT_EQ(replaced.document->text(0).find("kept"), std::string::npos);
  EXPECT_NE(replaced.document->text(0).find("replacement 0"), std::string::npos);
}

TEST_F(PDFReportTest, RefusesWhatItCannotWrite) {
  auto& generator = VXReportsGenerator::sharedInstance();
  const std::string folder = VexloUtils::defaultLocation(AppType::Messages);
  ns::FileManager::defaultManager().createDirectory(folder);
  auto invalid = generator.generatePDFReport(folder + "/a.pdf", ns::Value("Name,Text,Date"),
                                             ns::Array{"Name"}, ns::Array{});
  ASSERT_TRUE(invalid);
  EXPECT_EQ(invalid->code, 1212);
  EXPECT_EQ(invalid->underlyingMessage(), "Invalid report format encountered.");
  EXPECT_FALSE(ns::FileManager::defaultManager().fileExists(folder + "/a.pdf"));

  auto noContext = generator.generatePDFReport(
      "/no/such/folder/b.pdf", ns::Dictionary{{"%@", "Name"}}, ns::Array{}, ns::Array{});
  ASSERT_TRUE(noContext);
  EXPECT_EQ(noContext->code, 1213);
  EXPECT_EQ(noContext->underlyingMessage(), "Unable to generate.");
}

}  // namespace
