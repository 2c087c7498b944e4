// What a JPEG file's header tells before any pixel is decoded: the picture's size, the EXIF
// orientation and the preview picture that cameras embed in the EXIF segment (APP1, IFD1's
// JPEGInterchangeFormat and JPEGInterchangeFormatLength), usually 160 by 120 pixels.
#pragma once

#include <string>
#include <string_view>

namespace graphics {

struct JPEGHeader {
  int width = 0;  // of the main picture, from its frame header; 0 when none was found
  int height = 0;
  int orientation = 1;         // EXIF orientation 1 to 8; 1 when absent or out of range
  std::string_view thumbnail;  // the embedded preview's JPEG bytes (a view into the file), or empty
};

// Reads the markers of a JPEG up to the frame header. Never reads past bytes; a damaged or
// foreign header gives what could be read (a non-JPEG gives width 0).
JPEGHeader readJPEGHeader(std::string_view bytes);

// The JPEG with an EXIF segment as a camera writes it: IFD0 with the orientation, IFD1 with the
// preview's offset and length, the preview's bytes after the IFDs. Empty when the JPEG is not one
// or the segment would pass 64 KB. Used to make realistic camera files in tests and benchmarks.
std::string jpegWithExifThumbnail(std::string_view jpeg, std::string_view thumbnail,
                                  int orientation = 1);

}  // namespace graphics
