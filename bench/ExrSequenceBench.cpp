// Reading depth sequences: the same frames as 32-bit float OpenEXR (one Z
// channel, as 3D packages write depth; ZIP, PIZ and uncompressed) and as 16-bit grey PNG, each
// rendered by the fxhost command line with --null (module load, GL context,
// the automatic range's sample and every frame included). The two run in
// turn, alternating which goes first, so both see the same load; the figures
// are frames per second of the whole command, the median over the rounds and
// the range of the per-round EXR/PNG ratio.
//   bench_exr_sequence [ROUNDS]
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/base/PngFile.h"

namespace {

struct Size {
  uint32_t width, height, frames;
};

// Metres, a slanted floor with a moving sphere-like bump: smooth with a little
// texture, as rendered depth is.
float Depth(uint32_t x, uint32_t y, uint32_t frame, const Size& size) {
  const float u = static_cast<float>(x) / static_cast<float>(size.width);
  const float v = static_cast<float>(y) / static_cast<float>(size.height);
  const float cx = 0.3f + 0.4f * static_cast<float>(frame) / static_cast<float>(size.frames);
  const float bump = std::exp(-((u - cx) * (u - cx) + (v - 0.5f) * (v - 0.5f)) * 20.0f);
  return 1.0f + 8.0f * v - 3.0f * bump + 0.01f * static_cast<float>((x * 7 + y * 13) % 5);
}

struct Compression {
  const char* name;
  Imf::Compression value;
};
const Compression kCompressions[] = {
    {"ZIP", Imf::ZIP_COMPRESSION}, {"PIZ", Imf::PIZ_COMPRESSION}, {"none", Imf::NO_COMPRESSION}};

// The PNG frames in the folder, the EXR frames in a subfolder per compression.
void WriteFrames(const std::filesystem::path& folder, const Size& size) {
  std::filesystem::create_directories(folder);
  for (const Compression& compression : kCompressions) std::filesystem::create_directories(folder / compression.name);
  for (uint32_t frame = 0; frame < size.frames; ++frame) {
    std::vector<float> metres;
    fxhost::Image millimetres(size.width, size.height, 1, 16);
    for (uint32_t y = 0; y < size.height; ++y) {
      for (uint32_t x = 0; x < size.width; ++x) {
        const float value = Depth(x, y, frame, size);
        metres.push_back(value);
        millimetres.At(x, y) = static_cast<uint16_t>(std::lround(value * 1000.0f));
      }
    }
    char name[64];
    std::snprintf(name, sizeof name, "depth_%04u", frame + 1);
    fxhost::WritePng((folder / (std::string(name) + ".png")).string(), millimetres, 6);
    for (const Compression& compression : kCompressions) {
      Imf::Header header(static_cast<int>(size.width), static_cast<int>(size.height));
      header.compression() = compression.value;
      header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
      Imf::OutputFile file((folder / compression.name / (std::string(name) + ".exr")).c_str(), header);
      Imf::FrameBuffer buffer;
      buffer.insert("Z", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(metres.data()), sizeof(float),
                                    sizeof(float) * size.width));
      file.setFrameBuffer(buffer);
      file.writePixels(static_cast<int>(size.height));
    }
  }
}

// Seconds for one `fxhost render -i PATTERN --null`.
double RenderSeconds(const std::string& pattern, const Size& size) {
  const std::string command = std::string("'") + QVX_BENCH_FXHOST_PATH + "' render '" + QVX_BENCH_MODULE_PATH +
                              "' -i '" + pattern + "' --frames " + std::to_string(size.frames) +
                              " --null --no-progress > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "qvx-bench-exr-sequence";
  std::filesystem::remove_all(scratch);
  const Size sizes[] = {{320, 240, 10}, {1280, 720, 30}};
  std::printf("%-14s %-5s %6s %9s %9s %24s\n", "frames", "EXR", "rounds", "EXR fps", "PNG fps",
              "EXR/PNG median [range]");
  for (const Size& size : sizes) {
    const std::filesystem::path folder =
        scratch / (std::to_string(size.width) + "x" + std::to_string(size.height));
    WriteFrames(folder, size);
    const std::string png = (folder / "depth_%04d.png").string();
    RenderSeconds(png, size);  // warm the file cache and the shader cache
    for (const Compression& compression : kCompressions) {
      const std::string exr = (folder / compression.name / "depth_%04d.exr").string();
      RenderSeconds(exr, size);
      std::vector<double> exrFps, pngFps, ratios;
      for (int round = 0; round < rounds; ++round) {
        double exrSeconds = 0.0, pngSeconds = 0.0;
        if (round % 2 == 0) {
          exrSeconds = RenderSeconds(exr, size);
          pngSeconds = RenderSeconds(png, size);
        } else {
          pngSeconds = RenderSeconds(png, size);
          exrSeconds = RenderSeconds(exr, size);
        }
        exrFps.push_back(size.frames / exrSeconds);
        pngFps.push_back(size.frames / pngSeconds);
        ratios.push_back(pngSeconds / exrSeconds);
      }
      char label[32];
      std::snprintf(label, sizeof label, "%ux%u x%u", size.width, size.height, size.frames);
      std::printf("%-14s %-5s %6d %9.1f %9.1f %10.2f [%.2f, %.2f]\n", label, compression.name, rounds,
                  Median(exrFps), Median(pngFps), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
      std::fflush(stdout);
    }
  }
  // QVX_BENCH_KEEP keeps the frames for a closer look.
  if (std::getenv("QVX_BENCH_KEEP") == nullptr) std::filesystem::remove_all(scratch);
  return 0;
}
