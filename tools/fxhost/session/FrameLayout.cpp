/*
 * Builds each output frame as an opaque black canvas, the area's width by the layout's height. The
 * rendered picture is copied centred into it, and holes are painted the chosen colour or cleared
 * to transparent. Then the legend's bar rows are taken from the rendering and its label strip from
 * the Legend. ParseHoleStyle turns --hole-color text into the HoleStyle the layout keeps.
 */
#include "tools/fxhost/session/FrameLayout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/session/Legend.h"

namespace fxhost {
namespace {

// Returns -1 for any non-hex character, which ParseHoleStyle treats as invalid; the unsigned char
// cast keeps tolower defined for negative char values.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int lower = std::tolower(static_cast<unsigned char>(c));
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Copies a block of rows from one RGBA picture into another.
void CopyRows(const uint8_t* from, uint32_t fromWidth, uint32_t fromTop, uint8_t* to, uint32_t toWidth, uint32_t left,
              uint32_t top, uint32_t width, uint32_t rows) {
  // Source rows start at column 0 with stride fromWidth, destination rows at column left with
  // stride toWidth; size_t arithmetic keeps large frames from overflowing.
  for (uint32_t row = 0; row < rows; ++row) {
    std::memcpy(to + ((static_cast<size_t>(top) + row) * toWidth + left) * 4,
                from + (static_cast<size_t>(fromTop) + row) * fromWidth * 4, static_cast<size_t>(width) * 4);
  }
}

}  // namespace

HoleStyle ParseHoleStyle(const std::string& text) {
  HoleStyle style;
  // Set for both forms, so any parsed style replaces what the module drew in holes.
  style.shown = true;
  if (text == "transparent") {
    style.transparent = true;
    return style;
  }
  int digits[6] = {};
  bool valid = text.size() == 7 && text[0] == '#';
  // Stops at the first non-hex digit; with a wrong length or no '#', no digit is read.
  for (size_t i = 0; valid && i < 6; ++i) valid = (digits[i] = HexDigit(text[i + 1])) >= 0;
  if (!valid) throw Error("--hole-color takes '#RRGGBB' (e.g. '#ff00ff') or 'transparent', not '" + text + "'");
  // Two digits per channel, e.g. "#ff00ff" gives red 15*16+15 = 255, green 0, blue 255.
  style.red = static_cast<uint8_t>(digits[0] * 16 + digits[1]);
  style.green = static_cast<uint8_t>(digits[2] * 16 + digits[3]);
  style.blue = static_cast<uint8_t>(digits[4] * 16 + digits[5]);
  return style;
}

// A box smaller than the picture grows to it, e.g. a 640x480 picture in a 640x360 box gives a
// 640x480 area, so PictureLeft and PictureTop never underflow.
FrameLayout::FrameLayout(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight,
                         const Legend* chosenLegend, HoleStyle holes)
    : pictureWidth(width),
      pictureHeight(height),
      areaWidth(std::max(boxWidth, width)),
      areaHeight(std::max(boxHeight, height)),
      legend(chosenLegend),
      holeStyle(holes) {}

// The legend is fxhost's own addition, so it must never be what makes a
// codec refuse the size: its strip is made as tall as brings the whole
// height to a multiple of 4 (what HAP's blocks and 4:2:0 take when the
// picture's area does), the added rows black.
uint32_t FrameLayout::Height() const {
  if (legend == nullptr) return areaHeight;
  const uint32_t height = areaHeight + legend->BarHeight() + legend->LabelHeight();
  // E.g. area 480 + bar 40 + labels 18 = 538 rounds up to 540; the two added rows stay black from
  // Compose's fill.
  return (height + 3) / 4 * 4;
}

void FrameLayout::Compose(const uint8_t* rendered, const std::vector<uint8_t>& holes, uint8_t* output,
                          bool showLegendBar) const {
  // output must hold Width() x Height() RGBA pixels.
  const size_t pixels = static_cast<size_t>(areaWidth) * Height();
  std::memset(output, 0, pixels * 4);
  for (size_t pixel = 0; pixel < pixels; ++pixel) output[pixel * 4 + 3] = 255;  // opaque black bars

  const uint32_t left = PictureLeft();
  const uint32_t top = PictureTop();
  // rendered rows are pictureWidth wide, and only the first pictureHeight of them are the picture.
  CopyRows(rendered, pictureWidth, 0, output, areaWidth, left, top, pictureWidth, pictureHeight);
  if (holeStyle.shown && !holes.empty()) {
    for (uint32_t y = 0; y < pictureHeight; ++y) {
      for (uint32_t x = 0; x < pictureWidth; ++x) {
        // holes has one byte per picture pixel, and any nonzero byte marks a hole.
        if (holes[static_cast<size_t>(y) * pictureWidth + x] == 0) continue;
        uint8_t* pixel = output + ((static_cast<size_t>(top) + y) * areaWidth + left + x) * 4;
        if (holeStyle.transparent) {
          pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        } else {
          pixel[0] = holeStyle.red;
          pixel[1] = holeStyle.green;
          pixel[2] = holeStyle.blue;
          pixel[3] = 255;
        }
      }
    }
  }
  if (legend == nullptr) return;
  // The bar goes directly under the area, not the picture, at the picture's column; without it
  // those rows stay black while the labels are still drawn.
  if (showLegendBar) {
    CopyRows(rendered, pictureWidth, legend->BarRow(), output, areaWidth, left, areaHeight, pictureWidth,
             legend->BarHeight());
  }
  CopyRows(legend->Labels().data(), pictureWidth, 0, output, areaWidth, left, areaHeight + legend->BarHeight(),
           pictureWidth, legend->LabelHeight());
}

}  // namespace fxhost
