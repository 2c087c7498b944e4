// Attachment files of the demo made in code: real files that their usual readers open.
#pragma once

#include <optional>
#include <string>

namespace demo::media {

// A landscape photograph-like picture (sky, sun, hills, grain) as JPEG.
std::optional<std::string> photoJPEG();
// A small drawing with transparency as PNG.
std::optional<std::string> drawingPNG();
// The photo as HEIC, through heif-enc when the host has it; nothing otherwise.
std::optional<std::string> photoHEIC();
// A one-page PDF document (a ticket), drawn with cairo.
std::optional<std::string> ticketPDF();
// A second of a tone as 16-bit linear PCM in a Core Audio Format file.
std::string voiceCAF();
// A short QuickTime movie of uncompressed RGB frames.
std::string clipMOV();

}  // namespace demo::media
