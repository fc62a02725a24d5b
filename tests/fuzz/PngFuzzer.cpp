// PNG reading with its text chunks: the input is a whole file, read as a
// picture and for its recorded settings; the same bytes, minus a first byte
// that picks the chunk type, also go to the text chunk decoder directly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/PngText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qvx::fuzz::WriteScratchFile(data, size, ".png");
  try {
    const fxhost::Image picture = fxhost::ReadPng(path);
    QVX_FUZZ_REQUIRE(picture.width >= 1 && picture.width <= fxhost::kLargestSide);
    QVX_FUZZ_REQUIRE(picture.height >= 1 && picture.height <= fxhost::kLargestSide);
    QVX_FUZZ_REQUIRE(picture.channels >= 1 && picture.channels <= 4);
    QVX_FUZZ_REQUIRE(picture.bitDepth == 8 || picture.bitDepth == 16);
    QVX_FUZZ_REQUIRE(picture.samples.size() == size_t{picture.width} * picture.height * picture.channels);
    for (uint16_t sample : picture.samples) QVX_FUZZ_REQUIRE(sample <= picture.MaximumSample());
  } catch (const fxhost::Error&) {
  }
  try {
    for (const fxhost::MetadataEntry& entry : fxhost::ReadPngMetadata(path)) QVX_FUZZ_REQUIRE(!entry.key.empty());
  } catch (const fxhost::Error&) {
  }

  if (size >= 1) {
    static const char* const kTypes[] = {"tEXt", "zTXt", "iTXt"};
    const std::string_view chunk(reinterpret_cast<const char*>(data) + 1, size - 1);
    fxhost::MetadataEntry entry;
    if (fxhost::DecodePngTextChunk(kTypes[data[0] % 3], chunk, &entry)) QVX_FUZZ_REQUIRE(!entry.key.empty());
  }
  return 0;
}
