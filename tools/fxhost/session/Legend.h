// --legend: a colour bar under the picture, with the depth its colours stand
// for written below it: raw values as the depth mapping turned them into
// colours (--range, --mapping, --invert; the whole raw scale when nothing was
// mapped), times --scale, with --unit. The labels sit at evenly spaced
// places on the bar and name the depth found there, so on an equalized or
// inverse-depth bar they are unevenly spaced values (LegendLabels.h).
//
// The bar is not drawn by fxhost: a depth ramp from 0 (left) to 1 (right) is
// put into the module's input texture below the picture, so the module
// renders it in the same frame, with the same settings and clock (cycling,
// sweep, pulse and edges included). Between the picture and the ramp sits
// one copy of the picture's last row, so the picture's own pixels (its edge
// step reads one row further) come out exactly as without the legend; the
// ramp's first row, next to that copy, is rendered but not shown.
//
// Texture (rows top first):  picture | copy of its last row | guard row | bar rows
// Output:                    picture | bar rows | label strip (drawn by fxhost)
// FrameLayout puts the output together.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/DepthMapping.h"

namespace fxhost {

class Legend {
 public:
  Legend(uint32_t pictureWidth, uint32_t pictureHeight, const DepthMapping& mapping);

  // The texture the module renders: the picture (of the size given above),
  // then the ramp. Valid until the next call.
  const Image& ComposeInput(const Image& picture);

  uint32_t Width() const { return width; }
  uint32_t TextureHeight() const { return pictureHeight + 2 + barHeight; }
  // The rendered rows that show the bar: from BarRow, BarHeight of them.
  uint32_t BarRow() const { return pictureHeight + 2; }
  uint32_t BarHeight() const { return barHeight; }
  // The label strip under the bar: Width x LabelHeight RGBA pixels.
  uint32_t LabelHeight() const { return labelHeight; }
  const std::vector<uint8_t>& Labels() const { return labels; }

  // The depth, in the user's unit (raw x scale), that a position along the
  // bar stands for (0 its left end, 1 its right end).
  double DepthAt(double position) const;

 private:
  void DrawLabels();
  void FillRamp();

  uint32_t width;
  uint32_t pictureHeight;
  uint32_t barHeight;
  uint32_t labelHeight;
  DepthMapping mapping;
  Image texture;
  std::vector<uint8_t> labels;  // the label strip, RGBA
};

}  // namespace fxhost
