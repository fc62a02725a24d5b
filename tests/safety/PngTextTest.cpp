// PNG text chunks decoded from their bytes: values whole, compressed ones
// inflated within a bound, malformed ones refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tools/fxhost/base/PngText.h"

namespace fxhost {
namespace {

// Compresses text with zlib for use as compressed chunk data. The string is sized to
// compressBound's worst case first, then shrunk to the size compress writes back.
std::string Deflate(const std::string& text) {
  std::string compressed(compressBound(static_cast<uLong>(text.size())), '\0');
  uLongf size = static_cast<uLongf>(compressed.size());
  compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  compressed.resize(size);
  return compressed;
}

// Builds a string of an exact length so that embedded NUL separators are kept.
std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

// type is the four-letter chunk type and data holds the chunk's bytes. key and value are checked
// only when decoded is true.
struct TextChunkCase {
  const char* name;
  std::string type;
  std::string data;
  bool decoded;
  std::string key;
  std::string value;
};

void PrintTo(const TextChunkCase& c, std::ostream* out) { *out << c.name; }

// tEXt is a keyword, a NUL, then Latin-1 text, which comes out as UTF-8. zTXt adds a method byte
// that must be zero, followed by deflated data. iTXt holds a compression flag and method, then a
// language tag and a translated keyword each ended by a NUL, then the text. An empty keyword, a
// missing separator, an unknown method, damaged or truncated data, missing iTXt fields or any
// other chunk type make decoding fail. NUL bytes inside a value are kept.
const TextChunkCase kCases[] = {
    {"PlainText", "tEXt", Bytes("Module\0Quorvalentix", 19), true, "Module", "Quorvalentix"},
    {"TextLatin1MadeUtf8", "tEXt", Bytes("Comment\0caf\xE9", 12), true, "Comment", "caf\xC3\xA9"},
    {"TextKeepsNul", "tEXt", Bytes("Input\0a\0b", 9), true, "Input", Bytes("a\0b", 3)},
    {"TextEmptyValue", "tEXt", Bytes("Input\0", 6), true, "Input", ""},
    {"TextWithoutKeyword", "tEXt", Bytes("\0value", 6), false, "", ""},
    {"TextWithoutSeparator", "tEXt", "Module", false, "", ""},
    {"CompressedText", "zTXt", Bytes("Input\0\0", 7) + Deflate("x\ny"), true, "Input", "x\ny"},
    {"CompressedUnknownMethod", "zTXt", Bytes("Input\0\x01", 7) + Deflate("x"), false, "", ""},
    {"CompressedDamaged", "zTXt", Bytes("Input\0\0garbage", 14), false, "", ""},
    {"CompressedTruncated", "zTXt", Bytes("Input\0\0", 7) + Deflate("a long enough text").substr(0, 6), false, "", ""},
    {"InternationalPlain", "iTXt", Bytes("Input\0\0\0en\0Eingabe\0before\0after\xE2\x80\x94", 34), true, "Input",
     Bytes("before\0after\xE2\x80\x94", 15)},
    {"InternationalCompressed", "iTXt", Bytes("Input\0\x01\0\0\0", 10) + Deflate("\x1B[2J"), true, "Input",
     "\x1B[2J"},
    {"InternationalBadMethod", "iTXt", Bytes("Input\0\x01\x05\0\0", 10) + Deflate("x"), false, "", ""},
    {"InternationalMissingFields", "iTXt", Bytes("Input\0\0\0en", 10), false, "", ""},
    {"OtherChunk", "tIME", Bytes("Input\0x", 7), false, "", ""},
};

class PngTextChunk : public ::testing::TestWithParam<TextChunkCase> {};

TEST_P(PngTextChunk, DecodesWholeOrRefuses) {
  const TextChunkCase& c = GetParam();
  MetadataEntry entry;
  ASSERT_EQ(DecodePngTextChunk(c.type, c.data, &entry), c.decoded);
  if (!c.decoded) return;
  EXPECT_EQ(entry.key, c.key);
  EXPECT_EQ(entry.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngTextChunk, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TextChunkCase>& c) { return std::string(c.param.name); });

TEST(PngTextChunkBound, AValueInflatingBeyondTheBoundIsCutAndSaysSo) {
  const std::string huge(kLargestPngText * 8, 'a');  // 8 MB of one letter deflates to a few kB
  MetadataEntry entry;
  ASSERT_TRUE(DecodePngTextChunk("zTXt", Bytes("Input\0\0", 7) + Deflate(huge), &entry));
  // Inflation stops at the bound, so the value holds exactly the first kLargestPngText bytes of
  // the text. The note appended after them is what makes the size greater than the bound.
  ASSERT_GT(entry.value.size(), kLargestPngText);
  EXPECT_EQ(entry.value.substr(0, kLargestPngText), huge.substr(0, kLargestPngText));
  EXPECT_NE(entry.value.find("[cut: the text is longer than 1 MB]", kLargestPngText), std::string::npos);
}

}  // namespace
}  // namespace fxhost
