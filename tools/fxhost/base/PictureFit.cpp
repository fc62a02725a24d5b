#include "tools/fxhost/base/PictureFit.h"

#include <cmath>

namespace fxhost {

PixelRect FitPicture(uint32_t pictureWidth, uint32_t pictureHeight, const PixelRect& area) {
  if (pictureWidth == 0 || pictureHeight == 0 || area.width <= 0 || area.height <= 0) return {area.x, area.y, 0, 0};
  // Compare the aspects by cross-multiplying, in 64 bits: exact for any size.
  const int64_t widthByPictureHeight = static_cast<int64_t>(area.width) * pictureHeight;
  const int64_t heightByPictureWidth = static_cast<int64_t>(area.height) * pictureWidth;
  PixelRect fitted;
  if (widthByPictureHeight > heightByPictureWidth) {  // the area is wider: borders left and right
    fitted.height = area.height;
    fitted.width = static_cast<int>(std::lround(static_cast<double>(heightByPictureWidth) / pictureHeight));
  } else {  // taller (or the same aspect): borders above and below
    fitted.width = area.width;
    fitted.height = static_cast<int>(std::lround(static_cast<double>(widthByPictureHeight) / pictureWidth));
  }
  fitted.x = area.x + (area.width - fitted.width) / 2;
  fitted.y = area.y + (area.height - fitted.height) / 2;
  return fitted;
}

}  // namespace fxhost
