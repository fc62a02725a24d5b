// OpenEXR reading through the library: the input is a whole file, read with
// the default channel and then once with each channel the file offers (at
// most a few), as --channel would ask for them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/FrameReader.h"

namespace {

constexpr size_t kChannelsTried = 4;

void CheckFrame(const fxhost::RawFrame& frame) {
  const fxhost::Image& picture = frame.picture;
  QVX_FUZZ_REQUIRE(picture.width >= 1 && picture.height >= 1);
  QVX_FUZZ_REQUIRE(picture.samples.size() == size_t{picture.width} * picture.height * picture.channels);
  QVX_FUZZ_REQUIRE(std::find(frame.channels.begin(), frame.channels.end(), frame.channel) != frame.channels.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qvx::fuzz::WriteScratchFile(data, size, ".exr");
  const auto reader = fxhost::ReaderFor(path, std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 16)));
  if (reader->FormatName() != "OpenEXR") return 0;  // ffmpeg's reader is not fuzzed here
  fxhost::RawFrame frame;
  try {
    frame = reader->Read(path, "fuzz.exr", {});
    CheckFrame(frame);
  } catch (const fxhost::Error&) {
    return 0;
  }
  for (size_t index = 0; index < std::min(frame.channels.size(), kChannelsTried); ++index) {
    fxhost::ReadChoice choice;
    choice.exr.channel = frame.channels[index];
    try {
      const fxhost::RawFrame chosen = reader->Read(path, "fuzz.exr", choice);
      CheckFrame(chosen);
      QVX_FUZZ_REQUIRE(chosen.channel == choice.exr.channel);
    } catch (const fxhost::Error&) {
    }
  }
  return 0;
}
