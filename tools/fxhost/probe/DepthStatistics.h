// What the raw values of a depth picture are: which pixels hold depth by a
// valid rule, how many do not, and the range and percentiles of those that
// do, in the picture's raw units. Colour pictures count by their luma
// (BT.601, as the depth mapping reads them); alpha is not depth.
#pragma once

#include <cstdint>
#include <string>

#include "tools/fxhost/base/Image.h"

namespace fxhost {

// Which raw values are depth. The defaults: integer depth (8 and 16 bit)
// from 1 to the largest sample, so 0 is no depth; float depth finite and
// above 0, so 0, negatives, NaN and infinity are none. Given as MIN:MAX,
// the values from MIN to MAX (both included) are depth and nothing else.
struct ValidRule {
  bool given = false;
  bool isFloat = false;
  double minimum = 1.0;
  double maximum = 65535.0;

  bool Holds(double raw) const;
  // "1 to 65535 (the default for 16-bit integer depth: 0 is no depth)"
  std::string Describe() const;
};

ValidRule DefaultValidRule(const Image& picture);
// "MIN:MAX" in raw units; throws Error for anything else or MAX below MIN.
ValidRule ParseValidRule(const std::string& text, const Image& picture);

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
DepthStatistics MeasureDepth(const Image& picture, const ValidRule& rule);

// A raw value for people: integers as integers, others with up to 6
// significant digits ("4000", "2.5", "1e+10").
std::string FormatRawValue(double value);

}  // namespace fxhost
