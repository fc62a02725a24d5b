/*
 * Turns the -o text into an OutputTarget and maps a sequence's frame index to its file name. The
 * kind comes from the literal words "null" and "-", a '%' in the name and the lowercased
 * extension, in that order. SequenceFramePath formats a pattern that ParseOutputTarget has already
 * accepted.
 */
#include "tools/fxhost/render/OutputTarget.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"

namespace fxhost {
namespace {

// Lowercasing lets "OUT.PNG" and "clip.Mov" match; the extension keeps its dot, so "a/b.Mov" gives
// ".mov", and a name without one gives "".
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

OutputTarget ParseOutputTarget(const std::string& output) {
  OutputTarget target;
  // "null" keeps the default kind Null with an empty path.
  if (output == "null") return target;
  if (output == "-") {
    target.kind = OutputKind::Stdout;
    target.path = "standard output";
    target.container = "nut";
    return target;
  }
  if (output.empty()) throw Error("no output: give -o FILE.png, -o 'frames/f_%04d.png', -o FILE.mp4, -o -, or --null");
  target.path = output;
  const std::string extension = LowerExtension(output);
  const bool pattern = output.find('%') != std::string::npos;
  if (extension == ".png") {
    // A '%' in a .png name must form a valid number pattern, as IsNumberPattern judges it.
    if (pattern && !IsNumberPattern(output)) {
      throw Error("the output pattern '" + output + "' must hold exactly one number like %04d");
    }
    target.kind = pattern ? OutputKind::Sequence : OutputKind::Picture;
    return target;
  }
  // This runs before the video check, so "clip_%02d.mp4" gets this message rather than the
  // unknown-extension one.
  if (pattern) throw Error("a numbered output must be a .png pattern like 'frames/f_%04d.png'");
  if (extension == ".mp4" || extension == ".webm" || extension == ".mkv" || extension == ".mov") {
    target.kind = OutputKind::Video;
    target.container = extension.substr(1);
    return target;
  }
  throw Error("cannot tell what to write from '" + output +
              "': use .png, a numbered .png pattern, .mp4, .webm, .mkv or .mov, - for standard output, or null");
}

std::string SequenceFramePath(const std::string& pattern, uint64_t frameIndex) {
  // Indices count from 0 and file numbers from 1, so index 0 of "f_%04d.png" formats number 1.
  return FormatNumberPattern(pattern, frameIndex + 1);
}

}  // namespace fxhost
