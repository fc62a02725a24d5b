// --frame-range FIRST:LAST: the span of a run it selects, and the texts it
// refuses, with the reason each error gives.
#include <gtest/gtest.h>

#include <string>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/render/FrameRange.h"

namespace fxhost {
namespace {

// FIRST:LAST counts from 1 and includes both ends, while the span counts from 0 and is half-open:
// "251:300" of 300 frames gives 250 to 300. An empty text selects the whole run. Leading zeros are
// read as decimal, so "0010:0020" gives 9 to 20.
struct SpanCase {
  const char* name;
  const char* text;
  uint64_t frameCount;
  uint64_t first;  // the span expected: first index written, one past the last
  uint64_t end;
};

const SpanCase kSpans[] = {
    {"EmptyIsTheWholeRun", "", 300, 0, 300},
    {"FromTheFirstFrame", "1:100", 300, 0, 100},
    {"ToTheLastFrame", "251:300", 300, 250, 300},
    {"OneFrame", "7:7", 300, 6, 7},
    {"TheOnlyFrameOfARunOfOne", "1:1", 1, 0, 1},
    {"LeadingZeros", "0010:0020", 300, 9, 20},
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }

class FrameRangeSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(FrameRangeSpans, SelectTheFramesNumberedFirstToLast) {
  const SpanCase& c = GetParam();
  const FrameSpan span = ParseFrameRange(c.text, c.frameCount);
  EXPECT_EQ(span.first, c.first);
  EXPECT_EQ(span.end, c.end);
}

// Each case's name becomes its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, FrameRangeSpans, ::testing::ValuesIn(kSpans),
                         [](const ::testing::TestParamInfo<SpanCase>& caseInfo) { return caseInfo.param.name; });

struct BadRange {
  const char* name;
  const char* text;
  uint64_t frameCount;
  const char* message;  // a part of the error
};

// Anything but two unsigned decimals joined by one colon, with nothing after them (not even a
// blank), gets "takes FIRST:LAST". FIRST 0 is refused on its own, since frames count from 1. LAST
// beyond the run names the frame count, with "frame" in the singular for 1. With 0 frames, every
// range ends beyond the run.
const BadRange kBadRanges[] = {
    {"NoColon", "100", 300, "takes FIRST:LAST"},
    {"NoLast", "1:", 300, "takes FIRST:LAST"},
    {"NoFirst", ":5", 300, "takes FIRST:LAST"},
    {"Words", "a:b", 300, "takes FIRST:LAST"},
    {"ThreeNumbers", "1:2:3", 300, "takes FIRST:LAST"},
    {"TrailingText", "1:2x", 300, "takes FIRST:LAST"},
    {"TrailingBlank", "1:2 ", 300, "takes FIRST:LAST"},
    {"NegativeFirst", "-1:5", 300, "takes FIRST:LAST"},
    {"NegativeLast", "1:-5", 300, "takes FIRST:LAST"},
    {"Fraction", "1.5:3", 300, "takes FIRST:LAST"},
    {"FirstIsZero", "0:5", 300, "starts below 1"},
    {"LastBeforeFirst", "5:4", 300, "LAST >= FIRST"},
    {"BeyondTheRun", "1:301", 300, "ends beyond the 300 frames this render has"},
    {"BeyondARunOfOne", "1:2", 1, "ends beyond the 1 frame this render has"},
    {"AnyRangeOfAnEmptyRun", "1:1", 0, "ends beyond the 0 frames"},
};

void PrintTo(const BadRange& c, std::ostream* out) { *out << c.name; }

class FrameRangeErrors : public ::testing::TestWithParam<BadRange> {};

TEST_P(FrameRangeErrors, AreRefusedWithTheReason) {
  const BadRange& bad = GetParam();
  try {
    const FrameSpan span = ParseFrameRange(bad.text, bad.frameCount);
    FAIL() << "accepted '" << bad.text << "' as " << span.first << " to " << span.end;
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    // Besides the reason, every error must quote the text it refused.
    EXPECT_NE(std::string(error.what()).find(bad.text), std::string::npos) << "names the text: " << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameRangeErrors, ::testing::ValuesIn(kBadRanges),
                         [](const ::testing::TestParamInfo<BadRange>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace fxhost
