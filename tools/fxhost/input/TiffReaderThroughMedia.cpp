// TIFF for builds without libtiff: ffmpeg reads it.
#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

class TiffReaderThroughMedia : public FrameReader {
 public:
  std::string FormatName() const override { return "TIFF"; }
  RawFrame Read(const std::string& path, const std::string& name, const ReadChoice&) const override {
    return ReadThroughMedia(path, name);
  }
};

}  // namespace

std::unique_ptr<FrameReader> MakeTiffReader() { return std::make_unique<TiffReaderThroughMedia>(); }

}  // namespace fxhost
