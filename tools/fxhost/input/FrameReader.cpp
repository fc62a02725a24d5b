/*
 * Picks the FrameReader for a file from its first bytes, checking the PNG, OpenEXR, PFM and TIFF
 * signatures. When none matches it goes by the lowercased extension, and otherwise falls back to
 * ffmpeg's reader. It also maps a picture's float flag and bit depth to a SampleType.
 */
#include "tools/fxhost/input/FrameReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

std::string Extension(const std::string& path) {
  std::string text = std::filesystem::path(path).extension().string();
  // Lowercased so that ".PNG" and ".png" choose the same reader.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The length is passed explicitly because some prefixes hold NUL bytes ("II*\0"); a head shorter
// than the prefix never matches.
bool StartsWith(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

}  // namespace

std::unique_ptr<FrameReader> ReaderFor(const std::string& path, const std::string& head) {
  if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8)) return MakePngReader();
  if (LooksLikeExr(head)) return MakeExrReader();
  if (StartsWith(head, "PF", 2) || StartsWith(head, "Pf", 2)) {
    // A PFM header needs whitespace after "PF" or "Pf", so a file merely starting with text such
    // as "PFX" falls through to the later checks.
    if (head.size() >= 3 && (head[2] == '\n' || head[2] == '\r' || head[2] == ' ' || head[2] == '\t')) {
      return MakePfmReader();
    }
  }
  // TIFF in either byte order: "II" little-endian, "MM" big-endian.
  if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4)) return MakeTiffReader();
  // A file too short for its magic is judged by its name, so its reader says what is wrong.
  const std::string extension = Extension(path);
  if (extension == ".png") return MakePngReader();
  if (extension == ".exr") return MakeExrReader();
  if (extension == ".pfm") return MakePfmReader();
  // No extension leads to the TIFF reader, so a TIFF without its magic goes to ffmpeg.
  return MakeMediaReader();
}

SampleType SampleTypeOf(const Image& picture) {
  if (picture.IsFloat()) return SampleType::kFloat32;
  // Any integer bit depth other than 16 is reported as kUnsigned8.
  return picture.bitDepth == 16 ? SampleType::kUnsigned16 : SampleType::kUnsigned8;
}

}  // namespace fxhost
