// The measured raw depth of the pictures that "auto" and "equalize" look
// at. Every sampled value is kept, valid or not: which of them hold depth
// is decided when the range is asked for, by the rule in force (ValidDepth).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fxhost {

struct Image;
struct ValidDepth;

// One raw value per pixel: grey as it is, colour as its BT.601 luma; alpha dropped.
double RawDepth(const Image& picture, size_t pixel);

class DepthSample {
 public:
  void Add(const Image& picture);
  uint32_t Pictures() const { return pictures; }

  // The valid raw values below which lie the given fractions of all valid
  // measured values; false when none is valid. Throws Error when the sample
  // mixes float and integer pictures.
  bool Percentiles(const ValidDepth& valid, double lowFraction, double highFraction, double* low,
                   double* high) const;

  // steps + 1 valid raw values, ascending, at the fractions 0, 1/steps, ...,
  // 1 of the valid measured values (the first is the smallest, the last the
  // largest); empty when none is valid.
  std::vector<double> Quantiles(const ValidDepth& valid, uint32_t steps) const;

 private:
  std::vector<float> SortedValidFloats(const ValidDepth& valid) const;
  uint64_t ValidCount(const ValidDepth& valid) const;
  double IntegerAtRank(const ValidDepth& valid, uint64_t rank) const;
  void CheckOneKind() const;

  std::vector<uint64_t> histogram;  // integer pictures: a count per raw value
  std::vector<float> values;        // float pictures: the values themselves
  uint32_t pictures = 0;
};

}  // namespace fxhost
