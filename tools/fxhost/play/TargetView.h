// The GL side of what the module drew into fxhost's render target: shown in
// the window (upright, aspect kept, the rest of the window cleared) and read
// back for saving.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fxhost/base/PictureFit.h"

namespace fxhost {

class RenderTarget;

// Clears the window's framebuffer and, with a target, draws its picture
// fitted into the area (framebuffer pixels). Leaves framebuffer 0 bound.
void ShowTarget(const RenderTarget* target, const PixelRect& area);

// The target's pixels, RGBA8, rows as render writes them (the framebuffer's
// row 0 is the picture's top row). Throws Error when the GL reports one.
std::vector<uint8_t> ReadTarget(const RenderTarget& target);

}  // namespace fxhost
