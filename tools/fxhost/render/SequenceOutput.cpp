/*
 * Finds the files already on disk that a numbered PNG pattern names and decides which of them
 * block a render and which must go after it. ExistingSequenceFrames either lists the folder and
 * matches each name against the pattern's literal prefix and suffix, or, when the number sits in a
 * folder name, probes the numbered paths one by one. CheckSequenceOutput sorts the frames it finds
 * into those this render writes and stale ones, and RemoveStaleFrames deletes the stale list once
 * the render is done.
 */
#include "tools/fxhost/render/SequenceOutput.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"
#include "tools/fxhost/base/OutputGuard.h"

namespace fxhost {
namespace {

// The literal text around the pattern's one number ("%%" read as "%").
struct PatternParts {
  std::string prefix;
  std::string suffix;
};

// "%%" adds a literal '%'; any other '%' skips to its 'd' or 'u' and switches to the suffix, e.g.
// "f_%04d.png" gives "f_" and ".png".
PatternParts SplitPattern(const std::string& pattern) {
  PatternParts parts;
  std::string* current = &parts.prefix;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      *current += pattern[i];
    } else if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      *current += '%';
      ++i;
    } else {
      while (i < pattern.size() && pattern[i] != 'd' && pattern[i] != 'u') ++i;
      current = &parts.suffix;
    }
  }
  return parts;
}

// The number a file name holds when it is exactly what the pattern makes of it.
bool MatchNumber(const std::string& name, const std::string& filePattern, const PatternParts& parts,
                 uint64_t* number) {
  // The name must be longer than prefix plus suffix, so at least one digit sits between them.
  if (name.size() <= parts.prefix.size() + parts.suffix.size()) return false;
  if (name.compare(0, parts.prefix.size(), parts.prefix) != 0) return false;
  if (name.compare(name.size() - parts.suffix.size(), parts.suffix.size(), parts.suffix) != 0) return false;
  const std::string digits = name.substr(parts.prefix.size(), name.size() - parts.prefix.size() - parts.suffix.size());
  // At most 9 digits, so stoull never overflows; a sign, a space or a letter fails here.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return false;
  }
  *number = std::stoull(digits);
  // Re-formatting must give back the exact name, so the padding must match: "f_12.png" under
  // "f_%04d.png" reads 12 but would be formatted as "f_0012.png", so it is rejected.
  return FormatNumberPattern(filePattern, *number) == name;
}

std::string Range(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return paths.front();
  return paths.front() + " to " + paths.back();
}

}  // namespace

std::vector<SequenceFrameFile> ExistingSequenceFrames(const std::string& pattern, uint64_t frameCount) {
  std::vector<SequenceFrameFile> frames;
  std::error_code error;
  const std::filesystem::path patternPath(pattern);
  const std::string folderText = patternPath.parent_path().string();
  if (folderText.find('%') == std::string::npos) {
    // A bare file name has an empty parent, which means the current folder.
    const std::filesystem::path folder = folderText.empty() ? std::filesystem::path(".") : patternPath.parent_path();
    const std::string filePattern = patternPath.filename().string();
    const PatternParts parts = SplitPattern(filePattern);
    // A missing or unreadable folder gives no frames; errors go into error and are not thrown.
    if (!std::filesystem::is_directory(folder, error)) return frames;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      uint64_t number = 0;
      if (MatchNumber(entry.path().filename().string(), filePattern, parts, &number)) {
        frames.push_back({number, FormatNumberPattern(pattern, number)});
      }
    }
  } else {
    // Numbers 0 to frameCount + 1 are always tried; after that, the first missing path ends the
    // search.
    for (uint64_t number = 0;; ++number) {
      const std::string path = FormatNumberPattern(pattern, number);
      const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
      if (exists) frames.push_back({number, path});
      else if (number > frameCount) break;
    }
  }
  // The folder's listing order is unspecified, so the frames are sorted by number.
  std::sort(frames.begin(), frames.end(),
            [](const SequenceFrameFile& a, const SequenceFrameFile& b) { return a.number < b.number; });
  return frames;
}

std::vector<std::string> CheckSequenceOutput(const std::string& pattern, uint64_t frameCount, uint64_t first,
                                             uint64_t last, const GuardedInputs& inputs, bool overwrite) {
  const std::vector<SequenceFrameFile> existing = ExistingSequenceFrames(pattern, frameCount);
  std::vector<std::string> paths;
  std::vector<std::string> stale;
  for (const SequenceFrameFile& frame : existing) {
    const std::string input = inputs.Matching(frame.path);
    if (!input.empty()) throw Error(SameFileMessage(frame.path, input));
    // Number 0 and numbers beyond frameCount are never written by this run.
    const bool isStale = frame.number == 0 || frame.number > frameCount;
    if (isStale) stale.push_back(frame.path);
    // Frames of the same run outside first..last are not collected, so other chunks never block
    // this one.
    if (isStale || (frame.number >= first && frame.number <= last)) paths.push_back(frame.path);
  }
  if (!overwrite && !paths.empty()) {
    throw Error("the output sequence '" + pattern + "' already holds " + std::to_string(paths.size()) + " frame" +
                (paths.size() == 1 ? "" : "s") + " (" + Range(paths) +
                "); add -y (--overwrite) to replace them (frames beyond this render's are then removed)");
  }
  return stale;
}

std::string RemoveStaleFrames(const std::vector<std::string>& stale, uint64_t frameCount) {
  if (stale.empty()) return {};
  // Removal stops at the first failure, and the frames removed before it stay removed.
  for (const std::string& path : stale) {
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) throw Error("cannot remove the earlier frame '" + path + "': " + error.message());
  }
  return "removed " + std::to_string(stale.size()) + " earlier frame" + (stale.size() == 1 ? "" : "s") +
         " outside this render's " + std::to_string(frameCount) + " (" + Range(stale) + ")";
}

}  // namespace fxhost
