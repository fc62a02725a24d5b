// Fitting the picture into the window's area: aspect kept, centred, never
// larger than the area.
#include <gtest/gtest.h>

#include "tools/fxhost/base/PictureFit.h"

namespace fxhost {
namespace {

struct FitCase {
  const char* name;
  uint32_t pictureWidth;
  uint32_t pictureHeight;
  // Rects are x, y, width, height. In the wide case the height limits the fit: 360*16/9 = 640
  // wide, x = 460 + (820-640)/2 = 550. In the tall case: 500 wide, 250 high, y = (540-250)/2 =
  // 145.
  PixelRect area;
  PixelRect expected;
};

// With 3:2 into 100x100 the height is 66.67 and comes out as 67, with y at 16. For 16384x1 the
// height is 1 and y is (16384-1)/2 = 8191. A zero side in the area or the picture gives an empty
// rect at the area's corner.
const FitCase kCases[] = {
    {"SameAspectFillsTheArea", 1280, 720, {0, 0, 640, 360}, {0, 0, 640, 360}},
    {"WideAreaBordersLeftAndRight", 1280, 720, {460, 0, 820, 360}, {550, 0, 640, 360}},
    {"TallAreaBordersAboveAndBelow", 96, 48, {460, 0, 500, 540}, {460, 145, 500, 250}},
    {"PictureSmallerThanTheAreaIsEnlarged", 16, 9, {0, 0, 1600, 1000}, {0, 50, 1600, 900}},
    {"OddRemainderRoundsToTheNearestPixel", 3, 2, {0, 0, 100, 100}, {0, 16, 100, 67}},
    {"EmptyAreaGivesNothing", 1280, 720, {10, 20, 0, 360}, {10, 20, 0, 0}},
    {"EmptyPictureGivesNothing", 0, 720, {10, 20, 640, 360}, {10, 20, 0, 0}},
    {"HugeSidesDoNotOverflow", 16384, 1, {0, 0, 16384, 16384}, {0, 8191, 16384, 1}},
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class PictureFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFit, KeepsTheAspectInsideTheArea) {
  const FitCase& c = GetParam();
  const PixelRect fitted = FitPicture(c.pictureWidth, c.pictureHeight, c.area);
  EXPECT_EQ(fitted.x, c.expected.x);
  EXPECT_EQ(fitted.y, c.expected.y);
  EXPECT_EQ(fitted.width, c.expected.width);
  EXPECT_EQ(fitted.height, c.expected.height);
  // Every case must also end inside the area, whatever its exact numbers.
  EXPECT_LE(fitted.x + fitted.width, c.area.x + c.area.width);
  EXPECT_LE(fitted.y + fitted.height, c.area.y + c.area.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace fxhost
