/*
 * Turns raw depth pictures into one-channel 16-bit depth in 0..1. ResolveDepthMapping, or
 * ResolveSceneDepthMapping for a scene, checks the options once and fixes a DepthMapping. It holds
 * whether mapping is on, the curve (linear, 1/depth or equalized), the raw range (given, full
 * scale or measured from a sample), the valid-value rule and the no-depth value. ApplyDepthMapping
 * applies it to each picture and marks holes where the rule fails. MapRawDepth and RawDepthAt run
 * the same curve in opposite directions, and DescribeDepthMapping states the result in one line.
 */
#include "tools/fxhost/input/DepthMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PlainNumber.h"

namespace fxhost {
namespace {

// Accepts only a whole string that strtod reads as a finite number: "", "12x" and "inf" all fail.
bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

// The two --range words whose range is measured from samples rather than given.
bool Measured(const std::string& range) { return range == "auto" || range == "equalize"; }

// An empty --mapping means linear. --range equalize then replaces the curve with kEqualized, so
// the result depends on both options.
DepthCurve ParseCurve(const DepthMappingOptions& options) {
  DepthCurve curve = DepthCurve::kLinear;
  if (options.curve == "inverse") {
    curve = DepthCurve::kInverse;
  } else if (!options.curve.empty() && options.curve != "linear") {
    throw Error("--mapping takes 'linear' or 'inverse', not '" + options.curve + "'");
  }
  if (options.range == "equalize") {
    // Equalizing ranks the values, so no monotonic curve before it would change a pixel.
    if (curve == DepthCurve::kInverse) {
      throw Error("--mapping inverse and --range equalize contradict each other: equalizing already gives every "
                  "colour the same share of pixels, whatever the curve");
    }
    curve = DepthCurve::kEqualized;
  }
  return curve;
}

// The options every mapping takes, whether or not it changes values.
void ResolveCommon(const DepthMappingOptions& options, DepthMapping* mapping) {
  mapping->invert = options.invert;
  if (options.noDepthValue) {
    // Written as a negated test so NaN, which fails both comparisons, is refused too; the scale
    // check below works the same way.
    if (!(*options.noDepthValue >= 0.0 && *options.noDepthValue <= 1.0)) {
      throw Error("--no-depth must lie between 0 and 1");
    }
    mapping->noDepthValue = *options.noDepthValue;
  }
  if (!(std::isfinite(options.scale) && options.scale > 0.0)) {
    throw Error("--scale must be a number above 0 (units per raw unit, e.g. 0.001 for millimetres in metres)");
  }
  mapping->scale = options.scale;
  mapping->unit = options.unit;
}

// 1/depth spreads near depth, so its range must lie above 0.
void CheckInverseRange(const DepthMapping& mapping) {
  // !(minimum > 0) also catches NaN; a minimum of 0 would make 1/minimum infinite in MapRawDepth.
  if (mapping.curve == DepthCurve::kInverse && !(mapping.minimum > 0.0)) {
    throw Error("--mapping inverse needs a depth range above 0, and it starts at " +
                FormatPlainNumber(mapping.minimum, 9) + "; give --range MIN:MAX or --valid with MIN above 0");
  }
}

void MeasureRange(const Image& firstPicture, const DepthSample* sample,
                  const std::string& sampleOrigin, DepthMapping* mapping) {
  DepthSample own;
  // Without a sample, or with an empty one, only the first picture is measured.
  if (sample == nullptr || sample->Pictures() == 0) {
    own.Add(firstPicture);
    sample = &own;
  }
  mapping->origin = sample == &own ? "auto from the first frame" : sampleOrigin;
  // Float pictures count on a 0..1 scale, integer ones up to their largest sample value.
  const double fullScale = firstPicture.IsFloat() ? 1.0 : firstPicture.MaximumSample();
  bool measured = false;
  if (mapping->curve == DepthCurve::kEqualized) {
    // kEqualizeSteps quantiles of the valid values become the breakpoints; their first and last
    // give the reported range.
    mapping->breakpoints = sample->Quantiles(mapping->valid, kEqualizeSteps);
    measured = !mapping->breakpoints.empty();
    if (measured) {
      mapping->minimum = mapping->breakpoints.front();
      mapping->maximum = mapping->breakpoints.back();
    } else {
      // No valid values leave no breakpoints, so the mapping falls back to linear.
      mapping->curve = DepthCurve::kLinear;
    }
  } else {
    // The 1st and 99th percentiles, so a few outlying pixels do not stretch the range.
    measured = sample->Percentiles(mapping->valid, 0.01, 0.99, &mapping->minimum, &mapping->maximum);
  }
  if (!measured) {
    // Nothing valid: any range shows the same all-"no depth" picture.
    mapping->minimum = mapping->curve == DepthCurve::kInverse ? fullScale / 65535.0 : 0.0;
    mapping->maximum = fullScale;
    mapping->origin += ", no depth measured";
    return;
  }
  if (mapping->curve != DepthCurve::kEqualized && mapping->maximum <= mapping->minimum) {
    // One depth everywhere: a range of one raw unit (float: of its own size) above it.
    mapping->maximum = mapping->minimum + (firstPicture.IsFloat() ? std::max(std::fabs(mapping->minimum), 1e-6) : 1.0);
  }
}

void ParseGivenRange(const std::string& range, DepthMapping* mapping) {
  // Only the first colon splits, so "500:4000" gives 500 and 4000, while "1:2:3" leaves "2:3" as
  // MAX, which fails.
  const size_t colon = range.find(':');
  double minimum = 0.0;
  double maximum = 0.0;
  if (colon == std::string::npos || !ParseNumber(range.substr(0, colon), &minimum) ||
      !ParseNumber(range.substr(colon + 1), &maximum)) {
    throw Error("--range must be 'auto', 'equalize' or MIN:MAX (for example 500:4000), not '" + range + "'");
  }
  // The negated test also refuses equal bounds such as 500:500, and NaN.
  if (!(maximum > minimum)) throw Error("--range " + range + ": MAX must be greater than MIN");
  mapping->minimum = minimum;
  mapping->maximum = maximum;
  mapping->origin = "given";
}

// The depth of a raw value inside an equalized mapping's breakpoints: the
// share of valid pixels below it, interpolated between breakpoints; a value
// that equals breakpoints takes the middle of their run.
double EqualizedDepth(const std::vector<double>& breakpoints, double raw) {
  // E.g. breakpoints {0,10,20,30}, 3 steps: raw 15 lies between 10 and 20, giving (1 + 0.5)/3 =
  // 0.5. Raw 20 matches one breakpoint, giving (2+3-1)/2/3 = 2/3. With {0,10,10,30}, raw 10
  // matches a run of two and gives (1+3-1)/2/3 = 0.5. Values below the first give 0 and above the
  // last give 1.
  const double steps = static_cast<double>(breakpoints.size() - 1);
  const auto below = std::lower_bound(breakpoints.begin(), breakpoints.end(), raw) - breakpoints.begin();
  const auto upTo = std::upper_bound(breakpoints.begin(), breakpoints.end(), raw) - breakpoints.begin();
  if (upTo > below) return (static_cast<double>(below + upTo - 1) / 2.0) / steps;
  if (below == 0) return 0.0;
  if (below == static_cast<std::ptrdiff_t>(breakpoints.size())) return 1.0;
  const double from = breakpoints[static_cast<size_t>(below - 1)];
  const double to = breakpoints[static_cast<size_t>(below)];
  return (static_cast<double>(below - 1) + (raw - from) / (to - from)) / steps;
}

}  // namespace

// True for auto and equalize, and for no --range at all when the picture is float or 16-bit with
// one or two channels; otherwise false.
bool WantsAutomaticRange(const DepthMappingOptions& options, const Image& firstPicture) {
  if (Measured(options.range)) return true;
  const bool deep = firstPicture.IsFloat() || (firstPicture.bitDepth == 16 && firstPicture.channels <= 2);
  return options.range.empty() && deep;
}

DepthMapping ResolveDepthMapping(const DepthMappingOptions& options, const Image& firstPicture,
                                 const DepthSample* sample, const std::string& sampleOrigin) {
  DepthMapping mapping;
  ResolveCommon(options, &mapping);
  mapping.curve = ParseCurve(options);
  mapping.valid = ResolveValidDepth(options.valid, firstPicture);
  // Any option that changes values turns the mapping on even without a range; float pictures and
  // measured ranges turn it on as well.
  const bool asked = !options.range.empty() || options.invert || options.noDepthValue.has_value() ||
                     !options.valid.empty() || mapping.curve != DepthCurve::kLinear;
  const bool automatic = WantsAutomaticRange(options, firstPicture);
  mapping.enabled = automatic || firstPicture.IsFloat() || asked;
  if (!mapping.enabled) {
    // Passed unchanged: the colours stand for the raw values of the whole scale.
    mapping.maximum = firstPicture.MaximumSample();
    return mapping;
  }
  if (automatic) {
    MeasureRange(firstPicture, sample, sampleOrigin, &mapping);
  } else if (options.range.empty() || options.range == "full") {
    // Input that asked only for invert, a valid rule, a curve or a no-depth
    // value: its whole scale (from 1 for 1/depth, the smallest integer depth).
    mapping.minimum = mapping.curve == DepthCurve::kInverse ? 1.0 : 0.0;
    mapping.maximum = firstPicture.IsFloat() ? 1.0 : firstPicture.MaximumSample();
    mapping.origin = "full scale";
  } else {
    ParseGivenRange(options.range, &mapping);
  }
  // Checked last because a given or full-scale range may start at 0, which 1/depth cannot use.
  CheckInverseRange(mapping);
  return mapping;
}

DepthMapping ResolveSceneDepthMapping(const DepthMappingOptions& options, const Image& scene) {
  DepthMapping mapping;
  ResolveCommon(options, &mapping);
  mapping.curve = ParseCurve(options);
  // A scene without --valid takes every value as depth rather than the rule ResolveValidDepth
  // would derive from the picture.
  mapping.valid = options.valid.empty() ? EveryValue() : ResolveValidDepth(options.valid, scene);
  // With none of these options the mapping stays off.
  if (options.range.empty() && !options.invert && !options.noDepthValue && options.valid.empty() &&
      mapping.curve == DepthCurve::kLinear) {
    return mapping;  // off, standing for 0..1
  }
  DepthMappingOptions asked = options;
  // Otherwise the scene maps over its full scale unless a range is given; the call passes no
  // sample, so a measured range comes from the scene itself.
  if (asked.range.empty()) asked.range = "full";
  DepthMapping resolved = ResolveDepthMapping(asked, scene);
  // Puts back the every-value rule, which ResolveDepthMapping would have replaced with its own
  // reading of the empty --valid.
  if (options.valid.empty()) resolved.valid = mapping.valid;
  return resolved;
}

double MapRawDepth(const DepthMapping& mapping, double raw) {
  switch (mapping.curve) {
    case DepthCurve::kEqualized:
      return mapping.breakpoints.empty() ? 0.0 : EqualizedDepth(mapping.breakpoints, raw);
    case DepthCurve::kInverse: {
      // E.g. range 1 to 4, raw 2: (1 - 0.5) / (1 - 0.25) = 2/3, so near depths take more of the
      // output.
      const double clamped = std::clamp(raw, mapping.minimum, mapping.maximum);
      const double nearest = 1.0 / mapping.minimum;
      return (nearest - 1.0 / clamped) / (nearest - 1.0 / mapping.maximum);
    }
    case DepthCurve::kLinear: break;
  }
  // Linear: e.g. 500 to 4000 maps 2250 to 0.5; values outside the range clamp to 0 or 1.
  return std::clamp((raw - mapping.minimum) / (mapping.maximum - mapping.minimum), 0.0, 1.0);
}

// The reverse of MapRawDepth, from 0..1 back to raw: in the 1..4 inverse example, 2/3 gives 1/(1 -
// 2/3 x 0.75) = 2.
double RawDepthAt(const DepthMapping& mapping, double depth) {
  depth = std::clamp(depth, 0.0, 1.0);
  switch (mapping.curve) {
    case DepthCurve::kEqualized: {
      const std::vector<double>& points = mapping.breakpoints;
      if (points.size() < 2) return points.empty() ? mapping.minimum : points.front();
      const double position = depth * static_cast<double>(points.size() - 1);
      // The index stops at the next-to-last breakpoint, so depth 1 lands exactly on the last one
      // instead of reading past it.
      const size_t index = std::min(static_cast<size_t>(position), points.size() - 2);
      return points[index] + (position - static_cast<double>(index)) * (points[index + 1] - points[index]);
    }
    case DepthCurve::kInverse: {
      const double nearest = 1.0 / mapping.minimum;
      return 1.0 / (nearest - depth * (nearest - 1.0 / mapping.maximum));
    }
    case DepthCurve::kLinear: break;
  }
  return mapping.minimum + depth * (mapping.maximum - mapping.minimum);
}

namespace {

// One flag per pixel, set where the picture holds no depth by the valid rule
// (or already marked a hole); empty when every pixel holds depth.
std::vector<uint8_t> FindHoles(const DepthMapping& mapping, const Image& picture) {
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> holes(pixels, 0);
  bool anyHole = false;
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    // A pixel already marked as a hole stays one whatever its value.
    const bool sourceHole = !picture.holes.empty() && picture.holes[pixel] != 0;
    // Integer colour is judged by its luma rounded to a raw step, as the sample counts it.
    const double raw = picture.IsFloat() ? RawDepth(picture, pixel) : std::round(RawDepth(picture, pixel));
    if (sourceHole || !mapping.valid.Holds(raw)) holes[pixel] = 1, anyHole = true;
  }
  // An empty result is how callers learn that no pixel is a hole.
  return anyHole ? holes : std::vector<uint8_t>();
}

}  // namespace

