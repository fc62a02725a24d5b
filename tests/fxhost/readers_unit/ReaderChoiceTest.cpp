/*
 * Tests ReaderFor, which picks a frame reader from a file's first bytes, uses the extension when
 * those bytes are too few to tell, and passes anything unrecognised to ffmpeg. Each reader reports
 * its format name and whether it reads only still pictures.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/fxhost/input/FrameReader.h"

namespace fxhost {
namespace {

// The bytes outrank the name: a PNG named .exr still gets the PNG reader. "v/" and an empty head
// are too short and fall back to the extension. "PFx" lacks the whitespace after PF, so it is no
// PFM. In these cases ffmpeg is the only reader that is not stills-only.
TEST(ReaderChoice, FirstBytesDecideThenTheName) {
  struct Case {
    const char* what;
    std::string path;
    std::string head;
    std::string format;
    bool stillsOnly;
  };
  const std::string png("\x89PNG\r\n\x1a\n", 8);
  // The OpenEXR and TIFF signatures hold zero bytes, so their lengths are given explicitly.
  const std::string exr("\x76\x2f\x31\x01\x02\0\0\0", 8);
  const Case cases[] = {
      {"PNG", "a.png", png, "PNG", true},
      {"PNG named otherwise", "a.exr", png, "PNG", true},
      {"OpenEXR", "a.exr", exr, "OpenEXR", true},
      {"OpenEXR without extension", "frame", exr, "OpenEXR", true},
      {"PFM grey", "a.pfm", "Pf\n3 2\n-", "PFM", true},
      {"PFM colour named .bin", "a.bin", "PF 3 2 1", "PFM", true},
      {"TIFF little endian", "a.tif", std::string("II*\0\x08\0\0\0", 8), "TIFF", true},
      {"TIFF big endian", "a.tiff", std::string("MM\0*\0\0\0\x08", 8), "TIFF", true},
      {"a short file named .exr", "a.exr", "v/", "OpenEXR", true},
      {"a short file named .pfm", "a.pfm", "", "PFM", true},
      {"PFx is no PFM", "a.jpg", "PFx", "ffmpeg", false},
      {"JPEG", "a.jpg", "\xff\xd8\xff\xe0", "ffmpeg", false},
      {"video", "a.mkv", "\x1a\x45\xdf\xa3", "ffmpeg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reader = ReaderFor(c.path, c.head);
    EXPECT_EQ(reader->FormatName(), c.format);
    EXPECT_EQ(reader->ReadsStillsOnly(), c.stillsOnly);
  }
}

}  // namespace
}  // namespace fxhost
