#include "tools/fxhost/session/Legend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/fxhost/base/BitmapFont.h"
#include "tools/fxhost/input/DepthMapping.h"

namespace fxhost {
namespace {

constexpr Colour kLabelColour{235, 235, 235, 255};

std::string FormatDepth(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 5e-13 ? 0.0 : value);
  return text;
}

}  // namespace

Legend::Legend(uint32_t pictureWidth, uint32_t height, const DepthMapping& mapping)
    : width(pictureWidth), pictureHeight(height) {
  barHeight = std::clamp<uint32_t>(height / 12, 12, 64);
  if (mapping.enabled) {
    low = mapping.invert ? mapping.maximum : mapping.minimum;
    high = mapping.invert ? mapping.minimum : mapping.maximum;
  }
  DrawLabels();
}

double Legend::DepthAt(double position) const { return low + position * (high - low); }

void Legend::DrawLabels() {
  const int scale = std::clamp(static_cast<int>((width + 200) / 340), 1, 3);
  const int tick = 2 * scale;
  const int margin = 2 * scale;
  labelHeight = static_cast<uint32_t>(tick + margin + kGlyphHeight * scale + margin);
  labels.assign(static_cast<size_t>(width) * labelHeight * 4, 0);
  for (size_t i = 3; i < labels.size(); i += 4) labels[i] = 255;  // opaque black

  // As many evenly spaced values as fit side by side: five, three or two.
  for (const int count : {5, 3, 2}) {
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, TextWidth(FormatDepth(DepthAt(i / (count - 1.0))), scale));
    if (count > 2 && (widest + 4 * scale) * count > static_cast<int>(width)) continue;
    for (int i = 0; i < count; ++i) {
      const double position = i / (count - 1.0);
      const int x = static_cast<int>(std::lround(position * (width - 1.0)));
      for (int y = 0; y < tick; ++y) {
        uint8_t* pixel = &labels[(static_cast<size_t>(y) * width + static_cast<uint32_t>(x)) * 4];
        std::memcpy(pixel, &kLabelColour, 4);
      }
      const std::string text = FormatDepth(DepthAt(position));
      const int textWidth = TextWidth(text, scale);
      const int left = std::clamp(x - textWidth / 2, 0, std::max(0, static_cast<int>(width) - textWidth));
      DrawText(labels.data(), width, labelHeight, left, tick + margin, text, scale, kLabelColour);
    }
    break;
  }
}

const Image& Legend::ComposeInput(const Image& picture) {
  if (texture.samples.empty() || texture.channels != picture.channels || texture.bitDepth != picture.bitDepth) {
    texture = Image(width, TextureHeight(), picture.channels, picture.bitDepth);
    FillRamp();
  }
  const size_t rowSamples = static_cast<size_t>(width) * picture.channels;
  std::copy(picture.samples.begin(), picture.samples.end(), texture.samples.begin());
  std::copy(picture.samples.end() - static_cast<std::ptrdiff_t>(rowSamples), picture.samples.end(),
            texture.samples.begin() + static_cast<std::ptrdiff_t>(rowSamples * pictureHeight));
  return texture;
}

// Depth 0 to 1 from left to right in every colour channel, opaque.
void Legend::FillRamp() {
  const bool hasAlpha = texture.channels == 2 || texture.channels == 4;
  const double maximum = texture.MaximumSample();
  for (uint32_t y = pictureHeight + 1; y < TextureHeight(); ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const double position = width > 1 ? x / (width - 1.0) : 0.0;
      const auto level = static_cast<uint16_t>(std::lround(position * maximum));
      for (uint32_t channel = 0; channel < texture.channels; ++channel) {
        const bool alpha = hasAlpha && channel == texture.channels - 1;
        texture.At(x, y, channel) = alpha ? static_cast<uint16_t>(maximum) : level;
      }
    }
  }
}

}  // namespace fxhost