void MarkDepthHoles(const DepthMapping& mapping, Image& picture) { picture.holes = FindHoles(mapping, picture); }

Image ApplyDepthMapping(const DepthMapping& mapping, const Image& picture) {
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  if (!mapping.enabled) {
    // Mapping off: the picture is copied as it is, with only its hole flags refreshed.
    Image unchanged = picture;
    MarkDepthHoles(mapping, unchanged);
    return unchanged;
  }
  std::vector<uint8_t> holes = FindHoles(mapping, picture);
  const bool anyHole = !holes.empty();
  // A full zero vector lets the loops index every pixel; it is attached to the output only when a
  // hole was found.
  if (!anyHole) holes.assign(pixels, 0);
  Image mapped(picture.width, picture.height, 1, 16);
  auto map = [&](double raw, bool hole) {
    // Holes take the no-depth value as given, never inverted.
    if (hole) return mapping.noDepthValue;
    const double value = MapRawDepth(mapping, raw);
    return mapping.invert ? 1.0 - value : value;
  };
  if (picture.IsFloat()) {
    std::vector<float> values(pixels);
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
      values[pixel] = static_cast<float>(map(RawDepth(picture, pixel), holes[pixel] != 0));
    }
    mapped.SetFloats(std::move(values));
  } else if (picture.channels <= 2) {
    // Grey integers: one table entry per raw value, as equalizing and 1/depth cost more than a pixel should.
    std::vector<uint16_t> table(picture.MaximumSample() + 1);
    // E.g. a 16-bit picture fills 65536 entries once instead of mapping every pixel.
    for (size_t raw = 0; raw < table.size(); ++raw) {
      const double value = map(static_cast<double>(raw), !mapping.valid.Holds(static_cast<double>(raw)));
      table[raw] = static_cast<uint16_t>(std::lround(value * 65535.0));
    }
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
      // The table is read at the first channel's sample; a hole from FindHoles overrides it.
      mapped.samples[pixel] = holes[pixel] != 0 ? static_cast<uint16_t>(std::lround(mapping.noDepthValue * 65535.0))
                                                : table[picture.samples[pixel * picture.channels]];
    }
  } else {
    // Colour integers go through RawDepth and the full mapping for each pixel.
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
      mapped.samples[pixel] =
          static_cast<uint16_t>(std::lround(map(RawDepth(picture, pixel), holes[pixel] != 0) * 65535.0));
    }
  }
  if (anyHole) mapped.holes = std::move(holes);
  return mapped;
}

