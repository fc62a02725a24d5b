// OpenEXR for builds without the OpenEXR library: ffmpeg decodes a copy whose
// chosen channel is renamed so its decoder takes it (ExrChannelRenaming.h).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/ScratchFile.h"
#include "tools/fxhost/input/ExrChannelRenaming.h"
#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

class ExrReaderThroughMedia : public FrameReader {
 public:
  std::string FormatName() const override { return "OpenEXR"; }
  // Reads the whole file into memory, lets PrepareExrForDecoding choose and rename the channel,
  // then decodes a scratch copy through ffmpeg's reader.
  RawFrame Read(const std::string& path, const std::string& name, const ReadChoice& choice) const override {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("cannot open '" + name + "'");
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ExrForDecoding prepared = PrepareExrForDecoding(bytes, name, choice.exr);
    // The copy is a local, so it exists through the ReadThroughMedia call below.
    const ScratchFile copy(prepared.bytes, ".exr");
    std::vector<std::string> layer;
    // "-layer" is passed only when preparation picked a layer.
    if (!prepared.layer.empty()) layer = {"-layer", prepared.layer};
    // Messages name the channel, as in "depth.exr (channel Z)".
    RawFrame frame = ReadThroughMedia(copy.Path(), name + " (channel " + prepared.channel + ")", layer);
    // Channel names come from the preparation, since ffmpeg only sees the renamed copy.
    frame.channel = prepared.channel;
    frame.channels = prepared.channels;
    return frame;
  }
};

}  // namespace

std::unique_ptr<FrameReader> MakeExrReader() { return std::make_unique<ExrReaderThroughMedia>(); }

}  // namespace fxhost
