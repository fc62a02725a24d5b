// Building pictures from ffmpeg's raw bytes as they arrive, in pieces of
// any size, with memory that follows what has arrived.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/RawFrameAssembler.h"

namespace fxhost {
namespace {

// Shifts the bit pattern out lowest byte first, so the bytes are little-endian, as grayf32le and
// gbrpf32le expect, whatever the host's byte order.
std::vector<uint8_t> LittleEndianFloats(const std::vector<float>& values) {
  std::vector<uint8_t> bytes;
  for (float value : values) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }
  return bytes;
}

// Feeds the bytes in pieces of the given size (the last one shorter).
Image Assemble(RawFrameAssembler* assembler, const std::vector<uint8_t>& bytes, size_t piece) {
  // Complete must be false before every piece and true after the last one, so a frame is reported
  // only once all FrameBytes have arrived.
  for (size_t offset = 0; offset < bytes.size(); offset += piece) {
    EXPECT_FALSE(assembler->Complete());
    assembler->Append(bytes.data() + offset, std::min(piece, bytes.size() - offset));
  }
  EXPECT_TRUE(assembler->Complete());
  return assembler->Finish();
}

// Pieces of 1, 3 and 5 bytes split samples across calls. With pieces of 3, the 16-bit case's first
// piece 01 00 34 completes sample 1 and leaves half of 0x1234 waiting.
TEST(RawFrameAssembler, SamplesComeOutWhateverPiecesTheBytesArriveIn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    RawLayout layout;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> samples;  // integer pictures
    std::vector<float> floats;      // float pictures, interleaved
  };
  const Case cases[] = {
      {"8-bit grey", {"gray", 1, 8, false}, 3, 1, {0, 7, 255}, {0, 7, 255}, {}},
      {"16-bit grey, little-endian", {"gray16le", 1, 16, false}, 2, 2, {0x01, 0x00, 0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80},
       {1, 0x1234, 0xFFFF, 0x8000}, {}},
      {"8-bit RGB", {"rgb24", 3, 8, false}, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {}},
      {"float grey", {"grayf32le", 1, 32, false}, 3, 1, LittleEndianFloats({1.5f, -2.0f, 1e10f}), {}, {1.5f, -2.0f, 1e10f}},
      // Planes G, B, R of two pixels become R, G, B per pixel.
      {"planar float RGB", {"gbrpf32le", 3, 32, true}, 2, 1, LittleEndianFloats({10, 11, 20, 21, 30, 31}), {},
       {30, 10, 20, 31, 11, 21}},
      {"float with NaN", {"grayf32le", 1, 32, false}, 1, 1, LittleEndianFloats({nan}), {}, {nan}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, c.bytes.size()}) {
      RawFrameAssembler assembler(c.layout, c.width, c.height);
      // FrameBytes is width * height * channels * bytes per sample: 2x2 gray16le gives 8, and 2x1
      // gbrpf32le gives 2 * 3 * 4 = 24.
      ASSERT_EQ(assembler.FrameBytes(), c.bytes.size()) << c.name;
      const Image picture = Assemble(&assembler, c.bytes, piece);
      EXPECT_EQ(picture.width, c.width) << c.name;
      EXPECT_EQ(picture.height, c.height) << c.name;
      EXPECT_EQ(picture.channels, c.layout.channels) << c.name;
      if (c.floats.empty()) {
        EXPECT_FALSE(picture.IsFloat()) << c.name;
        EXPECT_EQ(picture.bitDepth, c.layout.bitDepth) << c.name;
        EXPECT_EQ(picture.samples, c.samples) << c.name << ", pieces of " << piece;
        continue;
      }
      ASSERT_TRUE(picture.IsFloat()) << c.name;
      ASSERT_EQ(picture.floats.size(), c.floats.size()) << c.name;
      // A float picture also carries one 16-bit sample per float.
      ASSERT_EQ(picture.samples.size(), c.floats.size()) << c.name << ": float pictures keep 16-bit samples too";
      for (size_t i = 0; i < c.floats.size(); ++i) {
        // NaN never equals itself, so it is checked with isnan instead of EXPECT_EQ.
        if (std::isnan(c.floats[i])) {
          EXPECT_TRUE(std::isnan(picture.floats[i])) << c.name;
        } else {
          EXPECT_EQ(picture.floats[i], c.floats[i]) << c.name << " sample " << i << ", pieces of " << piece;
        }
      }
    }
  }
}

// After Finish, Received is back to 0, so the same assembler takes the next frame's bytes.
TEST(RawFrameAssembler, FramesFollowOneAnother) {
  RawFrameAssembler assembler({"gray", 1, 8, false}, 2, 1);
  const std::vector<uint8_t> first = {1, 2};
  const std::vector<uint8_t> second = {3, 4};
  EXPECT_EQ(Assemble(&assembler, first, 1).samples, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(assembler.Received(), 0u);
  EXPECT_EQ(Assemble(&assembler, second, 2).samples, (std::vector<uint16_t>{3, 4}));
}

// A huge declared picture costs only what has arrived: the samples'
// memory stays within a step of the bytes given so far.
TEST(RawFrameAssembler, MemoryFollowsTheBytesThatArrive) {
  // The declared frame is 16384 * 16384 * 2 = 536870912 bytes, but only four rows, 131072 bytes,
  // arrive.
  RawFrameAssembler assembler({"gray16le", 1, 16, false}, 16384, 16384);
  EXPECT_EQ(assembler.FrameBytes(), size_t{16384} * 16384 * 2);
  const std::vector<uint8_t> row(16384 * 2, 0x11);
  for (int i = 0; i < 4; ++i) assembler.Append(row.data(), row.size());
  EXPECT_EQ(assembler.Received(), row.size() * 4);
  EXPECT_FALSE(assembler.Complete());
  EXPECT_GE(assembler.ReservedBytes(), assembler.Received());
  // Reserved memory must cover the 131072 bytes received yet stay under 1 MiB.
  EXPECT_LT(assembler.ReservedBytes(), size_t{1} << 20) << "the whole frame would take 512 MB";
  // Finish on a frame that has not fully arrived throws.
  EXPECT_THROW(assembler.Finish(), Error);
}

TEST(RawFrameAssembler, RefusesMoreBytesThanTheFrameHolds) {
  RawFrameAssembler assembler({"gray", 1, 8, false}, 2, 1);
  const uint8_t bytes[3] = {1, 2, 3};
  // A single Append of 3 bytes into a 2-byte frame throws.
  EXPECT_THROW(assembler.Append(bytes, 3), Error);
}

}  // namespace
}  // namespace fxhost
