/*
 * Gathers the raw depth of sampled pictures and answers percentile and quantile questions about it
 * under a given ValidDepth rule. Integer pictures are counted into a histogram of 65536 bins
 * indexed by raw value, while float pictures keep their values in a list, thinned to a grid when
 * large. Add may be called any number of times before the queries; Percentiles and Quantiles
 * filter by the valid rule only when asked and throw if both kinds were added.
 */
#include "tools/fxhost/input/DepthSample.h"

#include <algorithm>
#include <cmath>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/ValidDepth.h"

namespace fxhost {
namespace {

// A float picture adds at most this many values to a sample: larger ones are
// read on a regular grid of pixels, so memory stays bounded.
constexpr size_t kMostFloatValuesPerPicture = size_t{1} << 20;

// The rank of the value at a fraction of `count` sorted values.
uint64_t RankAt(double fraction, uint64_t count) {
  // Ranks run 0 to count - 1, so fraction 0.99 of 101 values gives floor(0.99 * 100) = rank 99;
  // count must be above zero, which every caller checks first.
  const double position = std::floor(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count - 1));
  return std::min(static_cast<uint64_t>(position), count - 1);
}

}  // namespace

double RawDepth(const Image& picture, size_t pixel) {
  if (picture.IsFloat()) {
    const float* sample = picture.floats.data() + pixel * picture.channels;
    // Luma from the first three channels; a fourth (alpha) is never read.
    if (picture.channels >= 3) return 0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2];
    return sample[0];
  }
  const uint16_t* sample = picture.samples.data() + pixel * picture.channels;
  if (picture.channels >= 3) return 0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2];
  return sample[0];
}

void DepthSample::Add(const Image& picture) {
  ++pictures;
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  if (picture.IsFloat()) {
    // Rounds up, so at most 2^20 values come from one picture: 4096x2048 = 8388608 pixels gives
    // step 8 and 1048576 values.
    const size_t step = std::max<size_t>((pixels + kMostFloatValuesPerPicture - 1) / kMostFloatValuesPerPicture, 1);
    for (size_t pixel = 0; pixel < pixels; pixel += step) values.push_back(static_cast<float>(RawDepth(picture, pixel)));
    return;
  }
  // Allocated on the first integer picture only, so a float-only sample keeps the histogram empty,
  // which CheckOneKind relies on.
  if (histogram.empty()) histogram.assign(65536, 0);
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    // Rounding keeps integer grey exact and puts colour luma in its nearest bin.
    ++histogram[static_cast<uint32_t>(std::lround(RawDepth(picture, pixel)))];
  }
}

void DepthSample::CheckOneKind() const {
  if (!values.empty() && !histogram.empty()) throw Error("a depth sample mixes float and integer pictures");
}

std::vector<float> DepthSample::SortedValidFloats(const ValidDepth& valid) const {
  std::vector<float> sorted;
  sorted.reserve(values.size());
  for (float value : values) {
    if (valid.Holds(value)) sorted.push_back(value);
  }
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

uint64_t DepthSample::ValidCount(const ValidDepth& valid) const {
  uint64_t count = 0;
  for (size_t value = 0; value < histogram.size(); ++value) {
    if (valid.Holds(static_cast<double>(value))) count += histogram[value];
  }
  return count;
}

double DepthSample::IntegerAtRank(const ValidDepth& valid, uint64_t rank) const {
  uint64_t seen = 0;
  size_t last = 0;
  for (size_t value = 0; value < histogram.size(); ++value) {
    // Empty bins and values the rule rejects add nothing to the running count.
    if (histogram[value] == 0 || !valid.Holds(static_cast<double>(value))) continue;
    seen += histogram[value];
    last = value;
    // Stops at the first valid value whose cumulative count passes the rank, so rank 0 gives the
    // smallest valid value.
    if (seen > rank) break;
  }
  return static_cast<double>(last);
}

bool DepthSample::Percentiles(const ValidDepth& valid, double lowFraction, double highFraction, double* low,
                              double* high) const {
  CheckOneKind();
  if (!values.empty()) {
    // Two selections on one copy: the high one is looked for above the low one.
    std::vector<float> kept;
    kept.reserve(values.size());
    for (float value : values) {
      if (valid.Holds(value)) kept.push_back(value);
    }
    if (kept.empty()) return false;
    const uint64_t lowRank = RankAt(lowFraction, kept.size());
    const uint64_t highRank = RankAt(highFraction, kept.size());
    auto lowAt = kept.begin() + static_cast<std::ptrdiff_t>(lowRank);
    std::nth_element(kept.begin(), lowAt, kept.end());
    *low = *lowAt;
    auto highAt = kept.begin() + static_cast<std::ptrdiff_t>(highRank);
    // After the first selection nothing before lowAt is larger than it, so searching only from
    // lowAt is enough while highFraction is not below lowFraction.
    std::nth_element(lowAt, highAt, kept.end());
    *high = *highAt;
    return true;
  }
  const uint64_t count = ValidCount(valid);
  if (count == 0) return false;
  *low = IntegerAtRank(valid, RankAt(lowFraction, count));
  *high = IntegerAtRank(valid, RankAt(highFraction, count));
  return true;
}

std::vector<double> DepthSample::Quantiles(const ValidDepth& valid, uint32_t steps) const {
  CheckOneKind();
  std::vector<double> quantiles;
  if (steps == 0) return quantiles;
  if (!values.empty()) {
    const std::vector<float> sorted = SortedValidFloats(valid);
    if (sorted.empty()) return quantiles;
    // Each breakpoint is a copy of a sorted element, so equal values may repeat across
    // neighbouring steps.
    for (uint32_t i = 0; i <= steps; ++i) quantiles.push_back(sorted[RankAt(static_cast<double>(i) / steps, sorted.size())]);
    return quantiles;
  }
  const uint64_t count = ValidCount(valid);
  if (count == 0) return quantiles;
  // One walk up the histogram, the wanted ranks ascending with it.
  uint64_t seen = 0;
  size_t value = 0;
  // RankAt never decreases as i grows, so value only moves up and each bin is visited once over
  // all steps; with 2049 valid values and 1024 steps, i = 512 asks for rank 1024.
  for (uint32_t i = 0; i <= steps; ++i) {
    const uint64_t rank = RankAt(static_cast<double>(i) / steps, count);
    while (value < histogram.size()) {
      const bool counted = histogram[value] != 0 && valid.Holds(static_cast<double>(value));
      // The bin that would carry the count past the rank holds the wanted value, so the walk halts
      // there without adding it.
      if (counted && seen + histogram[value] > rank) break;
      if (counted) seen += histogram[value];
      ++value;
    }
    // Clamped so the pushed value stays a valid bin index even if the walk reached the end.
    quantiles.push_back(static_cast<double>(std::min(value, histogram.size() - 1)));
  }
  return quantiles;
}

}  // namespace fxhost
