/*
 * Reads a legend's tick columns and label texts back out of a rendered frame by matching the
 * font's own glyphs. ReadLegendLabels first finds the bottom strip of rows that hold only black
 * and ink. It splits the strip's inked rows into a tick run and a text run, and takes the scale
 * from the tick run's height. Glyphs renders each character in kCharacters at that scale with the
 * same DrawText used for drawing, and Matches compares one such mask against the frame pixel by
 * pixel. Matched glyphs mark their pixels as covered so the left-to-right column scan moves past
 * them, and the spacing between glyphs decides whether a glyph joins the current label or starts a
 * new one.
 */
#include "tests/fxhost/LegendReader.h"

#include "tools/fxhost/base/BitmapFont.h"

namespace qvx::test {
namespace {

// Only pixels whose three channels all equal this value count as ink; any other non-black colour
// breaks the strip or the match.
constexpr uint16_t kInk = 235;  // the labels' grey
// Only these characters can be read; they are tried in this order and the first whose mask matches
// is taken.
constexpr char kCharacters[] = "0123456789.-+Eemnaf?";

bool IsInk(const Picture& frame, uint32_t x, uint32_t y) {
  return frame.At(x, y, 0) == kInk && frame.At(x, y, 1) == kInk && frame.At(x, y, 2) == kInk;
}

bool IsBlack(const Picture& frame, uint32_t x, uint32_t y) {
  return frame.At(x, y, 0) == 0 && frame.At(x, y, 1) == 0 && frame.At(x, y, 2) == 0;
}

// One glyph drawn by the font at the scale: kGlyphWidth x kGlyphHeight cells.
struct GlyphMask {
  char character;
  std::vector<bool> ink;  // (5 x 7) x scale^2, rows top first
  int firstInkColumn = 0;
};

std::vector<GlyphMask> Glyphs(int scale) {
  std::vector<GlyphMask> glyphs;
  const int width = fxhost::kGlyphWidth * scale;
  const int height = fxhost::kGlyphHeight * scale;
  for (const char* c = kCharacters; *c != '\0'; ++c) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    fxhost::DrawText(rgba.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 0,
                     std::string(1, *c), scale, {kInk, kInk, kInk, 255}, fxhost::LetterCase::kAsWritten);
    // firstInkColumn starts at the cell width and shrinks to the leftmost inked column, so the
    // reader can align a mask from the first ink it meets even when the cell begins with blank
    // columns.
    GlyphMask glyph{*c, std::vector<bool>(static_cast<size_t>(width) * height), width};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // DrawText wrote onto zeros, so any nonzero red byte is glyph ink.
        const bool ink = rgba[(static_cast<size_t>(y) * width + x) * 4] != 0;
        glyph.ink[static_cast<size_t>(y) * width + x] = ink;
        if (ink && x < glyph.firstInkColumn) glyph.firstInkColumn = x;
      }
    }
    glyphs.push_back(glyph);
  }
  return glyphs;
}

bool Matches(const Picture& frame, const GlyphMask& glyph, int left, uint32_t top, int scale) {
  const int width = fxhost::kGlyphWidth * scale;
  const int height = fxhost::kGlyphHeight * scale;
  // A cell reaching past the frame's right or bottom edge, or starting left of column 0, cannot
  // match; this also keeps every At call inside the frame.
  if (left < 0 || left + width > static_cast<int>(frame.width) || top + height > frame.height) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool ink = IsInk(frame, static_cast<uint32_t>(left + x), top + static_cast<uint32_t>(y));
      // Blank cells of the mask must be blank in the frame too, so any foreign stroke inside the
      // cell rejects the glyph.
      if (ink != glyph.ink[static_cast<size_t>(y) * width + x]) return false;
    }
  }
  return true;
}

}  // namespace

