// For builds without the OpenEXR library (the Windows cross build): ffmpeg's
// EXR decoder reads only R, G, B, A and Y, so fxhost hands it a copy of the
// file whose header names the chosen channel Y and every other channel
// something ffmpeg skips. The names keep their lengths, so nothing else in
// the file moves. Builds with the library read OpenEXR in process instead.
#pragma once

#include <string>
#include <vector>

#include "tools/fxhost/input/ExrChannels.h"

namespace fxhost {

struct ExrForDecoding {
  std::string bytes;      // the file with the chosen channel renamed
  std::string layer;      // what to pass as ffmpeg's -layer ("" for none)
  std::string channel;    // the chosen channel's own name, for messages
  std::vector<std::string> channels;  // every channel of the file
};

// Picks the channel and makes the copy. Throws Error naming the file's
// channels when the asked one is missing or none fits.
ExrForDecoding PrepareExrForDecoding(const std::string& bytes, const std::string& path,
                                     const ExrChannelChoice& choice);

}  // namespace fxhost
