/*
 * Picks the video stream to read and words the reason for the pick. Cover pictures are left out of
 * the candidates unless every stream is one. Among the candidates the first stream whose title or
 * handler name contains "depth" wins, then the grey stream with the most bits, then any stream
 * with the most bits, a float counting as 32. The counts that shape the wording of a reason are
 * taken over all streams, not only the candidates.
 */
#include "tools/fxhost/input/StreamChoice.h"

#include <algorithm>
#include <cctype>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

bool NamesDepth(const std::string& name) {
  std::string lower = name;
  // The cast to unsigned char keeps std::tolower defined for bytes above 127; "Depth", "DEPTH" and
  // "depthmap" all match.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("depth") != std::string::npos;
}

// The name that says depth, for the reason: the title before the handler name.
std::string DepthName(const VideoStreamFacts& stream) {
  // The title is tried first, so when both names say depth the reason quotes the title.
  if (NamesDepth(stream.title)) return "its title '" + stream.title + "'";
  return "its handler name '" + stream.handlerName + "'";
}

bool SaysDepth(const VideoStreamFacts& stream) { return NamesDepth(stream.title) || NamesDepth(stream.handlerName); }

uint32_t CountIf(const std::vector<VideoStreamFacts>& streams, bool (*test)(const VideoStreamFacts&)) {
  return static_cast<uint32_t>(std::count_if(streams.begin(), streams.end(), test));
}

}  // namespace

bool IsGrey(const VideoStreamFacts& stream) {
  // One or two components covers grey and grey with alpha; 0 means the pixel format was not
  // described, and such a stream is not grey.
  return !stream.rgb && !stream.palette && stream.components >= 1 && stream.components <= 2;
}

std::string DescribeSampleKind(const VideoStreamFacts& stream) {
  // A float stream is described as "float", not by its bit count.
  const std::string bits = stream.isFloat ? "float" : std::to_string(stream.bitDepth) + "-bit";
  if (IsGrey(stream)) return bits + (stream.alpha ? " grey+alpha" : " grey");
  if (stream.palette) return bits + " palette colour";
  if (stream.rgb) return bits + (stream.alpha ? " RGBA" : " RGB");
  // Whatever is neither grey, palette nor RGB is described as YUV.
  return bits + " YUV colour";
}

StreamChoice ChooseVideoStream(const std::vector<VideoStreamFacts>& streams, std::optional<uint32_t> asked,
                               const std::string& inputName) {
  const auto count = static_cast<uint32_t>(streams.size());
  if (count == 0) throw Error("'" + inputName + "' holds no video stream");
  if (asked) {
    // Numbers count from 0, so asking 2 of two streams fails with "0 to 1".
    if (*asked >= count) {
      throw Error("--stream " + std::to_string(*asked) + ": '" + inputName + "' has " +
                  (count == 1 ? std::string("one video stream (0)")
                              : std::to_string(count) + " video streams (0 to " + std::to_string(count - 1) + ")"));
    }
    // An asked stream is taken as it is, even a cover picture.
    return {*asked, "chosen with --stream " + std::to_string(*asked)};
  }
  if (count == 1) return {0, "the only video stream"};

  // Candidates: the video streams proper, or every stream when all are cover pictures.
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < count; ++i) {
    if (!streams[i].attachedPicture) candidates.push_back(i);
  }
  // Only when every stream is a cover picture do they all become candidates.
  if (candidates.empty()) {
    for (uint32_t i = 0; i < count; ++i) candidates.push_back(i);
  }
  auto first = [&](auto test) -> std::optional<uint32_t> {
    for (uint32_t i : candidates) {
      if (test(streams[i])) return i;
    }
    return std::nullopt;
  };
  auto deepest = [&](auto test) -> std::optional<uint32_t> {
    std::optional<uint32_t> best;
    for (uint32_t i : candidates) {
      if (!test(streams[i])) continue;
      // A float counts as 32 bits, above any integer depth, and the strict greater-than below
      // keeps the earlier stream on a tie: of two 16-bit grey streams the first is taken.
      const uint32_t bits = streams[i].isFloat ? 32u : streams[i].bitDepth;
      const uint32_t bestBits = best ? (streams[*best].isFloat ? 32u : streams[*best].bitDepth) : 0u;
      if (!best || bits > bestBits) best = i;
    }
    return best;
  };
  if (const auto named = first(SaysDepth)) {
    std::string reason = DepthName(streams[*named]) + " names depth";
    // The count runs over all streams, cover pictures included.
    if (CountIf(streams, SaysDepth) > 1) reason += " (the first whose name does)";
    return {*named, reason};
  }
  const uint32_t greyCount = CountIf(streams, IsGrey);
  if (const auto grey = deepest(IsGrey)) {
    const std::string kind = DescribeSampleKind(streams[*grey]);
    // greyCount counts cover pictures too, so this wording is used only when exactly one stream in
    // the file is grey.
    if (greyCount == 1) return {*grey, "the only grey one (" + kind + "), the others are colour"};
    return {*grey, "the grey one with the most bits (" + kind + ")"};
  }
  // The candidates are never empty and the test accepts every one, so deepest always returns an
  // index here.
  const uint32_t taken = *deepest([](const VideoStreamFacts&) { return true; });
  return {taken, "none is grey or named depth, so the one with the most bits (" +
                     DescribeSampleKind(streams[taken]) + "); --stream N chooses another"};
}

}  // namespace fxhost
