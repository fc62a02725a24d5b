/*
 * Picks which channel of an OpenEXR file holds depth, working only on the list of channel names.
 * ChooseExrChannel takes a requested full name as given or falls back to DefaultExrChannel,
 * throwing with the file's channel list when nothing fits. DefaultExrChannel tries depth-like
 * names, then Y, then R, then a lone channel, all inside an optional layer prefix.
 */
#include "tools/fxhost/input/ExrChannels.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

constexpr unsigned char kMagic[4] = {0x76, 0x2f, 0x31, 0x01};

std::string Lower(std::string text) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string LastPart(const std::string& name) {
  // "ViewLayer.Depth.Z" gives "Z"; a name with no dot is returned whole.
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

bool LooksLikeExr(const std::string& bytes) {
  // Eight bytes cover the four-byte magic number and the version field after it.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::string QualifiedExrChannelName(const std::string& partName, const std::string& channel, int partCount) {
  // A single-part file or an unnamed part adds no prefix.
  if (partCount <= 1 || partName.empty()) return channel;
  const std::string prefix = partName + ".";
  // Avoids doubling the prefix: part "left" and channel "left.Z" stay "left.Z".
  if (channel.compare(0, prefix.size(), prefix) == 0) return channel;
  return prefix + channel;
}

std::string DefaultExrChannel(const std::vector<std::string>& names, const std::string& layer) {
  // The names to choose among, without the layer's prefix.
  const std::string prefix = layer.empty() ? std::string() : layer + ".";
  std::vector<std::string> inside;
  for (const std::string& name : names) {
    // Requiring a longer name drops the bare layer name itself; with no layer, every non-empty
    // name is kept.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) inside.push_back(name.substr(prefix.size()));
  }
  const auto isDepth = [](const std::string& part) {
    const std::string lower = Lower(part);
    // Case-insensitive, so "Z", "DEPTH" and "Distance" all count.
    return lower == "z" || lower == "depth" || lower == "distance";
  };
  for (const std::string& name : inside) {
    if (isDepth(name)) return prefix + name;
  }
  // Layered depth: the fewest dots first, then header order.
  const std::string* best = nullptr;
  for (const std::string& name : inside) {
    if (!isDepth(LastPart(name))) continue;
    // Strict comparison keeps the earlier name on a tie: "depth.Z" (one dot) beats "a.b.Z" (two),
    // and of two one-dot names the first listed wins.
    if (best == nullptr || std::count(name.begin(), name.end(), '.') < std::count(best->begin(), best->end(), '.')) {
      best = &name;
    }
  }
  if (best != nullptr) return prefix + *best;
  for (const char* plain : {"Y", "R"}) {
    // Unlike the depth names, Y and R must match exactly and case-sensitively.
    if (std::find(inside.begin(), inside.end(), plain) != inside.end()) return prefix + plain;
  }
  if (inside.size() == 1) return prefix + inside.front();
  return {};
}

std::string ChooseExrChannel(const std::vector<std::string>& names, const ExrChannelChoice& choice,
                             const std::string& path) {
  if (!choice.channel.empty()) {
    // The asked name must match a full channel name exactly; the layer is not applied to it.
    if (std::find(names.begin(), names.end(), choice.channel) == names.end()) {
      throw Error("'" + path + "' has no channel '" + choice.channel + "'; its channels: " + Joined(names) +
                  (choice.fromFirstFrame ? std::string("; every frame of a sequence is read from the channel of its "
                                                       "first frame, so each must have it")
                                         : std::string()));
    }
    return choice.channel;
  }
  const std::string chosen = DefaultExrChannel(names, choice.layer);
  if (chosen.empty()) {
    throw Error("'" + path + "' has no depth channel" +
                (choice.layer.empty() ? std::string() : " in the layer '" + choice.layer + "'") +
                " fxhost can pick by itself; choose one with --channel (its channels: " + Joined(names) + ")");
  }
  return chosen;
}

}  // namespace fxhost
