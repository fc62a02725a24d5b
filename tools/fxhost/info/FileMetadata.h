// `fxhost info FILE` on a picture or video fxhost wrote: the settings it
// recorded there (PNG text chunks; a video's container tags, read with ffprobe).
#pragma once

#include <string>

#include "tools/fxhost/base/Metadata.h"

namespace fxhost {

// True when the path names a PNG (by its signature) or a video (by its
// extension) rather than a module.
bool IsMediaFile(const std::string& path);

// The file's recorded settings, in the order stored. Throws Error when the
// file cannot be read, or ffprobe is missing for a video.
Metadata ReadMediaMetadata(const std::string& path);

}  // namespace fxhost
