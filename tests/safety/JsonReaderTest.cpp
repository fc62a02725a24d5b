// The JSON reader behind ffprobe's answers, and the container tags taken
// from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/JsonReader.h"
#include "tools/fxhost/info/FileMetadata.h"

namespace fxhost {
namespace {

// One JSON text and the exact bytes ParseJson must decode it to. The expected value is a
// std::string so that embedded NUL bytes survive.
struct StringCase {
  const char* name;
  std::string json;
  std::string decoded;
};

// Lets gtest name a failing case by its name instead of printing the struct's raw bytes.
void PrintTo(const StringCase& c, std::ostream* out) { *out << c.name; }

const StringCase kStrings[] = {
    {"Plain", R"("Turbo")", "Turbo"},
    {"SimpleEscapes", R"("a\"b\\c\/d\be\ff\ng\rh\ti")", "a\"b\\c/d\be\ff\ng\rh\ti"},
    {"NulKeepsTheRest", R"("before\u0000after")", std::string("before\0after", 12)},
    {"Escape", R"("\u001b]0;t\u0007")", "\x1B]0;t\x07"},
    {"TwoByteUtf8", R"("caf\u00e9")", "caf\xC3\xA9"},
    {"ThreeByteUtf8", R"("\u2014")", "\xE2\x80\x94"},
    {"SurrogatePair", R"("\ud83c\udfa8")", "\xF0\x9F\x8E\xA8"},
    {"LoneHighSurrogate", R"("\ud83cx")", "\xEF\xBF\xBDx"},
    {"LoneLowSurrogate", R"("\udfa8")", "\xEF\xBF\xBD"},
    {"HighSurrogateThenOtherEscape", R"("\ud83c\u0041")", "\xEF\xBF\xBD" "A"},
    {"RawUtf8Kept", "\"\xE2\x80\x94\"", "\xE2\x80\x94"},
    {"Empty", R"("")", ""},
};

class JsonStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStrings, DecodeWhole) {
  const JsonValue value = ParseJson(GetParam().json);
  ASSERT_EQ(value.kind, JsonValue::Kind::kString);
  EXPECT_EQ(value.text, GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonStrings, ::testing::ValuesIn(kStrings),
                         [](const ::testing::TestParamInfo<StringCase>& c) { return std::string(c.param.name); });

TEST(JsonReader, ReadsNestedValuesKeepingMemberOrder) {
  // Numbers keep their source text ("1", "-2.5e3") instead of being converted. Members stay in
  // written order, not sorted, so "z" comes before "a".
  const JsonValue value = ParseJson(R"( {"z": 1, "a": [true, false, null, -2.5e3], "m": {"k": "v"}} )");
  ASSERT_EQ(value.kind, JsonValue::Kind::kObject);
  ASSERT_EQ(value.members.size(), 3u);
  EXPECT_EQ(value.members[0].first, "z");
  EXPECT_EQ(value.members[0].second.text, "1");
  EXPECT_EQ(value.members[1].first, "a");
  const JsonValue& array = value.members[1].second;
  ASSERT_EQ(array.items.size(), 4u);
  EXPECT_TRUE(array.items[0].boolean);
  EXPECT_FALSE(array.items[1].boolean);
  EXPECT_EQ(array.items[2].kind, JsonValue::Kind::kNull);
  EXPECT_EQ(array.items[3].text, "-2.5e3");
  ASSERT_NE(value.Member("m"), nullptr);
  ASSERT_NE(value.Member("m")->Member("k"), nullptr);
  EXPECT_EQ(value.Member("m")->Member("k")->text, "v");
  EXPECT_EQ(value.Member("absent"), nullptr);
}

TEST(JsonReader, RefusesMalformedText) {
  // Each text breaks one rule: a missing colon, a trailing comma, a missing array comma, an
  // unterminated string, an unknown or short escape, a partial literal, digits followed by junk,
  // no digits after "-" or ".", trailing text, or an unquoted key. The last entry nests 65 arrays.
  const std::vector<std::string> malformed = {
      "",        "{",          "{\"a\" 1}", "{\"a\":1,}", "[1 2]",      "\"open", "\"\\x41\"", "\"\\u12\"",
      "tru",     "01x",        "-",         "1.",         "{} extra",   "{a:1}",  "[",        "\"\\",
      std::string(65, '[') + std::string(65, ']'),
  };
  for (const std::string& text : malformed) EXPECT_THROW(ParseJson(text), Error) << text;
  // Exactly 64 levels of nesting still parse, so the depth limit lies between 64 and 65.
  EXPECT_NO_THROW(ParseJson(std::string(64, '[') + std::string(64, ']')));
}

TEST(ProbeTags, ValuesAreWholeAndInOrder) {
  // Values arrive exactly as stored. A newline followed by text shaped like another "TAG:" line, a
  // NUL and an escape byte all stay inside one value. The tags therefore number exactly three, in
  // file order.
  const std::string answer = R"({
    "programs": [],
    "format": {
        "tags": {
            "Module": "x\nTAG:Module=Evil",
            "Parameter Blend": "0.5",
            "comment": "a\u0000b\u001b[2J"
        }
    }
})";
  const Metadata tags = ParseProbeTags(answer);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].key, "Module");
  EXPECT_EQ(tags[0].value, "x\nTAG:Module=Evil");
  EXPECT_EQ(tags[1].key, "Parameter Blend");
  EXPECT_EQ(tags[1].value, "0.5");
  EXPECT_EQ(tags[2].value, std::string("a\0b\x1B[2J", 7));
}

TEST(ProbeTags, AFileWithoutTagsHasNone) {
  EXPECT_TRUE(ParseProbeTags(R"({"programs": [], "format": {}})").empty());
  EXPECT_TRUE(ParseProbeTags(R"({})").empty());
  // A missing "format" or "tags" gives an empty list. Text that is not JSON at all, such as the
  // key=value form, throws instead.
  EXPECT_THROW(ParseProbeTags("TAG:Module=x"), Error);
}

}  // namespace
}  // namespace fxhost
