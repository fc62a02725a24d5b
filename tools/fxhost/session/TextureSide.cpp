/*
 * Refuses with Error a picture whose width or height is above the GL's largest texture side; a
 * side equal to it passes.
 */
#include "tools/fxhost/session/TextureSide.h"

#include "tools/fxhost/base/Error.h"

namespace fxhost {

void CheckTextureSide(uint32_t width, uint32_t height, int largestSide, const std::string& subject) {
  const auto largest = static_cast<uint32_t>(largestSide);
  if (width > largest || height > largest) {
    throw Error(subject + " is beyond this OpenGL's largest texture side " + std::to_string(largestSide));
  }
}

}  // namespace fxhost
