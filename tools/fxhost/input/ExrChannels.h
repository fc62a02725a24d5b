// Choosing the depth channel of an OpenEXR file. 3D software writes depth as
// a float channel, often named Z and often inside a layer ("depth.Z",
// "ViewLayer.Depth.Z"); ffmpeg's EXR decoder reads only R, G, B, A and Y.
// fxhost reads the file's channel list (the header only; the pixels stay
// ffmpeg's work), picks one channel, and hands ffmpeg a copy whose header
// names that channel Y and every other channel something ffmpeg skips. The
// names keep their lengths, so nothing else in the file moves.
#pragma once

#include <string>
#include <vector>

namespace fxhost {

struct ExrChannelChoice {
  std::string channel;  // a full channel name, or empty
  std::string layer;    // a layer name: its depth channel; or empty
};

struct ExrForDecoding {
  std::string bytes;      // the file with the chosen channel renamed
  std::string layer;      // what to pass as ffmpeg's -layer ("" for none)
  std::string channel;    // the chosen channel's own name, for messages
};

// True when the bytes begin like an OpenEXR file.
bool LooksLikeExr(const std::string& bytes);

// The channel names in header order. Throws Error for a damaged header.
std::vector<std::string> ExrChannelNames(const std::string& bytes, const std::string& path);

// The default channel: one named Z, depth or distance (top level first, then
// the last part of a layered name), else Y, else R, else the only one.
// Empty when none fits. With a layer, the same rule inside that layer.
std::string DefaultExrChannel(const std::vector<std::string>& names, const std::string& layer);

// Picks the channel and makes the copy. Throws Error naming the file's
// channels when the asked one is missing or none fits.
ExrForDecoding PrepareExrForDecoding(const std::string& bytes, const std::string& path,
                                     const ExrChannelChoice& choice);

}  // namespace fxhost
