#include "tools/fxhost/input/DepthMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// A float picture adds at most this many values to a sample: larger ones are
// read on a regular grid of pixels, so memory stays bounded.
constexpr size_t kMostFloatValuesPerPicture = size_t{1} << 20;

// One raw value per pixel: grey as it is, colour as its luma; alpha dropped.
double RawValue(const Image& picture, size_t pixel) {
  if (picture.IsFloat()) {
    const float* sample = picture.floats.data() + pixel * picture.channels;
    if (picture.channels >= 3) return 0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2];
    return sample[0];
  }
  const uint16_t* sample = picture.samples.data() + pixel * picture.channels;
  if (picture.channels >= 3) return 0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2];
  return sample[0];
}

// Raw 0 is "no depth measured"; float depth also has NaN and infinities for it.
bool HoldsDepth(double raw) { return raw != 0.0 && std::isfinite(raw); }

bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

}  // namespace

void DepthSample::Add(const Image& picture) {
  ++pictures;
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  if (picture.IsFloat()) {
    const size_t step = (pixels + kMostFloatValuesPerPicture - 1) / kMostFloatValuesPerPicture;
    for (size_t pixel = 0; pixel < pixels; pixel += std::max<size_t>(step, 1)) {
      const double raw = RawValue(picture, pixel);
      if (HoldsDepth(raw)) values.push_back(static_cast<float>(raw));
    }
    return;
  }
  if (histogram.empty()) histogram.assign(65536, 0);
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    const auto raw = static_cast<uint32_t>(std::lround(RawValue(picture, pixel)));
    if (raw != 0) ++histogram[raw];
  }
}

bool DepthSample::Percentiles(double lowFraction, double highFraction, double* low, double* high) const {
  uint64_t counted = 0;
  for (uint64_t count : histogram) counted += count;
  const uint64_t valid = counted + values.size();
  if (valid == 0) return false;
  if (!values.empty() && counted != 0) throw Error("a depth sample mixes float and integer pictures");
  // The raw value at the given position of the sorted measured values.
  auto at = [&](double fraction) {
    const auto wanted = static_cast<uint64_t>(std::floor(fraction * static_cast<double>(valid - 1)));
    if (!values.empty()) {
      std::vector<float> sorted = values;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(wanted), sorted.end());
      return static_cast<double>(sorted[wanted]);
    }
    uint64_t seen = 0;
    for (uint32_t value = 1; value < histogram.size(); ++value) {
      seen += histogram[value];
      if (seen > wanted) return static_cast<double>(value);
    }
    return 65535.0;
  };
  *low = at(lowFraction);
  *high = at(highFraction);
  return true;
}

bool WantsAutomaticRange(const DepthMappingOptions& options, const Image& firstPicture) {
  if (options.range == "auto") return true;
  const bool deep = firstPicture.IsFloat() || (firstPicture.bitDepth == 16 && firstPicture.channels <= 2);
  return options.range.empty() && deep;
}

DepthMapping ResolveDepthMapping(const DepthMappingOptions& options, const Image& firstPicture,
                                 const DepthSample* sample, const std::string& sampleOrigin) {
  DepthMapping mapping;
  mapping.invert = options.invert;
  if (options.noDepthValue) {
    if (!(*options.noDepthValue >= 0.0 && *options.noDepthValue <= 1.0)) {
      throw Error("--no-depth must lie between 0 and 1");
    }
    mapping.noDepthValue = *options.noDepthValue;
  }
  const bool asked = !options.range.empty() || options.invert || options.noDepthValue.has_value();
  mapping.enabled = WantsAutomaticRange(options, firstPicture) || firstPicture.IsFloat() || asked;
  if (!mapping.enabled) return mapping;

  if (WantsAutomaticRange(options, firstPicture)) {
    DepthSample own;
    if (sample == nullptr || sample->Pictures() == 0) {
      own.Add(firstPicture);
      sample = &own;
    }
    mapping.origin = sample == &own ? "auto from the first frame" : sampleOrigin;
    if (!sample->Percentiles(0.01, 0.99, &mapping.minimum, &mapping.maximum)) {
      // Nothing measured: any range shows the same all-"no depth" picture.
      mapping.minimum = 0.0;
      mapping.maximum = firstPicture.IsFloat() ? 1.0 : firstPicture.MaximumSample();
      mapping.origin += ", no depth measured";
    }
    if (mapping.maximum <= mapping.minimum) {
      // One depth everywhere: a range of one raw unit (float: of its own size) above it.
      mapping.maximum = mapping.minimum + (firstPicture.IsFloat() ? std::max(std::fabs(mapping.minimum), 1e-6) : 1.0);
    }
  } else if (options.range.empty() || options.range == "full") {
    // Input that asked only for invert or a no-depth value: its whole scale.
    mapping.minimum = 0.0;
    mapping.maximum = firstPicture.IsFloat() ? 1.0 : firstPicture.MaximumSample();
    mapping.origin = "full scale";
  } else {
    const std::string& range = options.range;
    const size_t colon = range.find(':');
    double minimum = 0.0;
    double maximum = 0.0;
    if (colon == std::string::npos || !ParseNumber(range.substr(0, colon), &minimum) ||
        !ParseNumber(range.substr(colon + 1), &maximum)) {
      throw Error("--range must be 'auto' or MIN:MAX (for example 500:4000), not '" + range + "'");
    }
    if (!(maximum > minimum)) throw Error("--range " + range + ": MAX must be greater than MIN");
    mapping.minimum = minimum;
    mapping.maximum = maximum;
    mapping.origin = "given";
  }
  return mapping;
}

Image ApplyDepthMapping(const DepthMapping& mapping, const Image& picture) {
  if (!mapping.enabled) return picture;
  Image mapped(picture.width, picture.height, 1, 16);
  const double span = mapping.maximum - mapping.minimum;
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> holes(pixels, 0);
  bool anyHole = false;
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    if (!HoldsDepth(RawValue(picture, pixel))) holes[pixel] = 1, anyHole = true;
  }
  if (anyHole) mapped.holes = std::move(holes);
  auto map = [&](double raw) {
    if (!HoldsDepth(raw)) return mapping.noDepthValue;
    const double value = std::clamp((raw - mapping.minimum) / span, 0.0, 1.0);
    return mapping.invert ? 1.0 - value : value;
  };
  if (picture.IsFloat()) {
    std::vector<float> values(pixels);
    for (size_t pixel = 0; pixel < pixels; ++pixel) values[pixel] = static_cast<float>(map(RawValue(picture, pixel)));
    mapped.SetFloats(std::move(values));
    return mapped;
  }
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    mapped.samples[pixel] = static_cast<uint16_t>(std::lround(map(RawValue(picture, pixel)) * 65535.0));
  }
  return mapped;
}

std::string DescribeDepthMapping(const DepthMapping& mapping) {
  if (!mapping.enabled) return "unchanged";
  char text[128];
  std::snprintf(text, sizeof text, "%g to %g", mapping.minimum, mapping.maximum);
  std::string description = text;
  if (!mapping.origin.empty()) description += " (" + mapping.origin + ")";
  if (mapping.invert) description += ", inverted";
  if (mapping.noDepthValue != 0.0) {
    std::snprintf(text, sizeof text, ", no depth shown as %g", mapping.noDepthValue);
    description += text;
  }
  return description;
}

}  // namespace fxhost
