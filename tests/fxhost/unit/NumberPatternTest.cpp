// Number patterns ("f_%04d.png"): which texts are patterns, the names they
// make, the numbers whose files a folder holds, and the natural order of
// numbered names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"

namespace fxhost {
namespace {

struct PatternCase {
  const char* text;
  bool isPattern;
};

const PatternCase kPatterns[] = {
    {"f_%d.png", true},
    {"f_%u.png", true},
    {"f_%04d.png", true},
    {"%d", true},
    {"100%%_%03d.png", true},  // a literal percent beside the number
    {"frames/f_%05u.tif", true},
    {"f.png", false},           // no number
    {"100%%.png", false},       // only a literal percent
    {"f_%d_%d.png", false},     // two numbers
    {"f_%s.png", false},        // a text conversion would read memory that is no text
    {"f_%x.png", false},
    {"f_%ld.png", false},       // a length modifier
    {"f_%-4d.png", false},      // a flag other than width digits
    {"f_%.png", false},
    {"f_%", false},
    {"f_%04", false},
    {"", false},
    // The width is bounded by the longest file name: a wider one would only
    // make a name of that many characters (hundreds of MB for the last two).
    {"f_%0255d.png", true},
    {"f_%256d.png", false},
    {"f_%444444444d.png", false},
    {"f_%99999999999999999999999d.png", false},
};

TEST(NumberPattern, OnlyTextsWithExactlyOneNumberAreSafePatterns) {
  for (const PatternCase& c : kPatterns) EXPECT_EQ(IsNumberPattern(c.text), c.isPattern) << c.text;
}

struct FormatCase {
  const char* pattern;
  uint64_t number;
  std::string name;
};

const FormatCase kFormats[] = {
    {"f_%d.png", 7, "f_7.png"},
    {"f_%04d.png", 7, "f_0007.png"},
    {"f_%04d.png", 123456, "f_123456.png"},  // the width is the least
    {"f_%u.png", 0, "f_0.png"},
    {"100%%_%03d", 5, "100%_005"},
    {"a/b/%02u.exr", 16777216, "a/b/16777216.exr"},
    // A width beyond the pattern's own length still gives every digit.
    {"%080d.png", 42, std::string(78, '0') + "42.png"},
};

TEST(NumberPattern, FormattingPutsTheNumberIn) {
  for (const FormatCase& c : kFormats) EXPECT_EQ(FormatNumberPattern(c.pattern, c.number), c.name) << c.pattern;
}

struct OrderCase {
  const char* before;
  const char* after;
};

const OrderCase kOrders[] = {
    {"frame_2", "frame_10"},
    {"frame_9.png", "frame_10.png"},
    {"frame_07", "frame_8"},        // zeros do not make a number larger
    {"frame_7", "frame_007"},       // equal numbers: fewer leading zeros first
    {"a10b2", "a10b10"},            // every run of digits is a number
    {"f", "f_1"},                   // a prefix first
    {"A_1", "a_1"},                 // other characters by their byte value
    {"x_99999999999999999999", "x_100000000000000000000"},  // longer than any integer
};

TEST(NumberPattern, NaturalOrderComparesRunsOfDigitsAsNumbers) {
  for (const OrderCase& c : kOrders) {
    EXPECT_TRUE(NaturalLess(c.before, c.after)) << c.before << " before " << c.after;
    EXPECT_FALSE(NaturalLess(c.after, c.before)) << c.after << " after " << c.before;
  }
  for (const char* name : {"frame_10", "", "007"}) EXPECT_FALSE(NaturalLess(name, name)) << name;
}

// A folder of its own per test, removed afterwards.
class PatternFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("fxhost-number-pattern-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void Touch(const std::string& name) const { std::ofstream(folder / name) << "x"; }

  std::filesystem::path folder;
};

TEST_F(PatternFolder, FindsTheNumbersWhoseNamesThePatternMakes) {
  for (const char* name : {"f_0010.png", "f_0001.png", "f_0002.png", "f_7.png", "f_00007.png", "f_0003.jpg",
                           "g_0004.png", "f_0005.png.tmp", "notes.txt"})
    Touch(name);
  const std::vector<uint64_t> numbers = FindPatternNumbers((folder / "f_%04d.png").string());
  EXPECT_EQ(numbers, (std::vector<uint64_t>{1, 2, 10}));
}

TEST_F(PatternFolder, ANumberInAFolderNameIsRefused) {
  EXPECT_THROW(FindPatternNumbers((folder / "take_%d" / "f.png").string()), Error);
}

TEST_F(PatternFolder, AMissingFolderHoldsNoNumbers) {
  EXPECT_TRUE(FindPatternNumbers((folder / "missing" / "f_%d.png").string()).empty());
}

}  // namespace
}  // namespace fxhost
