// Depth as users have it: raw 16-bit depth maps are mostly millimetres, float
// depth mostly metres, and both look black unless stretched. The mapping
// turns raw values into 0..1 depth before the module sees them:
//   value = (raw - minimum) / (maximum - minimum), clamped to 0..1,
//   then 1 - value with invert; "no depth" (raw 0, and for float input also
//   NaN and infinities) becomes noDepthValue (0 unless chosen), never
//   inverted or stretched.
// Integer input maps to a 16-bit grey picture, float input to a float grey
// picture (uploaded as a float texture), so neither passes an 8-bit step.
// Colour pictures are first reduced to their luma (BT.601 weights).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"

namespace fxhost {

struct DepthMappingOptions {
  // Empty: the default (automatic for 16-bit grey and float input, none
  // otherwise); "auto"; or "MIN:MAX" in the picture's raw units.
  std::string range;
  bool invert = false;
  std::optional<double> noDepthValue;  // 0..1; empty keeps 0
};

struct DepthMapping {
  bool enabled = false;
  double minimum = 0.0;
  double maximum = 1.0;
  bool invert = false;
  double noDepthValue = 0.0;
  std::string origin;  // how the range was found, for the summary line ("auto over 16 of 300 frames")
};

// The measured raw depth of the pictures "auto" looks at.
class DepthSample {
 public:
  void Add(const Image& picture);
  uint32_t Pictures() const { return pictures; }
  // The raw values below which lie the given fractions of all measured
  // pixels; false when no pixel holds depth.
  bool Percentiles(double lowFraction, double highFraction, double* low, double* high) const;

 private:
  std::vector<uint64_t> histogram;  // integer pictures: a count per raw value
  std::vector<float> values;        // float pictures: the values themselves
  uint32_t pictures = 0;
};

// True when the options and the stream's first picture call for "auto", so
// the caller gathers a DepthSample.
bool WantsAutomaticRange(const DepthMappingOptions& options, const Image& firstPicture);

// Decides the mapping for a stream of pictures. "auto" takes the 1st and
// 99th percentile of the measured pixels of the sample (the first picture
// when there is none). Throws Error for a malformed range or value.
DepthMapping ResolveDepthMapping(const DepthMappingOptions& options, const Image& firstPicture,
                                 const DepthSample* sample = nullptr, const std::string& sampleOrigin = {});

// The mapped picture: 16-bit grey, or float grey for float input. Pictures
// pass unchanged when the mapping is off.
Image ApplyDepthMapping(const DepthMapping& mapping, const Image& picture);

// "1000 to 3000 (auto over 16 of 300 frames), inverted" for the summary line.
std::string DescribeDepthMapping(const DepthMapping& mapping);

}  // namespace fxhost
