// The recorded-settings reader of `fxhost info FILE`. An input that starts
// like a PNG or a program library is a file handed to ReadFileSettings; any
// other input is taken as ffprobe's JSON answer with a video's container
// tags, the part that would otherwise run ffprobe.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/info/FileMetadata.h"
#include "tools/fxhost/module/ModuleFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
  if (png || fxhost::HasAnyLibraryHeader(data, size)) {
    const std::string path = qvx::fuzz::WriteScratchFile(data, size, png ? ".png" : ".bin");
    try {
      const fxhost::FileSettings settings = fxhost::ReadFileSettings(path);
      QVX_FUZZ_REQUIRE(settings.holdsLibrary != png);
      QVX_FUZZ_REQUIRE(settings.holdsLibrary == !settings.unreadable.empty());
    } catch (const fxhost::Error&) {
      QVX_FUZZ_REQUIRE(png);  // a library is named, never an error
    }
    return 0;
  }
  try {
    fxhost::ParseProbeTags(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const fxhost::Error&) {
  }
  return 0;
}
