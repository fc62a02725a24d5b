// How the module's rendering becomes the frame fxhost writes, after the
// module's frame and outside it:
//  - the picture placed in the output size, centred, with black bars when
//    its shape differs (--size keeps the input's aspect unless --stretch);
//  - pixels without depth (holes: outside the valid rule, see ValidDepth.h)
//    shown in a colour of the user's, or transparent (--hole-color);
//  - the legend's bar and labels under it (--legend, see Legend.h).
// Without any of these the rendering is the frame, and no layout is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

class Legend;

struct HoleStyle {
  bool shown = false;        // off: holes keep what the module drew there
  bool transparent = false;  // alpha 0 instead of a colour
  uint8_t red = 0, green = 0, blue = 0;
};

// "#RRGGBB" or "transparent". Throws Error for anything else.
HoleStyle ParseHoleStyle(const std::string& text);

class FrameLayout {
 public:
  // The picture is pictureWidth x pictureHeight; the area it is placed in
  // areaWidth x areaHeight (at least the picture's size). The legend, when
  // given, must outlive the layout.
  FrameLayout(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t areaWidth, uint32_t areaHeight,
              const Legend* legend, HoleStyle holes);

  uint32_t Width() const { return areaWidth; }
  // The area plus the legend's bar and labels (with a legend, rounded up to
  // a multiple of 4).
  uint32_t Height() const;
  // The picture's top-left corner in the output.
  uint32_t PictureLeft() const { return (areaWidth - pictureWidth) / 2; }
  uint32_t PictureTop() const { return (areaHeight - pictureHeight) / 2; }

  // The output frame from the module's rendering (the whole render target,
  // rows top first) and the picture's holes (empty: none). Without
  // showLegendBar the legend's place stays black (a sheet's input tile).
  void Compose(const uint8_t* rendered, const std::vector<uint8_t>& holes, uint8_t* output,
               bool showLegendBar = true) const;

 private:
  uint32_t pictureWidth;
  uint32_t pictureHeight;
  uint32_t areaWidth;
  uint32_t areaHeight;
  const Legend* legend;
  HoleStyle holeStyle;
};

}  // namespace fxhost
