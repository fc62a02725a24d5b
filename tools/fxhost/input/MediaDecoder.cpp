#include "tools/fxhost/input/MediaDecoder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {
namespace {

// "key=value|key=value" fields of one line of ffprobe's compact output.
std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::stringstream parts(line);
  std::string part;
  while (std::getline(parts, part, '|')) {
    const size_t equals = part.find('=');
    // The first component's fields follow the format's own: keep the first of each key.
    if (equals != std::string::npos) fields.emplace(part.substr(0, equals), part.substr(equals + 1));
  }
  return fields;
}

uint32_t Number(const std::map<std::string, std::string>& fields, const std::string& key) {
  const auto found = fields.find(key);
  if (found == fields.end() || found->second.empty() ||
      found->second.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return static_cast<uint32_t>(std::min<unsigned long long>(std::stoull(found->second), 0xFFFFFFFFull));
}

// The layout fxhost reads a source pixel format in (see the header).
RawLayout LayoutFor(const std::map<std::string, std::string>& format) {
  const std::string name = format.count("name") != 0 ? format.at("name") : std::string();
  const uint32_t components = Number(format, "nb_components");
  const uint32_t bits = Number(format, "bit_depth");
  const bool rgb = format.count("flags:rgb") != 0 && format.at("flags:rgb") == "1";
  const bool palette = format.count("flags:palette") != 0 && format.at("flags:palette") == "1";
  const bool alpha = format.count("flags:alpha") != 0 && format.at("flags:alpha") == "1";
  const bool isFloat = bits >= 32 || name.find("f32") != std::string::npos || name.find("f16") != std::string::npos;
  const bool grey = !rgb && !palette && components <= 2;
  const bool deep = bits > 8;
  RawLayout layout;
  if (isFloat) {
    if (grey) return {"grayf32le", 1, 32, false};
    return {"gbrpf32le", 3, 32, true};
  }
  if (grey) {
    if (components == 2) return {deep ? "ya16le" : "ya8", 2, deep ? 16u : 8u, false};
    return {deep ? "gray16le" : "gray", 1, deep ? 16u : 8u, false};
  }
  if (rgb || palette) {
    if (alpha) return {deep ? "rgba64le" : "rgba", 4, deep ? 16u : 8u, false};
    return {deep ? "rgb48le" : "rgb24", 3, deep ? 16u : 8u, false};
  }
  return {deep ? "gray16le" : "gray", 1, deep ? 16u : 8u, false};  // YUV: its luma
}

}  // namespace

size_t MediaInfo::FrameBytes() const {
  return static_cast<size_t>(width) * height * layout.channels * (layout.bitDepth / 8);
}

std::string FindMediaProgram(const std::string& program, const std::string& forWhat) {
  const std::string path = FindProgram(program);
  if (path.empty()) {
    throw Error(forWhat + " needs ffmpeg's '" + program +
                "', which is not installed or not on PATH (install ffmpeg, e.g. apt-get install ffmpeg)");
  }
  return path;
}

MediaInfo ProbeMedia(const MediaInput& input, bool countFrames) {
  const std::string ffprobe = FindMediaProgram("ffprobe", "reading '" + input.name + "'");
  std::vector<std::string> arguments = {"-v", "error", "-select_streams", "v:0"};
  if (countFrames) arguments.push_back("-count_packets");
  arguments.insert(arguments.end(),
                   {"-show_entries",
                    "stream=codec_name,width,height,pix_fmt,nb_read_packets:pixel_format=name,nb_components:"
                    "pixel_format_flags=rgb,alpha,palette:component=bit_depth",
                    "-of", "compact"});
  // ffprobe takes its input options (-layer, -f) before the input itself, without "-i".
  for (const std::string& argument : input.arguments) {
    if (argument != "-i") arguments.push_back(argument);
  }
  ChildProcess probe(ffprobe, arguments, ChildOutput::kRead);
  probe.CloseInput();
  const std::string text = probe.ReadToEnd();
  const bool succeeded = probe.Wait();

  std::map<std::string, std::string> stream;
  std::map<std::string, std::map<std::string, std::string>> formats;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("stream|", 0) == 0 && stream.empty()) stream = Fields(line);
    if (line.rfind("pixel_format|", 0) == 0) {
      auto fields = Fields(line);
      formats[fields["name"]] = fields;
    }
  }
  const std::string said = probe.LastOutputLine();
  if (!succeeded || stream.empty()) {
    throw Error("cannot read '" + input.name + "'" +
                (said.empty() ? std::string(stream.empty() && succeeded ? ": it holds no picture or video" : "")
                              : ": " + said));
  }
  MediaInfo info;
  info.width = Number(stream, "width");
  info.height = Number(stream, "height");
  info.codec = stream["codec_name"];
  info.sourcePixelFormat = stream["pix_fmt"];
  if (countFrames) info.frames = Number(stream, "nb_read_packets");
  if (info.width == 0 || info.height == 0 || formats.count(info.sourcePixelFormat) == 0) {
    throw Error("cannot read '" + input.name + "': ffmpeg finds no picture size or pixel format in it" +
                (said.empty() ? std::string() : " (" + said + ")"));
  }
  if (info.width > kLargestSide || info.height > kLargestSide) {
    throw Error("'" + input.name + "' is " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                ", beyond " + std::to_string(kLargestSide) + " a side");
  }
  if (countFrames && info.frames == 0) throw Error("'" + input.name + "' holds no frame");
  info.layout = LayoutFor(formats[info.sourcePixelFormat]);
  return info;
}

