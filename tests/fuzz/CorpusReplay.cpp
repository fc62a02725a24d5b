// Runs the fuzz target over files and directories of inputs without libFuzzer,
// so every build (gcc, the sanitizer preset) replays the seed corpus and any
// reproducer as an ordinary test. Exit status 0 when every input ran through
// and, given -rss_limit_mb=N (libFuzzer's option), the process's peak memory
// stayed within N MB: an input that makes a parser take gigabytes is a
// finding even when it ends without a crash.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Replay(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::printf("replaying %s (%zu bytes)\n", file.string().c_str(), bytes.size());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// The peak resident memory so far, in MB.
long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
    return 2;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  size_t replayed = 0;
  long rssLimit = 0;
  for (int argument = 1; argument < argc; ++argument) {
    const std::string option = argv[argument];
    if (option.rfind("-rss_limit_mb=", 0) == 0) {
      rssLimit = std::stol(option.substr(14));
      continue;
    }
    const std::filesystem::path path(argv[argument]);
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) Replay(file);
      replayed += files.size();
    } else {
      Replay(path);
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  if (rssLimit > 0 && PeakMegabytes() > rssLimit) {
    std::fprintf(stderr, "peak memory %ld MB, above the limit of %ld MB\n", PeakMegabytes(), rssLimit);
    return 1;
  }
  std::printf("%zu inputs replayed, no finding; peak memory %ld MB\n", replayed, PeakMegabytes());
  return 0;
}
