// Reads a legend's label strip back from a written frame: where its ticks
// are and what its labels say, glyph by glyph against fxhost's bitmap font.
// Every inked pixel of the text rows must belong to a recognised glyph, so
// labels drawn over each other cannot be read and fail the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {

struct ReadLabel {
  std::string text;  // digits, signs, the exponent's E and the small letters of units
  int left = 0;      // first column of its first glyph cell
  int right = 0;     // one past the last inked column of its last glyph
};

struct ReadLegend {
  std::vector<int> ticks;         // columns, left to right
  std::vector<ReadLabel> labels;  // left to right
  std::string error;              // empty when the strip was read
};

// The label strip is the block of rows at the bottom of the frame holding
// only black and the labels' colour; glyphs one blank column apart belong to
// one word, two words one glyph cell apart to one label, and labels stand
// further apart.
ReadLegend ReadLegendLabels(const Picture& frame);

}  // namespace qvx::test