const char* DepthCurveName(DepthCurve curve) {
  switch (curve) {
    case DepthCurve::kInverse: return "inverse";
    case DepthCurve::kEqualized: return "equalized";
    case DepthCurve::kLinear: break;
  }
  return "linear";
}

std::string DescribeDepthMapping(const DepthMapping& mapping) {
  // Depth fxhost made itself has no rule worth a word.
  const std::string rule = DescribeValidDepth(mapping.valid);
  // Compared as text, so any rule described the same way as every value is left out too.
  const std::string valid = rule == DescribeValidDepth(EveryValue()) ? "" : ", valid " + rule;
  if (!mapping.enabled) return "unchanged" + valid;
  char text[128];
  std::snprintf(text, sizeof text, "%g to %g", mapping.minimum, mapping.maximum);
  std::string description = text;
  if (!mapping.origin.empty()) description += " (" + mapping.origin + ")";
  // E.g. scale 0.001 turns a raw 500 to 4000 into 0.5 to 4 in the given unit.
  if (mapping.scale != 1.0 || !mapping.unit.empty()) {
    const std::string unit = mapping.unit.empty() ? "" : " " + mapping.unit;
    description += " = " + FormatPlainNumber(mapping.minimum * mapping.scale) + unit + " to " +
                   FormatPlainNumber(mapping.maximum * mapping.scale) + unit;
  }
  if (mapping.curve == DepthCurve::kInverse) description += ", inverse depth (1/depth)";
  if (mapping.curve == DepthCurve::kEqualized) description += ", histogram-equalized";
  if (mapping.invert) description += ", inverted";
  if (mapping.noDepthValue != 0.0) {
    std::snprintf(text, sizeof text, ", no depth shown as %g", mapping.noDepthValue);
    description += text;
  }
  return description + valid;
}

}  // namespace fxhost
