// Duotone's thumbnail: 64 x 48, a left-to-right ramp from the Sepia tint's
// dark colour to its light one. It is made during static initialisation and
// registers itself; the framework's stand-in picture gives way to it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "DuotoneShader.h"
#include "framework/ThumbnailImage.h"

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

// One colour channel from 0..1 to 0..255, rounded.
uint32_t Channel(float value) { return static_cast<uint32_t>(std::lround(value * 255.0f)); }

std::vector<uint32_t> RampPixels() {
  const duotone::Tint& tint = duotone::kTints[0];
  std::vector<uint32_t> pixels;
  pixels.reserve(kWidth * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const float t = static_cast<float>(x) / static_cast<float>(kWidth - 1);
      uint32_t pixel = 0xFFu;  // packed red << 24 | green << 16 | blue << 8 | alpha
      for (int c = 0; c < 3; ++c)
        pixel |= Channel(tint.dark[c] + (tint.light[c] - tint.dark[c]) * t) << (24 - 8 * c);
      pixels.push_back(pixel);
    }
  }
  return pixels;
}

ThumbnailImage thumbnail(kWidth, kHeight, RampPixels());

}  // namespace
