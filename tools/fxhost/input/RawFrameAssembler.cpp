/*
 * Turns raw little-endian bytes, arriving in pieces of any size, into one picture's samples,
 * converting each whole sample as soon as its bytes are in and holding the bytes of a split sample
 * in partial until a later Append completes it. Append checks the byte count against frameBytes,
 * reserves room through Grow and GrowTo, then converts. Finish needs every byte, interleaves
 * planar floats, hands the vectors to the Image and resets all state, so one assembler serves
 * frame after frame.
 */
#include "tools/fxhost/input/RawFrameAssembler.h"

#include <algorithm>
#include <cstring>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// Vectors grow by half again as data arrives (never beyond the frame), so a
// frame costs at most its own size plus the last step while it grows.
template <typename T>
void GrowTo(std::vector<T>* values, size_t needed, size_t whole) {
  // Nothing to do while the reserved room already holds the samples needed.
  if (needed <= values->capacity()) return;
  // The step is half the capacity but at least 65536 elements: from empty the first step is 65536,
  // and at capacity 200000 it is 100000.
  const size_t step = std::max<size_t>(values->capacity() / 2, size_t{1} << 16);
  // Capped at the frame's whole sample count, so with whole 1000 and needed 10 this reserves 1000,
  // not 65536.
  values->reserve(std::min(whole, std::max(needed, values->capacity() + step)));
}

}  // namespace

// The byte count is multiplied in size_t so that it does not wrap at 32 bits: a 1280x720 frame of
// three float channels is 1280·720·3·4 = 11059200 bytes.
RawFrameAssembler::RawFrameAssembler(const RawLayout& rawLayout, uint32_t frameWidth, uint32_t frameHeight)
    : layout(rawLayout),
      width(frameWidth),
      height(frameHeight),
      frameBytes(static_cast<size_t>(frameWidth) * frameHeight * rawLayout.channels * (rawLayout.bitDepth / 8)),
      sampleBytes(rawLayout.bitDepth / 8) {}

void RawFrameAssembler::Grow(size_t samplesNeeded) {
  // The frame's sample count bounds either vector's growth.
  const size_t whole = frameBytes / sampleBytes;
  if (layout.bitDepth == 32) {
    GrowTo(&floats, samplesNeeded, whole);
  } else {
    GrowTo(&samples, samplesNeeded, whole);
  }
}

void RawFrameAssembler::Append(const uint8_t* data, size_t size) {
  // Written as frameBytes - received, which cannot wrap because received never exceeds frameBytes;
  // a throw here leaves the state unchanged.
  if (size > frameBytes - received) throw Error("more bytes arrived than one frame holds");
  received += size;
  // Integer division leaves out a trailing split sample, which is only reserved for once its last
  // byte arrives.
  Grow((received) / sampleBytes);
  auto take = [&](const uint8_t* sample) {
    if (layout.bitDepth == 32) {
      // Built by shifts, the value does not depend on the host's byte order, and memcpy turns the
      // bits into a float without an aliasing cast.
      uint32_t bits = static_cast<uint32_t>(sample[0]) | static_cast<uint32_t>(sample[1]) << 8 |
                      static_cast<uint32_t>(sample[2]) << 16 | static_cast<uint32_t>(sample[3]) << 24;
      float value = 0.0f;
      std::memcpy(&value, &bits, 4);
      floats.push_back(value);
    } else if (layout.bitDepth == 16) {
      // Low byte first: the bytes 0x34, 0x12 give 0x1234.
      samples.push_back(static_cast<uint16_t>(sample[0] | (sample[1] << 8)));
    } else {
      samples.push_back(sample[0]);
    }
  };
  size_t offset = 0;
  // A sample left split by the previous call is completed first, from the front of this data.
  if (partialBytes != 0) {
    const size_t needed = std::min(sampleBytes - partialBytes, size);
    std::memcpy(partial + partialBytes, data, needed);
    partialBytes += needed;
    offset = needed;
    // Still not whole: a 32-bit sample fed one byte at a time returns here three times before it
    // is taken.
    if (partialBytes < sampleBytes) return;
    take(partial);
    partialBytes = 0;
  }
  for (; offset + sampleBytes <= size; offset += sampleBytes) take(data + offset);
  // With sampleBytes 4 and 10 bytes after offset 0, two samples are taken and the last 2 bytes are
  // kept.
  partialBytes = size - offset;
  std::memcpy(partial, data + offset, partialBytes);
}

Image RawFrameAssembler::Finish() {
  if (!Complete()) throw Error("a frame was taken before all its bytes arrived");
  Image picture;
  picture.width = width;
  picture.height = height;
  picture.channels = layout.channels;
  picture.bitDepth = layout.bitDepth == 32 ? 16 : layout.bitDepth;
  if (layout.bitDepth == 32) {
    if (layout.planarFloat) {
      // Planes G, B, R to interleaved R, G, B.
      const size_t pixels = static_cast<size_t>(width) * height;
      // Output channel to input plane: R is read from plane 2, G from plane 0 and B from plane 1.
      static const size_t kPlaneOf[3] = {2, 0, 1};
      std::vector<float> interleaved(pixels * 3);
      for (size_t c = 0; c < 3; ++c) {
        const float* plane = floats.data() + kPlaneOf[c] * pixels;
        for (size_t pixel = 0; pixel < pixels; ++pixel) interleaved[pixel * 3 + c] = plane[pixel];
      }
      floats = std::move(interleaved);
    }
    picture.SetFloats(std::move(floats));
  } else {
    picture.samples = std::move(samples);
  }
  // Reassigning the moved-from vectors leaves them with no capacity, so the next frame's memory
  // again follows its bytes.
  floats = {};
  samples = {};
  received = 0;
  partialBytes = 0;
  return picture;
}

}  // namespace fxhost
