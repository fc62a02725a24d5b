// PFM reading: the header parser and pixel decoder on the bytes in memory,
// and the file reader fxhost picks for them by their first bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/FrameReader.h"
#include "tools/fxhost/input/PfmFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    // Only the leading bytes a header can occupy are passed, as a reader would see them; any Error
    // skips to the file path below.
    const fxhost::PfmHeader header = fxhost::ParsePfmHeader(bytes.substr(0, fxhost::kPfmLongestHeader), "fuzz.pfm");
    QVX_FUZZ_REQUIRE(header.channels == 1 || header.channels == 3);
    QVX_FUZZ_REQUIRE(header.dataOffset <= bytes.size());
    // The previous check keeps this subtraction from wrapping, and comparing this way avoids
    // adding DataBytes to the offset.
    if (header.DataBytes() <= bytes.size() - header.dataOffset) {
      const fxhost::Image picture = fxhost::DecodePfmPixels(header, bytes.data() + header.dataOffset);
      QVX_FUZZ_REQUIRE(picture.width == header.width && picture.height == header.height);
      QVX_FUZZ_REQUIRE(picture.floats.size() == size_t{header.width} * header.height * header.channels);
    }
  } catch (const fxhost::Error&) {
  }

  const std::string path = qvx::fuzz::WriteScratchFile(data, size, ".pfm");
  // The reader is chosen from the path and the first 16 bytes.
  const auto reader = fxhost::ReaderFor(path, bytes.substr(0, 16));
  // Any other reader belongs to another format, so the input ends here.
  if (reader->FormatName() != "PFM") return 0;  // only fxhost's own reader runs here
  try {
    const fxhost::RawFrame frame = reader->Read(path, "fuzz.pfm", {});
    const fxhost::Image& picture = frame.picture;
    QVX_FUZZ_REQUIRE(picture.width >= 1 && picture.height >= 1);
    // A PFM frame must come back as 32-bit float samples.
    QVX_FUZZ_REQUIRE(frame.sampleType == fxhost::SampleType::kFloat32);
    QVX_FUZZ_REQUIRE(picture.floats.size() == size_t{picture.width} * picture.height * picture.channels);
  } catch (const fxhost::Error&) {
  }
  return 0;
}
