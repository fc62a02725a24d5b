/*
 * Chooses the legend's labels by trying 5, 3, 2 and then 1 evenly spaced labels. PlaceLabels
 * places each set, and the first that Fit accepts is returned, so wider bars get more labels.
 * FormatLegendValue makes their texts.
 */
#include "tools/fxhost/session/LegendLabels.h"

#include <algorithm>
#include <cmath>

#include "tools/fxhost/base/BitmapFont.h"
#include "tools/fxhost/base/PlainNumber.h"

namespace fxhost {
namespace {

// Labels at `count` evenly spaced positions, each centred on its tick and
// pushed inside the bar.
std::vector<LegendLabel> PlaceLabels(uint32_t width, int scale, int count,
                                     const std::function<std::string(double)>& textAt) {
  std::vector<LegendLabel> labels;
  for (int i = 0; i < count; ++i) {
    LegendLabel label;
    label.position = count == 1 ? 0.0 : i / (count - 1.0);
    // E.g. width 400 and five labels give ticks 0, 100, 200, 299, 399.
    label.tick = static_cast<int>(std::lround(label.position * (static_cast<double>(width) - 1.0)));
    label.text = textAt(label.position);
    label.width = TextWidth(label.text, scale);
    // Centred on the tick, then clamped into the bar: a 30-pixel label on tick 399 of 400 starts
    // at 370, not 384.
    label.left = std::clamp(label.tick - label.width / 2, 0, std::max(0, static_cast<int>(width) - label.width));
    labels.push_back(label);
  }
  return labels;
}

bool Fit(const std::vector<LegendLabel>& labels, uint32_t width, int scale) {
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].width > static_cast<int>(width)) return false;
    // Labels run left to right, so only neighbours need the gap.
    if (i > 0 && labels[i].left < labels[i - 1].left + labels[i - 1].width + LegendLabelGap(scale)) return false;
  }
  return true;
}

}  // namespace

int LegendLabelGap(int scale) { return 2 * kGlyphAdvance * scale; }

std::vector<LegendLabel> ChooseLegendLabels(uint32_t width, int scale,
                                            const std::function<std::string(double)>& textAt) {
  for (const int count : {5, 3, 2, 1}) {
    std::vector<LegendLabel> labels = PlaceLabels(width, scale, count, textAt);
    if (Fit(labels, width, scale)) return labels;
  }
  // Not even a single label fits the bar.
  return {};
}

std::string FormatLegendValue(double value, const std::string& unit) {
  // Rounding noise around zero (1e-17 for 0) is zero.
  const std::string number = FormatPlainNumber(std::fabs(value) < 5e-13 ? 0.0 : value, 4);
  return unit.empty() ? number : number + " " + unit;
}

}  // namespace fxhost
