// Where a picture goes in an area (play's window, a sized output, a sheet's
// tile): as large as the area allows with its aspect ratio kept, centred, the
// rest of the area left as a border.
#pragma once

#include <cstdint>

namespace fxhost {

struct PixelRect {
  int x = 0;  // left edge, in framebuffer pixels from the left
  int y = 0;  // bottom edge, in pixels from the bottom (GL's order)
  int width = 0;
  int height = 0;
};

// The largest rectangle of the picture's aspect inside the area, centred.
// Empty (zero width and height) when the area or the picture is empty.
PixelRect FitPicture(uint32_t pictureWidth, uint32_t pictureHeight, const PixelRect& area);

}  // namespace fxhost
