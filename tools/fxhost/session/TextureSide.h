// The check every command makes before it hands the GL a picture: no side
// beyond the largest texture this GL takes (GL_MAX_TEXTURE_SIZE, asked once
// its context is current). Failing it early gives the user one clear line
// instead of a GL error from deep inside a frame.
#pragma once

#include <cstdint>
#include <string>

namespace fxhost {

// Throws Error "<subject> is beyond this OpenGL's largest texture side N"
// when the width or the height is above largestSide. The subject names the
// picture as the user knows it ("the picture 20000x100", "--tile 20000x100").
void CheckTextureSide(uint32_t width, uint32_t height, int largestSide, const std::string& subject);

}  // namespace fxhost
