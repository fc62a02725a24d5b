// The 160 x 120 thumbnail as the host receives it from code 42: its size
// alone, then the 76,800 bytes, checked against the picture's known figures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"
#include "tests/support/PlugMainCalls.h"

namespace qvx::test {
namespace {

// The picture is 160 x 120 pixels of four bytes each, so kWidth is both the row length in At's
// offset arithmetic and part of the buffer size.
constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;

// Fields are in logical red, green, blue, alpha order whatever order the bytes have in memory; At
// does the reordering.
struct Pixel {
  uint8_t red, green, blue, alpha;
  bool operator==(const Pixel& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
};
const Pixel kGreen{57, 255, 20, 255};
const Pixel kGrey{80, 80, 80, 255};

class Thumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every byte starts as 0xAB, so a pixel the call never writes keeps that pattern and fails the
    // colour checks.
    bytes.assign(kWidth * kHeight * 4, 0xAB);
    // Width and height start at zero, so the asserts below prove that the call itself filled them
    // in.
    ThumbnailQuery query{0, 0, bytes.data()};
    ASSERT_EQ(CallWith(kGetThumbnail, &query), 0u);
    ASSERT_EQ(query.width, kWidth);
    ASSERT_EQ(query.height, kHeight);
  }
  // In memory a pixel is alpha, blue, green, red.
  Pixel At(uint32_t x, uint32_t y) const {
    // Pixels are packed row by row with no padding: (1, 0) starts at byte 4 and (0, 1) at byte 4 *
    // 160 = 640.
    const uint8_t* p = &bytes[4 * (y * kWidth + x)];
    // Reverses the memory order: bytes FF 80 00 FF, as checked in FirstPixelBytes, give Pixel{255,
    // 0, 128, 255}, which matches row 0 of the gradient.
    return {p[3], p[2], p[1], p[0]};
  }
  // Only means something where column 0 of that row is gradient; a match says the pixel has the
  // row's background colour.
  bool IsGradient(uint32_t x, uint32_t y) const { return At(x, y) == At(0, y); }

  std::vector<uint8_t> bytes;
};

// With no buffer the call must still succeed and report the size, so a host can allocate before
// asking for the bytes.
TEST(ThumbnailSize, NullBufferAsksForTheSizeOnly) {
  ThumbnailQuery query{0, 0, nullptr};
  EXPECT_EQ(CallWith(kGetThumbnail, &query), 0u);
  EXPECT_EQ(query.width, kWidth);
  EXPECT_EQ(query.height, kHeight);
}

TEST_F(Thumbnail, FirstPixelBytes) {
  EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
            (std::array<uint8_t, 4>{0xFF, 0x80, 0x00, 0xFF}));
}

TEST_F(Thumbnail, GradientRowsUseSinglePrecision) {
  const struct {
    uint32_t row;
    uint8_t red, blue;
  } rows[] = {{0, 255, 128}, {15, 229, 115}, {50, 169, 85}, {80, 118, 59}, {119, 52, 26}};
  for (const auto& r : rows) {
    EXPECT_EQ(At(0, r.row), (Pixel{r.red, 0, r.blue, 255})) << "row " << r.row;
    EXPECT_EQ(At(159, r.row), (Pixel{r.red, 0, r.blue, 255})) << "row " << r.row;
  }
}

TEST_F(Thumbnail, GreenRowsSpanX10To150) {
  EXPECT_EQ(At(80, 15), kGreen);
  EXPECT_EQ(At(10, 15), kGreen);
  EXPECT_EQ(At(150, 15), kGreen);
  // Columns 9 and 151 are the first pixels outside the green span on each side.
  EXPECT_TRUE(IsGradient(9, 15));
  EXPECT_TRUE(IsGradient(151, 15));
  for (uint32_t row : {17u, 26u, 40u, 59u, 85u}) EXPECT_EQ(At(80, row), kGreen) << "row " << row;
}

TEST_F(Thumbnail, GreyLinesPassTheirPointsAndWinAtCrossings) {
  const std::vector<std::pair<uint32_t, uint32_t>> left = {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14},
                                                           {12, 15}, {39, 108}, {40, 109}, {40, 110}};
  for (const auto& [x, y] : left) {
    EXPECT_EQ(At(x, y), kGrey) << "(" << x << ", " << y << ")";
    // The mirror is taken as kWidth - x, not 159 - x: (10, 10) mirrors to (150, 10).
    EXPECT_EQ(At(kWidth - x, y), kGrey) << "mirror of (" << x << ", " << y << ")";
  }
  EXPECT_TRUE(IsGradient(40, 111)) << "the line ends at (40, 110)";
  const struct {
    uint32_t row, x;
  } crossings[] = {{15, 12}, {17, 12}, {26, 15}, {40, 19}, {59, 25}, {85, 33}};
  for (const auto& c : crossings) {
    EXPECT_EQ(At(c.x, c.row), kGrey) << "row " << c.row;
    EXPECT_EQ(At(kWidth - c.x, c.row), kGrey) << "row " << c.row;
  }
}

TEST_F(Thumbnail, CountsGreenGreyAndGradientPixels) {
  uint32_t green = 0, grey = 0, other = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const Pixel p = At(x, y);
      if (p == kGreen) {
        ++green;
      } else if (p == kGrey) {
        ++grey;
      } else {
        ++other;
        // Anything neither green nor grey must be background: equal to its row's first pixel, with
        // green 0 and alpha 255.
        EXPECT_TRUE(IsGradient(x, y) && p.green == 0 && p.alpha == 255) << "(" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(green, 834u);
  EXPECT_EQ(grey, 202u);
  // 19,200 pixels minus 834 green and 202 grey leaves 18,164 background pixels.
  EXPECT_EQ(other, kWidth * kHeight - 834u - 202u);
}

}  // namespace
}  // namespace qvx::test
