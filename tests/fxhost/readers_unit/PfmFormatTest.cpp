/*
 * Tests the PFM reader in two steps. ParsePfmHeader turns the text head into the size, the channel
 * count, the byte order and the offset where pixel data starts. DecodePfmPixels turns a raw body
 * into a float Image. Body writes the test bytes by the inverse storage rule, so decoding must
 * give back exactly the values put in. Every header error must also name the file passed in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/PfmFormat.h"

namespace fxhost {
namespace {

// "Pf" means one channel and "PF" three. A negative scale means little endian and a positive one
// big endian; its magnitude is ignored. dataOffset counts up to and including one whitespace after
// the scale: "Pf\n" 3 + "3 2\n" 4 + "-1.0\n" 5 = 12. With CRLF the count is 4 + 5 + 3 = 12, just
// past the '\r'.
TEST(PfmHeader, ReadsSizeChannelsAndByteOrder) {
  struct Case {
    const char* what;
    std::string head;
    uint32_t width, height, channels;
    bool littleEndian;
    size_t dataOffset;
  };
  const Case cases[] = {
      {"grey little endian", "Pf\n3 2\n-1.0\n", 3, 2, 1, true, 12},
      {"colour big endian", "PF\n3 2\n1.0\n", 3, 2, 3, false, 11},
      {"one line, spaces", "Pf 640 480 -0.5\n", 640, 480, 1, true, 16},
      {"scale magnitude ignored for order", "Pf\n1 1\n2.5\n", 1, 1, 1, false, 11},
      {"carriage returns", "Pf\r\n2 2\r\n-1\r\n", 2, 2, 1, true, 12},
      {"pixel data follows", std::string("Pf\n1 1\n-1\n") + std::string(4, '\0'), 1, 1, 1, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PfmHeader header = ParsePfmHeader(c.head, "x.pfm");
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.channels, c.channels);
    EXPECT_EQ(header.littleEndian, c.littleEndian);
    EXPECT_EQ(header.dataOffset, c.dataOffset);
    // Four bytes per float for each value, computed in 64 bits: 3*2*3*4 = 72 for the colour case.
    EXPECT_EQ(header.DataBytes(), uint64_t{c.width} * c.height * c.channels * 4);
  }
}

// Width 0 and sides above 16384 are refused. A minus sign makes a side no whole number. A scale of
// 0 gives no byte order. A head that stops before the whitespace ending the scale "ends early", so
// the scale is not read as the last token of the text.
TEST(PfmHeader, RefusesMalformedHeaders) {
  struct Case {
    const char* what;
    std::string head;
    const char* message;
  };
  const Case cases[] = {
      {"other magic", "P5\n3 2\n255\n", "does not begin with PF or Pf"},
      {"no separator after magic", "Pfx 3 2 -1\n", "does not begin with PF or Pf"},
      {"zero width", "Pf\n0 2\n-1\n", "width is 0"},
      {"negative height", "Pf\n3 -2\n-1\n", "height '-2' is no whole number"},
      {"beyond the largest side", "Pf\n16385 2\n-1\n", "beyond 16384"},
      {"scale zero", "Pf\n3 2\n0\n", "scale '0'"},
      {"scale text", "Pf\n3 2\nabc\n", "scale 'abc'"},
      {"ends before the scale", "Pf\n3 2\n", "ends early"},
      {"no whitespace after the scale", "Pf\n3 2\n-1", "ends early"},
      {"empty", "", "does not begin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParsePfmHeader(c.head, "x.pfm");
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("x.pfm"), std::string::npos) << error.what();
    }
  }
}

// Stores the values (given top row first) as a PFM body: rows bottom to top,
// each float in the asked byte order.
std::string Body(const std::vector<float>& topFirst, uint32_t width, uint32_t height, uint32_t channels,
                 bool littleEndian) {
  std::string bytes;
  // Floats per stored row: width times channels, interleaved.
  const size_t rowValues = size_t{width} * channels;
  for (uint32_t storedRow = 0; storedRow < height; ++storedRow) {
    // Stored row 0 is the picture's bottom row: with height 2 it takes picture row 1.
    const size_t pictureRow = height - 1 - storedRow;
    for (size_t i = 0; i < rowValues; ++i) {
      uint32_t bits = 0;
      // memcpy takes the float's bit pattern as an integer without breaking aliasing rules.
      std::memcpy(&bits, &topFirst[pictureRow * rowValues + i], 4);
      for (int b = 0; b < 4; ++b) {
        // Little endian writes the lowest byte first (shifts 0, 8, 16, 24); big endian writes the
        // highest first (24, 16, 8, 0).
        const int shift = littleEndian ? 8 * b : 8 * (3 - b);
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
      }
    }
  }
  return bytes;
}

TEST(PfmPixels, ComeOutTopRowFirstInEitherByteOrder) {
  struct Case {
    const char* what;
    uint32_t channels;
    bool littleEndian;
  };
  const Case cases[] = {{"grey, little endian", 1, true},
                        {"grey, big endian", 1, false},
                        {"colour, little endian", 3, true},
                        {"colour, big endian", 3, false}};
  const uint32_t width = 3;
  const uint32_t height = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> topFirst;
    // 1.5 plus i times 1000.25 gives distinct values that floats hold exactly, whose bytes differ,
    // so a swapped row or a wrong byte order shows as a mismatch.
    for (uint32_t i = 0; i < width * height * c.channels; ++i) topFirst.push_back(1.5f + static_cast<float>(i) * 1000.25f);
    topFirst[0] = 1e10f;  // a renderer's empty sky keeps its value
    PfmHeader header;
    header.width = width;
    header.height = height;
    header.channels = c.channels;
    header.littleEndian = c.littleEndian;
    const std::string body = Body(topFirst, width, height, c.channels, c.littleEndian);
    // DecodePfmPixels gets only a pointer, so the body's size is checked against the header here
    // before it reads.
    ASSERT_EQ(body.size(), header.DataBytes());
    const Image picture = DecodePfmPixels(header, body.data());
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.channels, c.channels);
    ASSERT_TRUE(picture.IsFloat());
    // Exact float equality holds because decoding only reorders bytes and rows and never changes a
    // value.
    EXPECT_EQ(picture.floats, topFirst);
  }
}

}  // namespace
}  // namespace fxhost
