// Choosing the depth channel of an OpenEXR file. 3D software writes depth as
// a float channel, often named Z and often inside a layer ("depth.Z",
// "ViewLayer.Depth.Z") or a part of a multi-part file. Pure logic on channel
// names; the OpenEXR reader lists a file's channels and reads the chosen one.
#pragma once

#include <string>
#include <vector>

namespace fxhost {

struct ExrChannelChoice {
  std::string channel;  // a full channel name, or empty
  std::string layer;    // a layer name: its depth channel; or empty
  bool fromFirstFrame = false;  // the channel is the one a sequence's first frame was read from
};

// True when the bytes begin like an OpenEXR file.
bool LooksLikeExr(const std::string& bytes);

// The name a channel goes by in a file of several parts: its part's name and
// a dot in front ("left" and "Z" make "left.Z") unless the channel's own name
// already begins so; in a file of one part, the channel's own name.
std::string QualifiedExrChannelName(const std::string& partName, const std::string& channel, int partCount);

// The default channel: one named Z, depth or distance (top level first, then
// the last part of a layered name, fewest dots first), else Y, else R, else
// the only one. Empty when none fits. With a layer, the same rule inside that layer.
std::string DefaultExrChannel(const std::vector<std::string>& names, const std::string& layer);

// The channel to read: the asked one, or the default. Throws Error naming the
// file's channels when the asked one is missing or none fits.
std::string ChooseExrChannel(const std::vector<std::string>& names, const ExrChannelChoice& choice,
                             const std::string& path);

}  // namespace fxhost
