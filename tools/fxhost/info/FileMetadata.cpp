/*
 * Reads the settings recorded in a picture or video without loading the file. ReadFileSettings
 * refuses missing paths and folders, then sends files that open with the PNG signature to the PNG
 * text reader. Files that begin with a library header are reported as unreadable. Everything else
 * goes to ffprobe, whose JSON answer ParseProbeTags turns into key and value entries in stored
 * order.
 */
#include "tools/fxhost/info/FileMetadata.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/JsonReader.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/module/ModuleFile.h"

namespace fxhost {
namespace {

constexpr const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool StartsWithPngSignature(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char start[8] = {};
  // Reads exactly 8 bytes, so a file shorter than that fails the read and counts as no PNG; sizeof
  // start leaves out the literal's terminating NUL.
  return file.read(start, sizeof start) && std::memcmp(start, kPngSignature, sizeof start) == 0;
}

// ffprobe names the file through its file protocol, so a name such as
// "12:30.mkv" or "concat:a|b" is the file of that name, not a protocol.
FileSettings ReadContainerTags(const std::string& path) {
  const std::string ffprobe = FindProgram("ffprobe");
  if (ffprobe.empty()) {
    throw Error("reading a video's settings needs ffprobe (from ffmpeg), and it is not on PATH");
  }
  ChildProcess probe(ffprobe, {"-v", "error", "-show_entries", "format_tags", "-of", "json", "file:" + path},
                     ChildOutput::kRead);
  const std::string output = probe.ReadToEnd();
  FileSettings settings;
  // A failed ffprobe run is not thrown: its last output line, or a fixed phrase when there is
  // none, becomes the reason printed beside the empty settings.
  if (!probe.Wait()) {
    settings.unreadable = probe.LastOutputLine();
    if (settings.unreadable.empty()) settings.unreadable = "ffprobe cannot read it";
    return settings;
  }
  settings.entries = ParseProbeTags(output);
  return settings;
}

}  // namespace

Metadata ParseProbeTags(std::string_view json) {
  const JsonValue answer = ParseJson(json);
  Metadata metadata;
  const JsonValue* format = answer.Member("format");
  const JsonValue* tags = format != nullptr ? format->Member("tags") : nullptr;
  if (tags == nullptr) return metadata;
  for (const auto& [key, value] : tags->members) {
    metadata.push_back({key, value.text});  // a string's bytes, or a number as written
  }
  return metadata;
}

FileSettings ReadFileSettings(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw; a failed status reads as not existing, so unreachable
  // paths get the same message as missing ones.
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw Error("'" + path + "' does not exist");
  if (std::filesystem::is_directory(status)) throw Error("'" + path + "' is a folder, not a file");
  FileSettings settings;
  if (StartsWithPngSignature(path)) {
    settings.entries = ReadPngMetadata(path);
    return settings;
  }
  const std::string start = ReadFileStart(path);
  settings.holdsLibrary = HasAnyLibraryHeader(reinterpret_cast<const unsigned char*>(start.data()), start.size());
  if (settings.holdsLibrary) {
    settings.unreadable = "it holds a program library, not a picture or video";
    return settings;
  }
  return ReadContainerTags(path);
}

}  // namespace fxhost
