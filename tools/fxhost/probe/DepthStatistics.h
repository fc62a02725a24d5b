// What the raw values of a depth picture are: which pixels hold depth by the
// valid rule render uses too (input/ValidDepth), how many do not, and the range and percentiles of those that
// do, in the picture's raw units. Colour pictures count by their luma
// (BT.601, as the depth mapping reads them); alpha is not depth.
#pragma once

#include <cstdint>
#include <string>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/ValidDepth.h"

namespace fxhost {

struct DepthStatistics {
  uint64_t pixels = 0;
  uint64_t noDepth = 0;  // pixels outside the valid rule
  // Over the pixels that hold depth; meaningful only when some do.
  double minimum = 0.0;
  double maximum = 0.0;
  double percentile1 = 0.0;
  double percentile50 = 0.0;
  double percentile99 = 0.0;
  bool HasDepth() const { return noDepth < pixels; }
};

// Percentile p of n sorted values is the value at position floor(p * (n - 1)).
DepthStatistics MeasureDepth(const Image& picture, const ValidDepth& rule);

// A raw value for people: integers as integers, others with up to 6
// significant digits ("4000", "2.5", "1e+10").
std::string FormatRawValue(double value);

}  // namespace fxhost
