// Builds one picture from the raw bytes ffmpeg writes for it, as they come.
// Memory follows the bytes that have arrived, not the size the file
// declares: a header that promises a huge picture and then holds nothing
// costs nothing. Samples are converted as they arrive (8-bit and 16-bit
// little-endian integers, 32-bit little-endian floats); planar float RGB
// (ffmpeg's gbrpf32le: all G, then all B, then all R) is interleaved to
// R, G, B once its last plane is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"

namespace fxhost {

struct RawLayout {
  std::string pixelFormat = "gray";  // asked of ffmpeg: gray, gray16le, grayf32le, gbrpf32le, rgb24, ...
  uint32_t channels = 1;
  uint32_t bitDepth = 8;     // 8, 16, or 32 for float
  bool planarFloat = false;  // gbrpf32le: three planes, G, B, R
};

class RawFrameAssembler {
 public:
  RawFrameAssembler(const RawLayout& layout, uint32_t width, uint32_t height);

  // The bytes one frame takes.
  size_t FrameBytes() const { return frameBytes; }
  size_t Received() const { return received; }
  bool Complete() const { return received == frameBytes; }
  // The memory the samples hold so far.
  size_t ReservedBytes() const { return samples.capacity() * sizeof(uint16_t) + floats.capacity() * sizeof(float); }
  // Adds the next bytes (at most what the frame still lacks; a sample may be
  // split between two calls).
  void Append(const uint8_t* data, size_t size);
  // The picture; only once Complete(). Starts the next frame empty.
  Image Finish();

 private:
  void Grow(size_t samplesNeeded);

  RawLayout layout;
  uint32_t width;
  uint32_t height;
  size_t frameBytes;
  size_t sampleBytes;
  size_t received = 0;
  uint8_t partial[4] = {};  // the bytes of a sample split between two Appends
  size_t partialBytes = 0;
  std::vector<uint16_t> samples;
  std::vector<float> floats;
};

}  // namespace fxhost
