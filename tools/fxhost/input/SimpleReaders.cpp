// The PNG reader (fxhost's own through libpng) and the ffmpeg reader for
// every format fxhost does not read itself.
#include <utility>

#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/input/MediaDecoder.h"
#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

class PngReader : public FrameReader {
 public:
  std::string FormatName() const override { return "PNG"; }
  RawFrame Read(const std::string& path, const std::string&, const ReadChoice&) const override {
    RawFrame frame;
    frame.picture = ReadPng(path);
    frame.sampleType = SampleTypeOf(frame.picture);
    return frame;
  }
};

class MediaReader : public FrameReader {
 public:
  std::string FormatName() const override { return "ffmpeg"; }
  bool ReadsStillsOnly() const override { return false; }
  RawFrame Read(const std::string& path, const std::string& name, const ReadChoice& choice) const override {
    return ReadThroughMedia(path, name, {}, choice.stream);
  }
};

}  // namespace

RawFrame ReadThroughMedia(const std::string& path, const std::string& name,
                          const std::vector<std::string>& extraArguments, std::optional<uint32_t> stream) {
  // ffmpeg reads a local file through its file protocol, so a name that looks
  // like another protocol ("http:", "pipe:") is still the file.
  MediaInput input;
  input.arguments = extraArguments;
  input.arguments.insert(input.arguments.end(), {"-i", "file:" + path});
  input.name = name;
  input.path = path;  // the file's size bounds the picture it may declare
  RawFrame frame;
  auto media = std::make_shared<MediaInfo>();
  frame.picture = DecodeStill(input, media.get(), stream);
  frame.sampleType = SampleTypeOf(frame.picture);
  if (!media->codec.empty()) frame.media = std::move(media);
  return frame;
}

std::unique_ptr<FrameReader> MakePngReader() { return std::make_unique<PngReader>(); }
std::unique_ptr<FrameReader> MakeMediaReader() { return std::make_unique<MediaReader>(); }

}  // namespace fxhost
