// Depth as users have it: raw 16-bit depth maps are mostly millimetres, float
// depth mostly metres, and both look black unless stretched. The mapping
// turns raw values into the module's 0..1 depth before upload:
//   - raw values outside the valid rule (ValidDepth) are "no depth": they
//     become noDepthValue (0 unless chosen), never inverted or stretched,
//     and are marked as holes;
//   - the range (given, or measured over the valid pixels only) is spread
//     over 0..1 by a curve: linear; inverse (1/depth, which gives near
//     depth more of the colours on long ranges); or equalized (each colour
//     covers as many valid pixels as the next, as depth-camera viewers show
//     depth by default); values beyond the range are clamped;
//   - then 1 - value with invert.
// Integer input maps to a 16-bit grey picture, float input to a float grey
// picture (uploaded as a float texture), so neither passes an 8-bit step.
// Colour pictures are first reduced to their luma (BT.601 weights).
// Scale and unit only name what raw values mean (0.001 m per raw unit), for
// the legend and the printed range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/DepthSample.h"
#include "tools/fxhost/input/ValidDepth.h"

namespace fxhost {

enum class DepthCurve { kLinear, kInverse, kEqualized };

struct DepthMappingOptions {
  // Empty: the default (automatic for 16-bit grey and float input, none
  // otherwise); "auto"; "equalize"; or "MIN:MAX" in the picture's raw units.
  std::string range;
  std::string curve;  // --mapping: empty or "linear", or "inverse"
  std::string valid;  // --valid MIN:MAX; empty: the default for the input's kind
  bool invert = false;
  std::optional<double> noDepthValue;  // 0..1; empty keeps 0
  double scale = 1.0;                  // units per raw unit
  std::string unit;                    // what the scaled values are in ("m")
};

// Breakpoints an equalized mapping keeps: the raw values at every 1/1024th
// of the valid measured pixels.
constexpr uint32_t kEqualizeSteps = 1024;

struct DepthMapping {
  bool enabled = false;  // off: values pass unchanged (only holes are marked)
  double minimum = 0.0;  // raw value shown as 0 (before invert); off: what 0 stands for
  double maximum = 1.0;  // and as 1
  DepthCurve curve = DepthCurve::kLinear;
  std::vector<double> breakpoints;  // equalized: kEqualizeSteps + 1 raw values, ascending
  bool invert = false;
  double noDepthValue = 0.0;
  ValidDepth valid;
  double scale = 1.0;
  std::string unit;
  std::string origin;  // how the range was found, for the summary line ("auto over 16 of 300 frames")
};

// True when the options and the stream's first picture call for measuring
// ("auto" or "equalize"), so the caller gathers a DepthSample.
bool WantsAutomaticRange(const DepthMappingOptions& options, const Image& firstPicture);

// Decides the mapping for a stream of pictures. "auto" takes the 1st and
// 99th percentile of the valid measured pixels of the sample (the first
// picture when there is none); "equalize" their distribution. Throws Error
// for a malformed or contradictory option.
DepthMapping ResolveDepthMapping(const DepthMappingOptions& options, const Image& firstPicture,
                                 const DepthSample* sample = nullptr, const std::string& sampleOrigin = {});

// The mapping for depth fxhost made itself (the built-in scene), already
// 0..1: it is stretched only when asked, and every value is depth unless
// --valid says otherwise.
DepthMapping ResolveSceneDepthMapping(const DepthMappingOptions& options, const Image& scene);

// The mapped picture: 16-bit grey, or float grey for float input, with its
// holes marked. With the mapping off the values pass unchanged, and only
// the holes are marked.
Image ApplyDepthMapping(const DepthMapping& mapping, const Image& picture);
// Marks, in place, the pixels that hold no depth by the mapping's valid rule
// (what ApplyDepthMapping does to a picture it leaves unmapped).
void MarkDepthHoles(const DepthMapping& mapping, Image& picture);

// The 0..1 depth (before invert) that a valid raw value maps to.
double MapRawDepth(const DepthMapping& mapping, double raw);
// The raw value that maps to a 0..1 depth (before invert): the inverse of
// MapRawDepth over the range; for the legend's labels.
double RawDepthAt(const DepthMapping& mapping, double depth);

// "1000 to 3000 (auto over 16 of 300 frames) = 1 to 3 m, inverted, valid
// 1 to 65535 (0 is no depth)" for the summary line.
std::string DescribeDepthMapping(const DepthMapping& mapping);

// "linear", "inverse" or "equalized", as outputs record it.
const char* DepthCurveName(DepthCurve curve);

}  // namespace fxhost
