// The codecs fxhost writes video in, one table: what --codec names, which
// ffmpeg encoder does the work, the pixel format it gets (and what changes at
// sizes the usual format cannot carry), the containers it goes into, whether
// it keeps alpha, and its quality setting.
//   h264, h265   players and editors everywhere; --crf sets the quality
//   vp9          the web (.webm)
//   ffv1         lossless archive (.mkv)
//   prores       ProRes 422 HQ, prores-4444 with alpha: editors (.mov)
//   hap, hap-alpha, hap-q   decoded on the GPU: VJ hosts play them at full
//                frame rate (.mov)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fxhost {

struct VideoCodec {
  const char* name;         // as --codec takes it
  const char* encoder;      // ffmpeg's encoder
  const char* title;        // for messages: "H.264", "HAP Alpha", ...
  const char* containers;   // the containers it may go into, space-separated, preferred first
  bool carriesAlpha;        // the pixels' alpha reaches the file
  int defaultQuality;       // the --crf it gets unless told; -1: no quality setting
  int bestQuality;          // the range --crf accepts (best .. worst)
  int worstQuality;
};

// Every codec, in the order --help lists them.
const std::vector<VideoCodec>& VideoCodecs();

// The codec --codec names. Throws Error listing the names when unknown.
const VideoCodec& FindVideoCodec(const std::string& name);

// The codec a container gets when --codec is not given: H.264 for mp4, mkv
// and mov, VP9 for webm.
const VideoCodec& DefaultVideoCodec(const std::string& container);

// What ffmpeg is told for one video: encoder options (after the input) and,
// for the user, a note about a choice made for this size ("" when none).
struct VideoEncoding {
  std::vector<std::string> arguments;
  std::string pixelFormat;
  std::string note;
};

// Throws Error when the codec does not go into the container, when the size
// cannot be carried (HAP needs sides divisible by 4), or when the quality
// lies outside the codec's range or the codec has none.
VideoEncoding ChooseVideoEncoding(const VideoCodec& codec, const std::string& container, uint32_t width,
                                  uint32_t height, std::optional<int> quality);

}  // namespace fxhost
