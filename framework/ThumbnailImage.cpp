/*
 * Builds a thumbnail from moved-in pixels sized to width times height and records it in a
 * module-wide pointer that GetThumbnail answers.
 */
#include "framework/ThumbnailImage.h"

#include <cstddef>
#include <utility>

namespace {
const ThumbnailImage* registeredThumbnail = nullptr;
bool registeredIsStandIn = false;
}  // namespace

ThumbnailImage::ThumbnailImage(uint32_t width_, uint32_t height_, std::vector<uint32_t>&& pixels_,
                               ThumbnailRole role)
    : width(width_), height(height_), pixels(std::move(pixels_)) {
  pixels_.clear();
  pixels.resize(static_cast<std::size_t>(width) * height, 0u);
  pixelData = pixels.data();
  const bool standIn = role == ThumbnailRole::kStandIn;
  // A kStandIn image is skipped only when a kPlugin image already holds the place; otherwise it
  // takes it.
  if (standIn && registeredThumbnail != nullptr && !registeredIsStandIn) return;
  registeredThumbnail = this;
  registeredIsStandIn = standIn;
}

const ThumbnailImage* GetThumbnail() { return registeredThumbnail; }
