// Which values a legend's label strip shows, and where: evenly spaced
// positions along the bar (five, three, or only its two ends), as many as
// fit side by side with at least two blank characters between neighbours,
// so labels never run into each other on narrow pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fxhost {

struct LegendLabel {
  double position = 0.0;  // along the bar, 0 its left end, 1 its right end
  int tick = 0;           // the tick's column
  int left = 0;           // the text's first column
  int width = 0;          // and its width in pixels
  std::string text;
};

// The blank pixels kept between two labels at a font scale.
int LegendLabelGap(int scale);

// The labels for a bar `width` pixels wide drawn at the font scale, the
// text of each position from textAt. Labels keep inside the bar (the ends
// are aligned to its edges). When not even the two ends fit, only the left
// one is given, and none when it is wider than the bar.
std::vector<LegendLabel> ChooseLegendLabels(uint32_t width, int scale,
                                            const std::function<std::string(double)>& textAt);

// A depth in the user's unit, as a label shows it: a plain decimal of at
// most four significant digits, then the unit ("2.609 m", "13040").
std::string FormatLegendValue(double value, const std::string& unit);

}  // namespace fxhost
