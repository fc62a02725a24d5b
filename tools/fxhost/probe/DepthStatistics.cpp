/*
 * Decides which pixels of a picture hold depth by a valid rule, then finds the minimum, maximum
 * and the 1st, 50th and 99th percentiles of those pixels' raw values. Integer pictures are tallied
 * in a 65536-bin histogram, and positions are read by walking the cumulative counts. Float
 * pictures keep their valid values and are partially sorted with nth_element for each position
 * asked. Colour pixels count by their luma.
 */
#include "tools/fxhost/probe/DepthStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// One raw value per pixel: grey as it is, colour as its luma; alpha dropped.
double RawValue(const Image& picture, size_t pixel) {
  if (picture.IsFloat()) {
    const float* sample = picture.floats.data() + pixel * picture.channels;
    if (picture.channels >= 3) return 0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2];
    return sample[0];
  }
  const uint16_t* sample = picture.samples.data() + pixel * picture.channels;
  // Integer luma is rounded so it can index a histogram bin; since the weights sum to 1, it never
  // exceeds 65535.
  if (picture.channels >= 3) return std::round(0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2]);
  return sample[0];
}

}  // namespace

DepthStatistics MeasureDepth(const Image& picture, const ValidDepth& rule) {
  DepthStatistics statistics;
  statistics.pixels = static_cast<uint64_t>(picture.width) * picture.height;
  std::vector<float> floats;        // float pictures: the valid values
  std::vector<uint64_t> histogram;  // integer pictures: a count per raw value
  // 65536 bins cover every value a 16-bit sample can take.
  if (!picture.IsFloat()) histogram.assign(65536, 0);
  uint64_t valid = 0;
  for (size_t pixel = 0; pixel < statistics.pixels; ++pixel) {
    const double raw = RawValue(picture, pixel);
    if (!rule.Holds(raw)) continue;
    ++valid;
    if (picture.IsFloat()) {
      floats.push_back(static_cast<float>(raw));
    } else {
      ++histogram[static_cast<size_t>(raw)];
    }
  }
  statistics.noDepth = statistics.pixels - valid;
  if (valid == 0) return statistics;

  // The value at a position of the sorted valid values.
  auto at = [&](uint64_t position) {
    if (picture.IsFloat()) {
      std::nth_element(floats.begin(), floats.begin() + static_cast<std::ptrdiff_t>(position), floats.end());
      return static_cast<double>(floats[position]);
    }
    uint64_t seen = 0;
    for (size_t value = 0; value < histogram.size(); ++value) {
      seen += histogram[value];
      // This is the first value whose running count passes the position. With counts {3: 2, 7: 1},
      // positions 0 and 1 give 3 and position 2 gives 7.
      if (seen > position) return static_cast<double>(value);
    }
    return 65535.0;
  };
  auto percentile = [&](double fraction) {
    // With 101 valid values, 0.99 × 100 gives position 99, the 100th sorted value; with a single
    // valid value every percentile is position 0.
    return at(static_cast<uint64_t>(std::floor(fraction * static_cast<double>(valid - 1))));
  };
  statistics.minimum = at(0);
  statistics.maximum = at(valid - 1);
  statistics.percentile1 = percentile(0.01);
  statistics.percentile50 = percentile(0.50);
  statistics.percentile99 = percentile(0.99);
  return statistics;
}

std::string FormatRawValue(double value) {
  char text[64];
  // Whole numbers below 1e15 print with no decimals; fractions, huge values, infinities and NaN
  // use %.6g.
  if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.6g", value);
  }
  return text;
}

}  // namespace fxhost
