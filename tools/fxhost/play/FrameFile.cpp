/*
 * Writes a frame as PNG through an AtomicFile, so the final name appears only after Commit. It
 * also finds the first unused name of a numbered pattern by testing numbers from 1 upward.
 */
#include "tools/fxhost/play/FrameFile.h"

#include <filesystem>

#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"
#include "tools/fxhost/base/PngFile.h"

namespace fxhost {
namespace {

// A frame is saved at once, while the window waits: zlib's fast end.
constexpr int kFrameCompression = 3;
// Numbered names tried before giving up on a pattern.
constexpr uint64_t kMostNumbers = 1000000;

}  // namespace

void SaveFrame(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
               const Metadata& metadata) {
  // RGBA is 4 bytes per pixel, so a 2 by 3 frame needs 24 bytes. Computing in size_t keeps
  // width*height*4 from overflowing 32 bits.
  if (rgba.size() != static_cast<size_t>(width) * height * 4) throw Error("a frame of the wrong size for " + path);
  PrepareOutputFolder(path);
  AtomicFile file(path);
  WritePng(file.TemporaryPath(), width, height, 4, 8, rgba.data(), static_cast<size_t>(width) * 4, kFrameCompression,
           metadata);
  file.Commit();
}

std::string NextFreeName(const std::string& pattern) {
  if (!IsNumberPattern(pattern)) {
    throw Error("the frame name '" + pattern + "' must hold exactly one number like %04d");
  }
  std::error_code error;
  for (uint64_t number = 1; number <= kMostNumbers; ++number) {
    const std::string name = FormatNumberPattern(pattern, number);
    // With play_0001.png and play_0002.png present, play_0003.png is answered. The scan is linear,
    // up to kMostNumbers checks.
    if (!std::filesystem::exists(name, error)) return name;
  }
  throw Error("every name of '" + pattern + "' up to " + std::to_string(kMostNumbers) + " is taken");
}

}  // namespace fxhost
