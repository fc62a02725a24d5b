// Which raw values are depth at all. Sensors write 0 where they measured
// nothing, renderers write about 1e10, the largest float or infinity for
// empty sky: such values are "no depth", never the nearest or farthest
// point, so they stay out of the measured range and are drawn as holes.
//
//   integer depth (8 and 16 bit alike): 1..max, so 0 is no depth;
//   float depth: finite, above 0 and below 1e9;
//   --valid MIN:MAX: MIN to MAX inclusive, in raw units (float depth must
//   also be finite), e.g. --valid 0:65535 makes 0 a depth.
#pragma once

#include <string>

namespace fxhost {

struct Image;

// Renderers' empty background lies above this; no real depth does.
constexpr double kLargestFloatDepth = 1e9;

struct ValidDepth {
  double minimum = 1.0;
  double maximum = 65535.0;
  bool minimumIncluded = true;  // false: the value must lie above the minimum
  bool maximumIncluded = true;  // false: the value must lie below the maximum
  bool given = false;           // from --valid rather than the default

  // True for a raw value that holds depth. NaN never does, nor do
  // infinities (no finite rule includes them).
  bool Holds(double raw) const {
    if (!(raw == raw)) return false;
    const bool aboveMinimum = minimumIncluded ? raw >= minimum : raw > minimum;
    const bool belowMaximum = maximumIncluded ? raw <= maximum : raw < maximum;
    return aboveMinimum && belowMaximum;
  }
};

// The default rule for a picture's kind of samples.
ValidDepth DefaultValidDepth(const Image& picture);

// "MIN:MAX" as --valid takes it; empty text gives the picture's default.
// Throws Error for malformed text or MIN above MAX.
ValidDepth ResolveValidDepth(const std::string& text, const Image& picture);

// Every value a picture can hold, for depth fxhost made itself.
ValidDepth EveryValue();

// "1 to 65535 (0 is no depth)", "above 0 and below 1e+09, finite", "0 to 255 (given)".
std::string DescribeValidDepth(const ValidDepth& valid);

}  // namespace fxhost