MediaFrames::MediaFrames(const MediaInput& mediaInput, const MediaInfo& mediaInfo, const std::string& filter,
                         bool feedStandardInput)
    : input(mediaInput), info(mediaInfo), buffer(mediaInfo.FrameBytes()) {
  const std::string ffmpeg = FindMediaProgram("ffmpeg", "reading '" + input.name + "'");
  std::vector<std::string> arguments = input.arguments;
  arguments.insert(arguments.begin(), {"-hide_banner", "-loglevel", "error"});
  if (!feedStandardInput) arguments.insert(arguments.begin(), "-nostdin");
  arguments.insert(arguments.end(), {"-map", "0:v:0", "-an", "-sn", "-fps_mode", "passthrough"});
  if (!filter.empty()) arguments.insert(arguments.end(), {"-vf", filter});
  // A later frame of another size is scaled to the first one's, so every
  // frame fills exactly the bytes read for it.
  arguments.insert(arguments.end(), {"-s", std::to_string(info.width) + "x" + std::to_string(info.height), "-f",
                                     "rawvideo", "-pix_fmt", info.layout.pixelFormat, "pipe:1"});
  decoder = std::make_shared<ChildProcess>(ffmpeg, arguments, ChildOutput::kRead);
  if (!feedStandardInput) decoder->CloseInput();
}

MediaFrames::~MediaFrames() {
  // The decoder may still be writing; ending it is all that is left to do.
  if (decoder) decoder->Kill();
}

void MediaFrames::Stop() { decoder->Kill(); }

bool MediaFrames::Next(Image* picture) {
  if (ended) return false;
  if (!decoder->ReadAll(buffer.data(), buffer.size())) {
    ended = true;
    if (!decoder->Wait()) {
      const std::string said = decoder->LastOutputLine();
      throw Error("ffmpeg failed to decode '" + input.name + "'" + (said.empty() ? std::string() : ": " + said));
    }
    return false;
  }
  const RawLayout& layout = info.layout;
  const size_t pixels = static_cast<size_t>(info.width) * info.height;
  *picture = Image(info.width, info.height, layout.channels, layout.bitDepth == 32 ? 16 : layout.bitDepth);
  if (layout.bitDepth == 32) {
    std::vector<float> values(pixels * layout.channels);
    if (layout.planarFloat) {
      // Planes G, B, R to interleaved R, G, B.
      static const size_t kPlaneOf[3] = {2, 0, 1};
      for (size_t c = 0; c < 3; ++c) {
        for (size_t pixel = 0; pixel < pixels; ++pixel) {
          std::memcpy(&values[pixel * 3 + c], &buffer[(kPlaneOf[c] * pixels + pixel) * 4], 4);
        }
      }
    } else {
      std::memcpy(values.data(), buffer.data(), values.size() * 4);
    }
    picture->SetFloats(std::move(values));
  } else if (layout.bitDepth == 16) {
    for (size_t i = 0; i < picture->samples.size(); ++i) {
      picture->samples[i] = static_cast<uint16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
    }
  } else {
    for (size_t i = 0; i < picture->samples.size(); ++i) picture->samples[i] = buffer[i];
  }
  return true;
}

Image DecodeStill(const MediaInput& input, MediaInfo* infoOut) {
  MediaInfo info = ProbeMedia(input, false);
  MediaFrames frames(input, info, "", false);
  Image picture;
  if (!frames.Next(&picture)) throw Error("ffmpeg found no picture in '" + input.name + "'");
  if (infoOut != nullptr) *infoOut = info;
  return picture;
}

std::string RawFormatName(const Image& picture) {
  static const char* kChannelNames[] = {"grey", "grey+alpha", "RGB", "RGBA"};
  const std::string depth = picture.IsFloat() ? "float" : std::to_string(picture.bitDepth) + "-bit";
  return depth + " " + kChannelNames[picture.channels - 1];
}

}  // namespace fxhost
