/*
 * Finds the input pictures (a numbered pattern, a folder's PNG files, a single file, or the
 * built-in scene when no input is named), fixes one depth mapping from the first picture, and
 * prepares every picture through that mapping and an optional resize. The first prepared picture
 * is kept for the whole run. A sequence wraps by frame index and loads the following file ahead on
 * another thread. Prefetch and Picture share the future next and its nextPosition, and the
 * destructor waits on it.
 */
#include "tools/fxhost/render/InputSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/render/SyntheticScene.h"

namespace fxhost {
namespace {

bool IsPattern(const std::string& input) { return input.find('%') != std::string::npos; }

std::string FormatName(const Image& picture) {
  static const char* kChannelNames[] = {"grey", "grey+alpha", "RGB", "RGBA"};
  // Indexed by channels - 1, so channels must be 1 to 4: a 16-bit picture with one channel reads
  // "16-bit grey".
  return std::to_string(picture.bitDepth) + "-bit " + kChannelNames[picture.channels - 1];
}

}  // namespace

std::vector<std::string> ListInputFiles(const std::string& input) {
  std::vector<std::string> files;
  std::error_code error;
  if (IsPattern(input)) {
    if (!IsNumberPattern(input)) throw Error("the input pattern '" + input + "' must hold exactly one number like %04d");
    uint32_t number = 0;
    // The first number that exists, looking at 0 and 1 and a little beyond.
    while (number < 10 && !std::filesystem::exists(FormatNumberPattern(input, number), error)) ++number;
    // Takes consecutive numbers until the first missing one: with files 1, 2, 3 and 5, number 0 is
    // skipped and the list holds 1 to 3. The error_code form makes a filesystem error count as
    // absent instead of throwing.
    for (; std::filesystem::exists(FormatNumberPattern(input, number), error); ++number) {
      files.push_back(FormatNumberPattern(input, number));
    }
    if (files.empty()) throw Error("no file matches the pattern '" + input + "' (numbers from 0 to 9 tried)");
    return files;
  }
  if (std::filesystem::is_directory(input, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(input, error)) {
      std::string extension = entry.path().extension().string();
      // Lower-cased so ".PNG" matches as well.
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (entry.is_regular_file(error) && extension == ".png") files.push_back(entry.path().string());
    }
    // Errors from the iterator or is_regular_file land in error and are reported once the loop
    // ends.
    if (error) throw Error("cannot list the folder '" + input + "': " + error.message());
    // Plain string order, so "10.png" sorts before "9.png".
    std::sort(files.begin(), files.end());
    if (files.empty()) throw Error("the folder '" + input + "' holds no .png file");
    return files;
  }
  if (!std::filesystem::exists(input, error)) throw Error("the input '" + input + "' does not exist");
  files.push_back(input);
  return files;
}

InputSource::InputSource(const InputOptions& inputOptions) : options(inputOptions) {
  // A size is both sides or neither; 0 by 0 keeps each picture's own size.
  if ((options.width == 0) != (options.height == 0)) throw Error("a size needs both a width and a height");
  if (options.width > kLargestSide || options.height > kLargestSide) {
    throw Error("the size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is beyond " + std::to_string(kLargestSide) + " a side");
  }
  Image raw;
  if (options.input.empty()) {
    raw = MakeSyntheticScene(options.width != 0 ? options.width : kSceneWidth,
                             options.height != 0 ? options.height : kSceneHeight);
    rawFormat = "built-in scene";
    // The scene is already 0..1 depth: it is stretched only when asked.
    DepthMappingOptions asked = options.depth;
    if (asked.range.empty() && !asked.invert && !asked.noDepthValue) {
      mapping.enabled = false;
    } else {
      // With only invert or a no-depth value asked, the range becomes "full" instead of the
      // default.
      if (asked.range.empty()) asked.range = "full";
      mapping = ResolveDepthMapping(asked, raw);
    }
  } else {
    files = ListInputFiles(options.input);
    raw = ReadPng(files.front());
    rawFormat = FormatName(raw);
    // The mapping is resolved from the first file only and applied to every later one.
    mapping = ResolveDepthMapping(options.depth, raw);
  }
  first = Prepare(raw);
  current = first;
  // Position 1 starts loading now, ready for the second frame.
  if (files.size() > 1) Prefetch(1);
}

InputSource::~InputSource() {
  // The pending load reads this object's files, mapping and options, so it must end before they
  // are destroyed.
  if (next.valid()) next.wait();
}

Image InputSource::Load(uint32_t position) const { return Prepare(ReadPng(files[position])); }

Image InputSource::Prepare(const Image& raw) const {
  Image mapped = ApplyDepthMapping(mapping, raw);
  // Resized only when a size was given and the mapped picture differs from it.
  if (options.width != 0 && (mapped.width != options.width || mapped.height != options.height)) {
    return ResizeImage(mapped, options.width, options.height);
  }
  return mapped;
}

void InputSource::Prefetch(uint32_t position) {
  nextPosition = position;
  next = std::async(std::launch::async, [this, position] { return Load(position); });
}

const Image& InputSource::Picture(uint64_t frameIndex) {
  if (IsStill()) return first;
  // Frames wrap over the files: with 3 files, frame 7 takes position 1.
  const auto position = static_cast<uint32_t>(frameIndex % files.size());
  if (position == currentPosition) return current;
  if (next.valid() && nextPosition == position) {
    // get() consumes the future, leaving next invalid until the next Prefetch.
    current = next.get();
  } else {
    // Any other jump, such as a start partway through: the outstanding load is awaited before
    // being discarded, and position 0 reuses first without reading it again.
    if (next.valid()) next.wait();
    next = {};
    current = position == 0 ? first : Load(position);
  }
  currentPosition = position;
  if (!current.SameFormat(first)) {
    throw Error("'" + files[position] + "' differs from the first picture in size or format (" +
                std::to_string(current.width) + "x" + std::to_string(current.height) + " " + FormatName(current) +
                ", expected " + std::to_string(first.width) + "x" + std::to_string(first.height) + " " +
                FormatName(first) + ")");
  }
  const uint32_t following = (position + 1) % static_cast<uint32_t>(files.size());
  // After the last file following wraps to 0: with 3 files, position 2 prefetches nothing.
  if (following != 0) Prefetch(following);  // position 0 is the first picture, kept
  return current;
}

std::string InputSource::Describe() const {
  std::string text;
  if (files.empty()) {
    text = rawFormat;
  } else if (files.size() == 1) {
    text = files.front() + " (" + rawFormat + ")";
  } else {
    text = std::to_string(files.size()) + " pictures from " + files.front() + " (" + rawFormat + ")";
  }
  text += ", " + std::to_string(first.width) + "x" + std::to_string(first.height);
  text += ", depth range " + DescribeDepthMapping(mapping);
  return text;
}

}  // namespace fxhost
