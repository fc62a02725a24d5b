#include "tools/fxhost/input/ExrChannels.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

constexpr unsigned char kMagic[4] = {0x76, 0x2f, 0x31, 0x01};

struct ChannelEntry {
  std::string name;
  size_t offset;  // of the name's first byte in the file
};

// Walks the first header's attributes to the channel list.
std::vector<ChannelEntry> ReadChannels(const std::string& bytes, const std::string& path) {
  const auto damaged = [&](const std::string& why) { return Error("'" + path + "' is a damaged OpenEXR file: " + why); };
  if (!LooksLikeExr(bytes)) throw Error("'" + path + "' is not an OpenEXR file");
  size_t at = 8;  // magic number and version field
  auto readText = [&]() {
    const size_t end = bytes.find('\0', at);
    if (end == std::string::npos || end - at > 255) throw damaged("a name runs past its end");
    std::string text = bytes.substr(at, end - at);
    at = end + 1;
    return text;
  };
  auto readInt = [&]() {
    if (at + 4 > bytes.size()) throw damaged("the header ends early");
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    at += 4;
    return value;
  };
  while (true) {
    if (at >= bytes.size()) throw damaged("the header ends early");
    if (bytes[at] == '\0') break;  // the end of the header
    const std::string name = readText();
    const std::string type = readText();
    const uint32_t size = readInt();
    if (size > bytes.size() - at) throw damaged("the attribute '" + name + "' runs past the file's end");
    const size_t end = at + size;
    if (name == "channels" && type == "chlist") {
      std::vector<ChannelEntry> channels;
      while (at < end && bytes[at] != '\0') {
        const size_t offset = at;
        const std::string channel = readText();
        if (at + 16 > end) throw damaged("the channel list ends early");
        at += 16;  // pixel type, linear flag and reserved bytes, sampling
        channels.push_back({channel, offset});
      }
      if (channels.empty()) throw damaged("no channel");
      return channels;
    }
    at = end;
  }
  throw damaged("no channel list");
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string LastPart(const std::string& name) {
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
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::vector<std::string> ExrChannelNames(const std::string& bytes, const std::string& path) {
  std::vector<std::string> names;
  for (const ChannelEntry& entry : ReadChannels(bytes, path)) names.push_back(entry.name);
  return names;
}

std::string DefaultExrChannel(const std::vector<std::string>& names, const std::string& layer) {
  // The names to choose among, without the layer's prefix.
  const std::string prefix = layer.empty() ? std::string() : layer + ".";
  std::vector<std::string> inside;
  for (const std::string& name : names) {
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) inside.push_back(name.substr(prefix.size()));
  }
  const auto isDepth = [](const std::string& part) {
    const std::string lower = Lower(part);
    return lower == "z" || lower == "depth" || lower == "distance";
  };
  for (const std::string& name : inside) {
    if (isDepth(name)) return prefix + name;
  }
  // Layered depth: the fewest dots first, then header order.
  const std::string* best = nullptr;
  for (const std::string& name : inside) {
    if (!isDepth(LastPart(name))) continue;
    if (best == nullptr || std::count(name.begin(), name.end(), '.') < std::count(best->begin(), best->end(), '.')) {
      best = &name;
    }
  }
  if (best != nullptr) return prefix + *best;
  for (const char* plain : {"Y", "R"}) {
    if (std::find(inside.begin(), inside.end(), plain) != inside.end()) return prefix + plain;
  }
  if (inside.size() == 1) return prefix + inside.front();
  return {};
}

ExrForDecoding PrepareExrForDecoding(const std::string& bytes, const std::string& path,
                                     const ExrChannelChoice& choice) {
  const std::vector<ChannelEntry> channels = ReadChannels(bytes, path);
  std::vector<std::string> names;
  for (const ChannelEntry& entry : channels) names.push_back(entry.name);

  std::string chosen = choice.channel;
  if (!chosen.empty()) {
    if (std::find(names.begin(), names.end(), chosen) == names.end()) {
      throw Error("'" + path + "' has no channel '" + chosen + "'; its channels: " + Joined(names));
    }
  } else {
    chosen = DefaultExrChannel(names, choice.layer);
    if (chosen.empty()) {
      throw Error("'" + path + "' has no depth channel" +
                  (choice.layer.empty() ? std::string() : " in the layer '" + choice.layer + "'") +
                  " fxhost can pick by itself; choose one with --channel (its channels: " + Joined(names) + ")");
    }
  }

  // The chosen name ends in Y and what stands before it becomes ffmpeg's
  // layer; every other name ends in '_', which ffmpeg skips.
  ExrForDecoding result;
  result.bytes = bytes;
  result.channel = chosen;
  for (const ChannelEntry& entry : channels) {
    const size_t last = entry.offset + entry.name.size() - 1;
    result.bytes[last] = entry.name == chosen ? 'Y' : '_';
  }
  result.layer = chosen.substr(0, chosen.size() - 1);
  // Two channels of the same name: only the first keeps its Y.
  bool seen = false;
  for (const ChannelEntry& entry : channels) {
    if (entry.name != chosen) continue;
    if (seen) result.bytes[entry.offset + entry.name.size() - 1] = '_';
    seen = true;
  }
  return result;
}

}  // namespace fxhost
