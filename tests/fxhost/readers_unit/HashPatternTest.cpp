#include <gtest/gtest.h>

#include <string>

#include "tools/fxhost/base/NumberPattern.h"

namespace fxhost {
namespace {

TEST(HashPattern, RunOfHashesBecomesAPaddedNumber) {
  struct Case {
    std::string given;
    std::string expected;  // empty: not a hash pattern
    uint64_t number;
    std::string formatted;
  };
  const Case cases[] = {
      {"depth_####.exr", "depth_%04d.exr", 7, "depth_0007.exr"},
      {"renders/depth.#.exr", "renders/depth.%d.exr", 12, "renders/depth.12.exr"},
      {"##########.png", "", 0, ""},  // ten digits: beyond what a number pattern holds
      {"f_#########.png", "f_%09d.png", 5, "f_000000005.png"},
      {"in/50%_##.pfm", "in/50%%_%02d.pfm", 3, "in/50%_03.pfm"},
      {"shot#/depth_####.exr", "shot#/depth_%04d.exr", 1, "shot#/depth_0001.exr"},
      {"a#_##.png", "", 0, ""},           // two runs: which is the number?
      {"depth.exr", "", 0, ""},           // no run
      {"50%/depth_##.exr", "", 0, ""},    // a '%' in a folder name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string converted = HashPatternToPrintf(c.given);
    EXPECT_EQ(converted, c.expected);
    if (!converted.empty()) {
      EXPECT_TRUE(IsNumberPattern(converted));
      EXPECT_EQ(FormatNumberPattern(converted, c.number), c.formatted);
    }
  }
}

}  // namespace
}  // namespace fxhost