ReadLegend ReadLegendLabels(const Picture& frame) {
  ReadLegend legend;
  if (frame.channels < 3 || frame.bitDepth != 8) {
    legend.error = "not an 8-bit colour frame";
    return legend;
  }
  // The strip: the bottom rows that hold only black and ink.
  uint32_t stripTop = frame.height;
  // Climbs while each row is plain, leaving stripTop at the strip's first row, or at frame.height
  // when the bottom row already holds another colour.
  while (stripTop > 0) {
    bool plain = true;
    for (uint32_t x = 0; x < frame.width && plain; ++x) {
      plain = IsBlack(frame, x, stripTop - 1) || IsInk(frame, x, stripTop - 1);
    }
    if (!plain) break;
    --stripTop;
  }
  // Runs of rows with ink: the ticks (2 x scale rows), then the text.
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // first row, row count
  for (uint32_t y = stripTop; y < frame.height; ++y) {
    bool inked = false;
    for (uint32_t x = 0; x < frame.width && !inked; ++x) inked = IsInk(frame, x, y);
    if (!inked) continue;
    // A row directly after the previous run extends it; a blank row in between starts a new run.
    if (!runs.empty() && runs.back().first + runs.back().second == y) {
      ++runs.back().second;
    } else {
      runs.emplace_back(y, 1);
    }
  }
  // Exactly one tick run of 2 x scale rows and one text run are accepted. Example: 4 tick rows
  // give scale 2, while 5 rows or a third run fail.
  if (runs.size() != 2 || runs[0].second % 2 != 0) {
    legend.error = "no tick rows and text rows under the bar (" + std::to_string(runs.size()) + " runs of ink)";
    return legend;
  }
  const int scale = static_cast<int>(runs[0].second / 2);
  for (uint32_t x = 0; x < frame.width; ++x) {
    // Tick columns are taken from the first tick row alone.
    if (IsInk(frame, x, runs[0].first)) legend.ticks.push_back(static_cast<int>(x));
  }
  const uint32_t textTop = runs[1].first;
  const std::vector<GlyphMask> glyphs = Glyphs(scale);
  const int cell = fxhost::kGlyphAdvance * scale;

  // Rows here are counted from textTop; a set bit means a matched glyph already explains that
  // pixel.
  std::vector<bool> covered(frame.width * static_cast<size_t>(fxhost::kGlyphHeight * scale), false);
  // Far enough left that the first glyph passes the spacing test.
  int previousLeft = -1000000;
  for (int x = 0; x < static_cast<int>(frame.width); ++x) {
    bool inked = false;
    for (int y = 0; y < fxhost::kGlyphHeight * scale && !inked; ++y) {
      inked = IsInk(frame, static_cast<uint32_t>(x), textTop + static_cast<uint32_t>(y)) &&
              !covered[static_cast<size_t>(y) * frame.width + static_cast<size_t>(x)];
    }
    if (!inked) continue;
    const GlyphMask* found = nullptr;
    int left = 0;
    for (const GlyphMask& glyph : glyphs) {
      left = x - glyph.firstInkColumn;
      // The first glyph whose cell starts at least one cell after the previous glyph's start and
      // matches exactly is taken.
      if (left >= previousLeft + cell && Matches(frame, glyph, left, textTop, scale)) {
        found = &glyph;
        break;
      }
    }
    if (found == nullptr) {
      legend.error = "unreadable ink at column " + std::to_string(x) + " (labels drawn over each other?)";
      return legend;
    }
    const int gap = left - previousLeft;
    // Examples with cell 6: a gap of 6 continues a word, a gap of 12 adds 12 / 6 - 1 = 1 space,
    // and a gap above 12 starts a new label.
    if (legend.labels.empty() || gap > 2 * cell) {
      legend.labels.push_back({std::string(1, found->character), left, 0});
    } else {
      legend.labels.back().text += std::string(static_cast<size_t>(gap / cell - 1), ' ') + found->character;
    }
    for (int y = 0; y < fxhost::kGlyphHeight * scale; ++y) {
      for (int dx = 0; dx < fxhost::kGlyphWidth * scale; ++dx) {
        if (found->ink[static_cast<size_t>(y) * fxhost::kGlyphWidth * scale + dx]) {
          covered[static_cast<size_t>(y) * frame.width + static_cast<size_t>(left + dx)] = true;
        }
      }
    }
    // The mask's last inked column, not its cell width, sets the label's right edge.
    int lastInk = 0;
    for (int dx = 0; dx < fxhost::kGlyphWidth * scale; ++dx) {
      for (int y = 0; y < fxhost::kGlyphHeight * scale; ++y) {
        if (found->ink[static_cast<size_t>(y) * fxhost::kGlyphWidth * scale + dx]) lastInk = dx;
      }
    }
    legend.labels.back().right = left + lastInk + 1;
    previousLeft = left;
  }
  return legend;
}

}  // namespace qvx::test
