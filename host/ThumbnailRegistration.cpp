// The framework's stand-in thumbnail, drawn during static initialisation,
// before the host can make a request, and registered for code 42 unless the
// plug-in registers a picture of its own (which wins whichever is made first).
#include "framework/ThumbnailImage.h"
#include "framework/ThumbnailPicture.h"

namespace {
ThumbnailImage standInThumbnail(qvx::kThumbnailWidth, qvx::kThumbnailHeight, qvx::BuildThumbnailPixels(),
                                ThumbnailRole::kStandIn);
}  // namespace
