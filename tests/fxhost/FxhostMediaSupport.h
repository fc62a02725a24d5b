// Making the inputs fxhost reads through ffmpeg, inside the tests: running
// ffmpeg on pictures the test wrote, and writing small OpenEXR files (ffmpeg
// writes only one channel named Y; depth comes in named channels and layers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::test {

// Runs ffmpeg with the arguments (each quoted; no shell meaning) in the
// folder, quietly, overwriting. Returns its error text; empty on success.
std::string RunFfmpeg(const std::vector<std::string>& arguments, const std::string& folder);

struct ExrChannel {
  std::string name;
  bool half = false;          // half floats, else 32-bit floats
  std::vector<float> values;  // width * height, rows top first
};

// An uncompressed scanline OpenEXR file with the channels (sorted by name,
// as the format wants).
void WriteExr(const std::string& path, uint32_t width, uint32_t height, std::vector<ExrChannel> channels);

// The value a float becomes as a half float (round to nearest even).
float RoundToHalf(float value);

}  // namespace qvx::test
