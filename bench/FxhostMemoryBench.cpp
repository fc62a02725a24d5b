// Peak resident memory of `fxhost render --null` for one large frame, per
// pixel, GL driver included: fxhost is run as a user runs it, and its peak
// resident set comes from the kernel (wait4's ru_maxrss) once it has ended.
// Inputs: an 8-bit grey PNG, a 16-bit grey PNG and a float OpenEXR file (the
// last written by ffmpeg's encoder, at most 16000 a side, as ffmpeg takes no
// larger picture), each a horizontal ramp, made here.
//
//   bench_fxhost_memory [--side N] [--repeat N] [--fxhost PATH] [--folder DIR]
//
// Prints one row per input: file size, peak resident bytes (lowest and
// highest of the repeats), bytes per pixel, and whether that is within the
// bound docs/reliability.md states (16 bytes per pixel).
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kBoundBytesPerPixel = 16.0;

// The peak resident bytes of a program run to its end, its output discarded;
// -1 when it could not run or failed.
long long PeakResidentBytes(const std::vector<std::string>& command, std::string* failure) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *failure = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return -1;
  }
  return static_cast<long long>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// A ramp from 0 at the left to the largest value at the right, every row
// alike, written row by row (no picture in memory).
bool WriteRampPng(const std::string& path, uint32_t side, int bitDepth) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, side, side, bitDepth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_FILTER_UP);  // rows after the first are zeros
  png_write_info(png, info);
  const size_t bytesPerSample = bitDepth / 8;
  std::vector<png_byte> row(side * bytesPerSample);
  const uint32_t most = bitDepth == 16 ? 65535u : 255u;
  for (uint32_t x = 0; x < side; ++x) {
    const uint32_t value = side > 1 ? static_cast<uint32_t>(static_cast<uint64_t>(x) * most / (side - 1)) : 0;
    if (bitDepth == 16) {
      row[2 * x] = static_cast<png_byte>(value >> 8);
      row[2 * x + 1] = static_cast<png_byte>(value & 0xFF);
    } else {
      row[x] = static_cast<png_byte>(value);
    }
  }
  for (uint32_t y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WriteRampExr(const std::string& path, uint32_t side) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i 'gradients=s=" + size +
                              ":c0=black:c1=white:x0=0:y0=0:x1=" + std::to_string(side - 1) +
                              ":y1=0,format=grayf32le' -frames:v 1 -c:v exr -compression zip16 '" + path + "'";
  return std::system(command.c_str()) == 0;
}

struct Input {
  const char* name;
  std::string path;
  uint32_t side = 0;
  bool made = false;
};

// ffmpeg (which reads OpenEXR for fxhost today, and writes it here) refuses
// pictures whose (width + 128) x (height + 128) reaches 2^31 / 8.
constexpr uint32_t kLargestFfmpegSide = 16000;

void Usage() {
  std::fprintf(stderr, "usage: bench_fxhost_memory [--side N] [--repeat N] [--fxhost PATH] [--folder DIR]\n");
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t side = 16384;
  int repeat = 1;
  std::string fxhost = QVX_BENCH_FXHOST_PATH;
  std::string folder = (std::filesystem::temp_directory_path() / "qvx-memory-bench").string();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    const std::string value = argv[++i];
    if (option == "--side") side = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    else if (option == "--repeat") repeat = std::max(1, std::atoi(value.c_str()));
    else if (option == "--fxhost") fxhost = value;
    else if (option == "--folder") folder = value;
    else {
      Usage();
      return 2;
    }
  }
  if (side < 2 || side > 16384) {
    std::fprintf(stderr, "--side must lie in 2..16384\n");
    return 2;
  }
  std::filesystem::create_directories(folder);

  std::vector<Input> inputs = {{"8-bit grey PNG", folder + "/grey8.png", side},
                               {"16-bit grey PNG", folder + "/grey16.png", side},
                               {"float OpenEXR", folder + "/float.exr", std::min(side, kLargestFfmpegSide)}};
  inputs[0].made = WriteRampPng(inputs[0].path, inputs[0].side, 8);
  inputs[1].made = WriteRampPng(inputs[1].path, inputs[1].side, 16);
  inputs[2].made = WriteRampExr(inputs[2].path, inputs[2].side);

  std::printf("fxhost render -i INPUT --null, one frame of INPUT's size, %d run%s each\n", repeat,
              repeat == 1 ? "" : "s");
  std::string failure;
  const long long baseline = PeakResidentBytes({fxhost, "render", "--size", "16x16", "--null", "-q"}, &failure);
  std::printf("fixed cost (the built-in scene at 16x16): %.1f MB\n\n", static_cast<double>(baseline) / 1e6);
  std::printf("%-16s %12s %10s %12s %12s %10s %s\n", "input", "size", "file MB", "peak MB min", "peak MB max",
              "bytes/px", "within 16/px");
  int over = 0;
  for (const Input& input : inputs) {
    if (!input.made) {
      std::printf("%-16s (could not be written; is ffmpeg on PATH?)\n", input.name);
      continue;
    }
    long long lowest = -1;
    long long highest = -1;
    for (int run = 0; run < repeat; ++run) {
      const long long peak = PeakResidentBytes({fxhost, "render", "-i", input.path, "--null", "-q"}, &failure);
      if (peak < 0) {
        lowest = -1;
        break;
      }
      lowest = lowest < 0 ? peak : std::min(lowest, peak);
      highest = std::max(highest, peak);
    }
    const double fileMegabytes = static_cast<double>(std::filesystem::file_size(input.path)) / 1e6;
    const std::string size = std::to_string(input.side) + "x" + std::to_string(input.side);
    const double pixels = static_cast<double>(input.side) * input.side;
    if (lowest < 0) {
      std::printf("%-16s %12s %10.2f fxhost failed (%s)\n", input.name, size.c_str(), fileMegabytes, failure.c_str());
      ++over;
      continue;
    }
    const double perPixel = static_cast<double>(highest) / pixels;
    if (perPixel > kBoundBytesPerPixel) ++over;
    std::printf("%-16s %12s %10.2f %12.1f %12.1f %10.2f %s\n", input.name, size.c_str(), fileMegabytes,
                static_cast<double>(lowest) / 1e6,
                static_cast<double>(highest) / 1e6, perPixel, perPixel <= kBoundBytesPerPixel ? "yes" : "NO");
  }
  std::filesystem::remove_all(folder);
  return over == 0 ? 0 : 1;
}
