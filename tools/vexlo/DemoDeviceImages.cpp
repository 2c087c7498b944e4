// Pictures and the PDF document of the demo's attachments.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/UIImage.h"
#include "tools/vexlo/DemoDeviceMedia.h"

// Passed to posix_spawnp so heif-enc runs with this process's environment.
extern char** environ;

namespace demo::media {

namespace {

using graphics::RGBA;

// Clamping before the cast makes out-of-range values saturate instead of wrapping; 254.9 gives 254
// and -3 gives 0.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Deterministic per-pixel noise in [-1, 1], so the picture has the grain of a photograph and
// compresses like one.
double grain(int x, int y) {
  // The same pixel always gets the same noise. The low 16 bits (0 to 65535), divided by 32767.5
  // and minus 1, give -1 to 1.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>(h & 0xffff) / 32767.5 - 1.0;
}

RGBA mix(RGBA a, RGBA b, double t) {
  // Linear blend with alpha forced to 255. For example, t = 0.5 between red 70 and 250 gives 160.
  return RGBA{clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
              clampByte(a.b + (b.b - a.b) * t), 255};
}

// A winter sunset over hills.
RGBA photoPixel(int x, int y, int width, int height) {
  double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
  RGBA colour = mix(RGBA{70, 110, 190, 255}, RGBA{250, 170, 110, 255}, v / 0.6);
  // The vertical distance is scaled by height / width so the sun is round in pixels.
  double sunDistance = std::hypot(u - 0.7, (v - 0.45) * height / width);
  if (sunDistance < 0.06) colour = RGBA{255, 235, 180, 255};
  double farHill = 0.55 + 0.05 * std::sin(u * 7.0) + 0.03 * std::sin(u * 17.0 + 1.0);
  double nearHill = 0.7 + 0.06 * std::sin(u * 4.0 + 2.0);
  // Each layer overwrites the one before: the far hills cover the sky and the lower sun, and the
  // near hills cover the far hills. Each hill darkens with depth below its ridge.
  if (v > farHill) colour = mix(RGBA{90, 80, 120, 255}, RGBA{50, 60, 80, 255}, (v - farHill) * 3);
  if (v > nearHill) colour = mix(RGBA{40, 70, 50, 255}, RGBA{20, 35, 25, 255}, (v - nearHill) * 3);
  double n = grain(x, y) * 6.0;
  return RGBA{clampByte(colour.r + n), clampByte(colour.g + n), clampByte(colour.b + n), 255};
}

std::shared_ptr<graphics::UIImage> photo() {
  constexpr int kWidth = 640, kHeight = 427;
  return graphics::UIImage::imageWithPixels(
      kWidth, kHeight, 1, [](int x, int y) { return photoPixel(x, y, kWidth, kHeight); });
}

// A balloon on a transparent background, with soft edges.
RGBA balloonPixel(int x, int y) {
  // An ellipse centred at (100, 80) with radii 60 and 72, so r is 1 on its rim.
  double dx = (x - 100) / 60.0, dy = (y - 80) / 72.0;
  double r = std::sqrt(dx * dx + dy * dy);
  if (r < 1.0) {
    double shade = 1.0 - 0.35 * std::hypot(dx + 0.4, dy + 0.4);
    // Alpha rises from 0 at the rim to full 1/40 of the radius inside, which softens the edge.
    double edge = std::clamp((1.0 - r) * 40.0, 0.0, 1.0);
    return RGBA{clampByte(230 * shade), clampByte(40 * shade), clampByte(80 * shade),
                clampByte(255 * edge)};
  }
  // The string is a 2.4-pixel-wide line waving around x = 100 for y from 151 to 194, just below
  // the balloon's bottom at y = 152.
  if (std::abs(x - 100 - 6 * std::sin(y / 9.0)) < 1.2 && y > 150 && y < 195) {
    return RGBA{60, 60, 60, 255};
  }
  return RGBA{0, 0, 0, 0};
}

std::optional<std::string> encoded(const graphics::UIImage& image, graphics::ImageFileType type) {
  auto data = graphics::imageRepresentation(image, type, 0.85);
  if (!data) return std::nullopt;
  return std::move(data->bytes);
}

// Cairo's write callback: the closure is the string passed at surface creation, and every chunk is
// appended to it.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void showText(cairo_t* cr, double x, double y, double size, bool bold, const char* text) {
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
}

// Runs heif-enc on the input file; its chatter goes to /dev/null.
bool runHeifEnc(const std::string& input, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "heif-enc", quality = "-q", level = "80", out = "-o";
  // The command is heif-enc -q 80 -o output input. The strings outlive the spawn because argv
  // points into them.
  char* argv[] = {program.data(),
                  quality.data(),
                  level.data(),
                  out.data(),
                  const_cast<char*>(output.c_str()),
                  const_cast<char*>(input.c_str()),
                  nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "heif-enc", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // The wait is retried when a signal interrupts it; success requires a normal exit with status 0.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> photoJPEG() { return encoded(*photo(), graphics::ImageFileType::JPEG); }

std::optional<std::string> drawingPNG() {
  auto image = graphics::UIImage::imageWithPixels(200, 200, 1, balloonPixel);
  return encoded(*image, graphics::ImageFileType::PNG);
}

std::optional<std::string> photoHEIC() {
  // The photo goes through PNG first so heif-enc gets a lossless input. Any failure yields
  // nullopt, which only drops the HEIC attachment.
  auto png = encoded(*photo(), graphics::ImageFileType::PNG);
  if (!png) return std::nullopt;
  // heif-enc works on files: a private scratch folder holds its input and output.
  std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-heic-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in pattern in place, so pattern then names the created folder.
  if (!mkdtemp(pattern.data())) return std::nullopt;
  std::string input = pattern + "/photo.png", output = pattern + "/photo.heic";
  std::optional<std::string> result;
  if (std::ofstream(input, std::ios::binary).write(png->data(), std::ssize(*png)) &&
      runHeifEnc(input, output)) {
    std::ifstream in(output, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!bytes.empty()) result = std::move(bytes);
  }
  std::error_code ignored;
  // The scratch folder is removed whatever the outcome, and any error is ignored.
  std::filesystem::remove_all(pattern, ignored);
  return result;
}

std::optional<std::string> ticketPDF() {
  std::string bytes;
  // US Letter in points.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendToString, &bytes, 612, 792);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.12, 0.25, 0.5);
  cairo_rectangle(cr, 48, 48, 516, 90);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  showText(cr, 68, 102, 28, true, "New Year's Eve Concert");
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  showText(cr, 68, 190, 16, false, "Admit one: Ann Example");
  showText(cr, 68, 218, 16, false, "Wednesday, December 31, 2025, doors 9:00 PM");
  showText(cr, 68, 246, 16, false, "Riverside Hall, Section B, Row 12, Seat 7");
  cairo_set_line_width(cr, 1);
  const double dashes[] = {6, 4};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, 48, 290);
  cairo_line_to(cr, 564, 290);
  cairo_stroke(cr);
  showText(cr, 68, 330, 12, false, "Please show this ticket at the entrance. No re-entry.");
  // Finishing the surface flushes the last PDF bytes into the string, so the status is read only
  // after that.
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace demo::media
