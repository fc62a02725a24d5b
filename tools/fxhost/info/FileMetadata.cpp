#include "tools/fxhost/info/FileMetadata.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {
namespace {

constexpr const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool StartsWithPngSignature(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char start[8] = {};
  return file.read(start, sizeof start) && std::memcmp(start, kPngSignature, sizeof start) == 0;
}

bool HasVideoExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* video : {".mp4", ".mov", ".mkv", ".webm", ".avi", ".nut"})
    if (extension == video) return true;
  return false;
}

// ffprobe prints "TAG:key=value" lines, one per container tag.
Metadata ReadVideoTags(const std::string& path) {
  const std::string ffprobe = FindProgram("ffprobe");
  if (ffprobe.empty()) {
    throw Error("reading a video's settings needs ffprobe (from ffmpeg), and it is not on PATH");
  }
  ChildProcess probe(ffprobe,
                     {"-v", "error", "-show_entries", "format_tags", "-of", "default=noprint_wrappers=1", path},
                     ChildOutput::kRead);
  const std::string output = probe.ReadToEnd();
  const bool answered = probe.Wait();
  if (!answered) throw Error("ffprobe cannot read '" + path + "': " + probe.LastOutputLine());
  Metadata metadata;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("TAG:", 0) != 0) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    metadata.push_back({line.substr(4, equals - 4), line.substr(equals + 1)});
  }
  return metadata;
}

}  // namespace

bool IsMediaFile(const std::string& path) { return StartsWithPngSignature(path) || HasVideoExtension(path); }

Metadata ReadMediaMetadata(const std::string& path) {
  if (!std::filesystem::exists(path)) throw Error("'" + path + "' does not exist");
  if (StartsWithPngSignature(path)) return ReadPngMetadata(path);
  return ReadVideoTags(path);
}

}  // namespace fxhost
