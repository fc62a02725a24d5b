/*
 * Fills float pictures and resizes pictures. ResizeImage builds the tap lists once per axis with
 * AxisTaps, then combines one row list and one column list for each target pixel as a separable
 * weighted sum, and copies hole marks by nearest neighbour. Float pictures are summed as floats
 * and passed through SetFloats; integer pictures are rounded and clamped sample by sample.
 */
#include "tools/fxhost/base/Image.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fxhost {

Image::Image(uint32_t imageWidth, uint32_t imageHeight, uint32_t imageChannels, uint32_t imageBitDepth)
    : width(imageWidth),
      height(imageHeight),
      channels(imageChannels),
      bitDepth(imageBitDepth),
      samples(static_cast<size_t>(imageWidth) * imageHeight * imageChannels, 0) {}

void Image::SetFloats(std::vector<float> values) {
  floats = std::move(values);
  // A float picture always carries 16-bit samples, whatever depth it had before; for example, 0.5
  // becomes 32767.5 + 0.5 and is stored as 32768.
  bitDepth = 16;
  samples.resize(floats.size());
  for (size_t i = 0; i < floats.size(); ++i) {
    const float value = floats[i];
    // NaN fails both comparisons and becomes 0.
    const float clamped = value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    // Rounds half away from zero as lround does (the value is not negative), without its call.
    samples[i] = static_cast<uint16_t>(static_cast<double>(clamped * 65535.0f) + 0.5);
  }
}

namespace {

// One axis of the resampling: for each output position, the source positions
// it reads and their weights (summing to 1).
struct Tap {
  uint32_t position;
  float weight;
};

std::vector<std::vector<Tap>> AxisTaps(uint32_t sourceSize, uint32_t targetSize) {
  std::vector<std::vector<Tap>> taps(targetSize);
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (uint32_t out = 0; out < targetSize; ++out) {
    // Example, 3 to 2 pixels (scale 1.5): output 1 covers source 1.5 to 3, so pixel 1 gets weight
    // 0.5/1.5 = 1/3 and pixel 2 gets 1/1.5 = 2/3.
    if (scale > 1.0) {
      // Shrinking: every source pixel the output pixel covers, by its share.
      const double begin = out * scale;
      const double end = begin + scale;
      for (auto position = static_cast<uint32_t>(begin); position < sourceSize && position < end; ++position) {
        const double covered = std::min<double>(end, position + 1.0) - std::max<double>(begin, position);
        if (covered > 0.0) taps[out].push_back({position, static_cast<float>(covered / scale)});
      }
    } else {
      // Growing (or equal): linear between the two nearest pixel centres.
      const double centre = std::clamp((out + 0.5) * scale - 0.5, 0.0, sourceSize - 1.0);
      const auto low = static_cast<uint32_t>(centre);
      const uint32_t high = std::min(low + 1, sourceSize - 1);
      const auto fraction = static_cast<float>(centre - low);
      taps[out].push_back({low, 1.0f - fraction});
      if (high != low) taps[out].push_back({high, fraction});
    }
  }
  return taps;
}

// Holes stay holes: each target pixel takes its nearest source pixel's mark.
std::vector<uint8_t> ResizeHoles(const Image& source, uint32_t width, uint32_t height) {
  if (source.holes.empty()) return {};
  std::vector<uint8_t> holes(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    // Takes the floor of the centre's source coordinate: when halving 90 rows to 45, target row 0
    // reads source row 1.
    const auto sourceY = static_cast<uint32_t>((y + 0.5) * source.height / height);
    for (uint32_t x = 0; x < width; ++x) {
      const auto sourceX = static_cast<uint32_t>((x + 0.5) * source.width / width);
      holes[static_cast<size_t>(y) * width + x] = source.holes[static_cast<size_t>(sourceY) * source.width + sourceX];
    }
  }
  return holes;
}

}  // namespace

Image ResizeImage(const Image& source, uint32_t width, uint32_t height) {
  // At the same size the result is a copy, floats and holes included.
  if (source.width == width && source.height == height) return source;
  const auto columns = AxisTaps(source.width, width);
  const auto rows = AxisTaps(source.height, height);
  Image target(width, height, source.channels, source.bitDepth);
  target.holes = ResizeHoles(source, width, height);
  // Float pictures are resampled from their floats, not from their clamped 16-bit samples, so
  // values outside 0..1 survive.
  if (source.IsFloat()) {
    std::vector<float> values(target.samples.size(), 0.0f);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        for (uint32_t c = 0; c < source.channels; ++c) {
          float sum = 0.0f;
          for (const Tap& row : rows[y]) {
            for (const Tap& column : columns[x]) {
              sum += row.weight * column.weight *
                     source.floats[(static_cast<size_t>(row.position) * source.width + column.position) *
                                       source.channels + c];
            }
          }
          values[(static_cast<size_t>(y) * width + x) * source.channels + c] = sum;
        }
      }
    }
    // SetFloats also fills the 16-bit samples and sets the depth to 16.
    target.SetFloats(std::move(values));
    return target;
  }
  const float most = static_cast<float>(source.MaximumSample());
  std::vector<float> accumulated(source.channels);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      std::fill(accumulated.begin(), accumulated.end(), 0.0f);
      for (const Tap& row : rows[y]) {
        for (const Tap& column : columns[x]) {
          const float weight = row.weight * column.weight;
          for (uint32_t c = 0; c < source.channels; ++c) {
            accumulated[c] += weight * source.At(column.position, row.position, c);
          }
        }
      }
      for (uint32_t c = 0; c < source.channels; ++c) {
        // lround and the clamp to 255 or 65535 keep each accumulated sum a valid sample for the
        // picture's depth.
        target.At(x, y, c) = static_cast<uint16_t>(std::clamp(std::lround(accumulated[c]), 0L, static_cast<long>(most)));
      }
    }
  }
  return target;
}

}  // namespace fxhost
