/*
 * Builds the legend's two products. The label strip is drawn once in the constructor from the
 * depth mapping. The input texture is rebuilt by ComposeInput only when the picture's format
 * changes. Each call writes the picture and a copy of its last row above a ramp that FillRamp
 * wrote when the texture was made.
 */
#include "tools/fxhost/session/Legend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/fxhost/base/BitmapFont.h"
#include "tools/fxhost/session/LegendLabels.h"

namespace fxhost {
namespace {

constexpr Colour kLabelColour{235, 235, 235, 255};

}  // namespace

Legend::Legend(uint32_t pictureWidth, uint32_t height, const DepthMapping& depthMapping)
    : width(pictureWidth), pictureHeight(height), mapping(depthMapping) {
  // E.g. height 480 gives 40 bar rows, 100 gives the floor of 12, and 1080 the ceiling of 64.
  barHeight = std::clamp<uint32_t>(height / 12, 12, 64);
  DrawLabels();
}

double Legend::DepthAt(double position) const {
  // The position is flipped only when the mapping is enabled, e.g. 0.25 reads the raw depth at
  // 0.75.
  const double depth = mapping.enabled && mapping.invert ? 1.0 - position : position;
  return RawDepthAt(mapping, depth) * mapping.scale;
}

void Legend::DrawLabels() {
  // The font scale grows with the width: 640 gives (640+200)/340 = 2, and 1920 is clamped to 3.
  const int scale = std::clamp(static_cast<int>((width + 200) / 340), 1, 3);
  const int tick = 2 * scale;
  const int margin = 2 * scale;
  labelHeight = static_cast<uint32_t>(tick + margin + kGlyphHeight * scale + margin);
  labels.assign(static_cast<size_t>(width) * labelHeight * 4, 0);
  for (size_t i = 3; i < labels.size(); i += 4) labels[i] = 255;  // opaque black

  const auto textAt = [this](double position) { return FormatLegendValue(DepthAt(position), mapping.unit); };
  for (const LegendLabel& label : ChooseLegendLabels(width, scale, textAt)) {
    // Each tick is a column tick pixels tall at the strip's top; the text starts below tick plus
    // margin.
    for (int y = 0; y < tick; ++y) {
      uint8_t* pixel = &labels[(static_cast<size_t>(y) * width + static_cast<uint32_t>(label.tick)) * 4];
      std::memcpy(pixel, &kLabelColour, 4);
    }
    DrawText(labels.data(), width, labelHeight, label.left, tick + margin, label.text, scale, kLabelColour,
             LetterCase::kAsWritten);
  }
}

const Image& Legend::ComposeInput(const Image& picture) {
  // Later calls with the same format overwrite only the picture rows and the copied row, leaving
  // the ramp as filled.
  if (texture.samples.empty() || texture.channels != picture.channels || texture.bitDepth != picture.bitDepth) {
    texture = Image(width, TextureHeight(), picture.channels, picture.bitDepth);
    FillRamp();
  }
  const size_t rowSamples = static_cast<size_t>(width) * picture.channels;
  std::copy(picture.samples.begin(), picture.samples.end(), texture.samples.begin());
  // The picture's last row lands in row pictureHeight, the row its edge step reads.
  std::copy(picture.samples.end() - static_cast<std::ptrdiff_t>(rowSamples), picture.samples.end(),
            texture.samples.begin() + static_cast<std::ptrdiff_t>(rowSamples * pictureHeight));
  return texture;
}

// Depth 0 to 1 from left to right in every colour channel, opaque.
void Legend::FillRamp() {
  const bool hasAlpha = texture.channels == 2 || texture.channels == 4;
  const double maximum = texture.MaximumSample();
  // Starts at the guard row, so the guard row and all bar rows hold the ramp.
  for (uint32_t y = pictureHeight + 1; y < TextureHeight(); ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // E.g. width 5 gives positions 0, 0.25, 0.5, 0.75, 1; with a maximum of 255, 0.25 becomes
      // level 64.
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
