/*
 * Holds the table of video codecs and turns a codec, container, size and optional --crf into
 * ffmpeg encoder arguments and a pixel format. FindVideoCodec and DefaultVideoCodec look codecs up
 * by name. ChooseVideoEncoding checks the container against the codec's space-separated list and
 * the quality against its range. It then builds the arguments in a fixed order: encoder,
 * subsampling choice, codec-specific options, -crf for codecs that have a quality, and -pix_fmt
 * last.
 */
#include "tools/fxhost/render/VideoCodecs.h"

#include <sstream>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// The list is matched whole word by whole word, so "mkv" is found in "webm mkv" but "mk" is not.
bool GoesInto(const VideoCodec& codec, const std::string& container) {
  std::istringstream words(codec.containers);
  std::string word;
  while (words >> word)
    if (word == container) return true;
  return false;
}

std::string SizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

void Append(std::vector<std::string>& to, std::initializer_list<const char*> words) {
  for (const char* word : words) to.emplace_back(word);
}

// 4:2:0 and 4:2:2 halve the colour planes, so they need even sides (4:2:2:
// an even width). Where a side is odd, the codec's 4:4:4 format keeps the
// exact size instead of a padded or cropped one.
void ChooseSubsampling(const VideoCodec& codec, uint32_t width, uint32_t height, VideoEncoding& encoding) {
  const std::string name = codec.name;
  // One odd side is enough, e.g. 1280x721 gives yuv444p for h264.
  const bool odd = width % 2 != 0 || height % 2 != 0;
  if (name == "h264" || name == "h265") {
    encoding.pixelFormat = odd ? "yuv444p" : "yuv420p";
    if (odd) {
      encoding.note = std::string(codec.title) + " at the odd size " + SizeText(width, height) +
                      " is written in 4:4:4 (yuv444p), which some players cannot play; an even --size gives 4:2:0";
    }
  } else if (name == "prores") {
    // ProRes tests the width only: 1279x720 gets yuv444p10le and "-profile:v 4", while 1280x721
    // stays yuv422p10le with "3".
    encoding.pixelFormat = width % 2 != 0 ? "yuv444p10le" : "yuv422p10le";
    Append(encoding.arguments, {"-profile:v", width % 2 != 0 ? "4" : "3"});
    if (width % 2 != 0) {
      encoding.note = "ProRes 422 needs an even width: " + SizeText(width, height) +
                      " is written as ProRes 4444 (yuv444p10le); an even --size gives ProRes 422 HQ";
    }
  }
}

}  // namespace

const std::vector<VideoCodec>& VideoCodecs() {
  static const std::vector<VideoCodec> codecs = {
      {"h264", "libx264", "H.264", "mp4 mkv mov", false, 18, 0, 51},
      {"h265", "libx265", "H.265", "mp4 mkv mov", false, 22, 0, 51},
      {"vp9", "libvpx-vp9", "VP9", "webm mkv", true, 30, 0, 63},
      {"ffv1", "ffv1", "FFV1", "mkv mov", true, -1, 0, 0},
      {"prores", "prores_ks", "ProRes 422 HQ", "mov mkv", false, -1, 0, 0},
      {"prores-4444", "prores_ks", "ProRes 4444", "mov mkv", true, -1, 0, 0},
      {"hap", "hap", "HAP", "mov", false, -1, 0, 0},
      {"hap-alpha", "hap", "HAP Alpha", "mov", true, -1, 0, 0},
      {"hap-q", "hap", "HAP Q", "mov", false, -1, 0, 0},
  };
  return codecs;
}

const VideoCodec& FindVideoCodec(const std::string& name) {
  std::string names;
  for (const VideoCodec& codec : VideoCodecs()) {
    if (name == codec.name) return codec;
    // Names are gathered while searching, so an unknown name gets a message listing every codec.
    names += (names.empty() ? "" : ", ") + std::string(codec.name);
  }
  throw Error("unknown codec '" + name + "' (fxhost writes " + names + ")");
}

const VideoCodec& DefaultVideoCodec(const std::string& container) {
  // Every container other than "webm" gets h264.
  return FindVideoCodec(container == "webm" ? "vp9" : "h264");
}

VideoEncoding ChooseVideoEncoding(const VideoCodec& codec, const std::string& container, uint32_t width,
                                  uint32_t height, std::optional<int> quality) {
  if (!GoesInto(codec, container)) {
    throw Error(std::string(codec.title) + " (--codec " + codec.name + ") does not go into ." + container +
                " files; write it as ." + std::string(codec.containers).substr(0, std::string(codec.containers).find(' ')) +
                " (it goes into " + codec.containers + ")");
  }
  // A --crf for a codec whose defaultQuality is -1 (ffv1, ProRes, HAP) is rejected rather than
  // ignored.
  if (quality && codec.defaultQuality < 0) {
    throw Error(std::string("--crf sets the quality of h264, h265 and vp9; ") + codec.title + " has no such setting");
  }
  // Without --crf the default is used, e.g. 30 for vp9, which then passes the range check against
  // 0..63.
  const int crf = quality.value_or(codec.defaultQuality);
  if (codec.defaultQuality >= 0 && (crf < codec.bestQuality || crf > codec.worstQuality)) {
    throw Error("--crf for " + std::string(codec.title) + " lies from " + std::to_string(codec.bestQuality) +
                " (best) to " + std::to_string(codec.worstQuality) + ", not " + std::to_string(crf));
  }

  VideoEncoding encoding;
  const std::string name = codec.name;
  Append(encoding.arguments, {"-c:v", codec.encoder});
  // Only h264, h265 and prores get their pixel format here; the branches below set their own for
  // vp9, ffv1, prores-4444 and HAP.
  ChooseSubsampling(codec, width, height, encoding);
  if (name == "h264") {
    Append(encoding.arguments, {"-preset", "fast"});
  } else if (name == "h265") {
    Append(encoding.arguments, {"-preset", "fast", "-x265-params", "log-level=error"});
    // The tag Apple's players and most editors look for.
    if (container == "mp4" || container == "mov") Append(encoding.arguments, {"-tag:v", "hvc1"});
  } else if (name == "vp9") {
    encoding.pixelFormat = "yuva420p";
    Append(encoding.arguments, {"-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1"});
  } else if (name == "ffv1") {
    encoding.pixelFormat = "bgra";
    Append(encoding.arguments, {"-level", "3", "-g", "1", "-slicecrc", "1"});
  } else if (name == "prores-4444") {
    encoding.pixelFormat = "yuva444p10le";
    Append(encoding.arguments, {"-profile:v", "4", "-alpha_bits", "16"});
  } else if (name.rfind("hap", 0) == 0) {
    // For example, 1280x720 passes and 1278x720 throws.
    if (width % 4 != 0 || height % 4 != 0) {
      throw Error(std::string(codec.title) + " stores 4x4 blocks, so both sides must be divisible by 4; " +
                  SizeText(width, height) + " is not (choose --size accordingly)");
    }
    encoding.pixelFormat = "rgba";
    const char* format = name == "hap" ? "hap" : name == "hap-alpha" ? "hap_alpha" : "hap_q";
    Append(encoding.arguments, {"-format", format});
  }
  // The -crf pair is added after the codec's own options, and only for codecs with a quality
  // setting.
  if (codec.defaultQuality >= 0) {
    encoding.arguments.push_back("-crf");
    encoding.arguments.push_back(std::to_string(crf));
  }
  // -pix_fmt always comes last, with whichever format was chosen above.
  encoding.arguments.push_back("-pix_fmt");
  encoding.arguments.push_back(encoding.pixelFormat);
  return encoding;
}

}  // namespace fxhost
