#include "tools/fxhost/input/ExrChannelRenaming.h"

#include <cstdint>
#include <vector>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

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

}  // namespace

ExrForDecoding PrepareExrForDecoding(const std::string& bytes, const std::string& path,
                                     const ExrChannelChoice& choice) {
  const std::vector<ChannelEntry> channels = ReadChannels(bytes, path);
  std::vector<std::string> names;
  for (const ChannelEntry& entry : channels) names.push_back(entry.name);

  const std::string chosen = ChooseExrChannel(names, choice, path);

  // The chosen name ends in Y and what stands before it becomes ffmpeg's
  // layer; every other name ends in '_', which ffmpeg skips.
  ExrForDecoding result;
  result.bytes = bytes;
  result.channel = chosen;
  result.channels = names;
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
