#include "tools/fxhost/input/MediaDecoder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/input/ProbeReport.h"

namespace fxhost {
namespace {

// Bytes asked of the decoder's pipe at once.
constexpr size_t kChunkBytes = size_t{1} << 20;

// How many times its own size a file of these codecs can unpack to at most.
// 0: no bound worth checking (video codecs pack still pictures without limit).
uint64_t LargestExpansion(const std::string& codec) {
  static const char* const kUncompressed[] = {"pgm", "pgmyuv", "ppm", "pbm", "pam", "pfm", "phm", "rawvideo",
                                              "sgi", "sunrast", "xwd", "v210", "v308", "v408", "v410", "y41p"};
  if (std::find_if(std::begin(kUncompressed), std::end(kUncompressed),
                   [&](const char* name) { return codec == name; }) != std::end(kUncompressed)) {
    return 1;
  }
  if (codec == "bmp") return 256;    // run-length coding: at most 255 pixels in two bytes
  if (codec == "tiff") return 4096;  // deflate packs at most about 1032:1, LZW with its 4094-entry table less than that
  return 0;
}

// Decoders that would call a sound file damaged under -err_detect explode:
// TIFF's refuses tags it does not know, which other software writes.
bool ExplodesOnSoundFiles(const std::string& codec) { return codec == "tiff"; }

// ffmpeg's last line without the memory address it names its parts by
// ("[mjpeg @ 0x55d7...] overread 8" -> "[mjpeg] overread 8").
std::string LastLine(const ChildProcess& process) {
  std::string line = process.LastOutputLine();
  for (size_t at = line.find(" @ 0x"); at != std::string::npos; at = line.find(" @ 0x", at)) {
    size_t end = at + 5;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
    line.erase(at, end - at);
  }
  return line;
}

std::string Plural(uint64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

RawLayout LayoutFor(const VideoStreamFacts& stream) {
  const bool grey = IsGrey(stream);
  const bool deep = stream.bitDepth > 8;
  if (stream.isFloat) {
    if (grey) return {"grayf32le", 1, 32, false};
    return {"gbrpf32le", 3, 32, true};
  }
  if (grey) {
    if (stream.components == 2) return {deep ? "ya16le" : "ya8", 2, deep ? 16u : 8u, false};
    return {deep ? "gray16le" : "gray", 1, deep ? 16u : 8u, false};
  }
  if (stream.rgb || stream.palette) {
    if (stream.alpha) return {deep ? "rgba64le" : "rgba", 4, deep ? 16u : 8u, false};
    return {deep ? "rgb48le" : "rgb24", 3, deep ? 16u : 8u, false};
  }
  return {deep ? "gray16le" : "gray", 1, deep ? 16u : 8u, false};  // YUV: its luma
}

uint64_t MostPixelsForFile(uint64_t fileBytes) {
  constexpr uint64_t kPixelsPerByte = 16384;
  constexpr uint64_t kAlwaysAllowed = uint64_t{4096} * 4096;
  const uint64_t largest = uint64_t{kLargestSide} * kLargestSide;
  return std::min(largest, std::max(kAlwaysAllowed, fileBytes > largest ? largest : fileBytes * kPixelsPerByte));
}

bool FileCanHoldPicture(const VideoStreamFacts& stream, uint64_t fileBytes) {
  const uint64_t expansion = LargestExpansion(stream.codec);
  if (expansion == 0) return true;
  // The fewest bits a pixel can take: its first component's (luma is never
  // subsampled, a palette index is whole), a lower bound for every format.
  const uint64_t bitsPerPixel = std::max<uint64_t>(1, stream.bitDepth);
  const uint64_t pictureBytes = (uint64_t{stream.width} * stream.height * bitsPerPixel + 7) / 8;
  return pictureBytes <= fileBytes * expansion;
}

size_t MediaInfo::FrameBytes() const {
  return static_cast<size_t>(width) * height * layout.channels * (layout.bitDepth / 8);
}

std::string MediaInfo::DescribeSource() const {
  if (streamIndex >= streams.size()) return sourcePixelFormat;
  const VideoStreamFacts& stream = streams[streamIndex];
  const std::string kind = DescribeSampleKind(stream);
  if (IsGrey(stream) || stream.rgb || stream.palette || stream.isFloat) return kind;
  return kind + " (" + stream.pixelFormat + "), luma used";
}

std::string MediaInfo::DescribeStream() const {
  if (streams.size() <= 1) return {};
  return "video stream " + std::to_string(streamIndex) + " of " + std::to_string(streams.size()) + " taken: " +
         streamReason;
}

std::string FindMediaProgram(const std::string& program, const std::string& forWhat) {
  const std::string path = FindProgram(program);
  if (path.empty()) {
    throw Error(forWhat + " needs ffmpeg's '" + program +
                "', which is not installed or not on PATH (install ffmpeg, e.g. apt-get install ffmpeg)");
  }
  return path;
}

namespace {

// ffprobe's description of every pixel format, asked once per run.
const std::string& PixelFormatReport(const std::string& ffprobe) {
  static const std::string report = [&] {
    ChildProcess probe(ffprobe, PixelFormatArguments(), ChildOutput::kRead);
    probe.CloseInput();
    std::string text = probe.ReadToEnd();
    if (!probe.Wait()) throw Error("ffprobe cannot list its pixel formats: " + LastLine(probe));
    return text;
  }();
  return report;
}

}  // namespace

MediaInfo ProbeMedia(const MediaInput& input, bool countFrames, std::optional<uint32_t> asked) {
  const std::string ffprobe = FindMediaProgram("ffprobe", "reading '" + input.name + "'");
  const std::string& pixelFormats = PixelFormatReport(ffprobe);
  std::vector<std::string> arguments = ProbeArguments(countFrames);
  // Probing decodes a frame of some formats: a header may not make it take
  // more than the file could hold.
  std::optional<uint64_t> fileBytes;
  if (!input.path.empty()) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(input.path, error);
    if (!error) fileBytes = size;
  }
  const uint64_t mostPixels = fileBytes ? MostPixelsForFile(*fileBytes) : uint64_t{kLargestSide} * kLargestSide;
  arguments.insert(arguments.end(), {"-max_pixels", std::to_string(mostPixels)});
  // ffprobe takes its input options (-layer, -f) before the input itself, without "-i".
  for (const std::string& argument : input.arguments) {
    if (argument != "-i") arguments.push_back(argument);
  }
  ChildProcess probe(ffprobe, arguments, ChildOutput::kRead);
  probe.CloseInput();
  const std::string text = probe.ReadToEnd();
  const bool succeeded = probe.Wait();
  const ProbeReport report = ParseProbeReport(pixelFormats + text);
  const std::string said = LastLine(probe);
  if (!succeeded || report.streams.empty()) {
    throw Error("cannot read '" + input.name + "'" +
                (said.empty() ? std::string(report.streams.empty() && succeeded ? ": it holds no picture or video" : "")
                              : ": " + said));
  }
  MediaInfo info;
  info.mostPixels = mostPixels;
  info.containerFormat = report.formatName;
  for (const ProbedStream& stream : report.streams) info.streams.push_back(stream.facts);
  const StreamChoice choice = ChooseVideoStream(info.streams, asked, input.name);
  const ProbedStream& chosen = report.streams[choice.index];
  info.streamIndex = choice.index;
  info.streamReason = choice.reason;
  info.width = chosen.facts.width;
  info.height = chosen.facts.height;
  info.codec = chosen.facts.codec;
  info.sourcePixelFormat = chosen.facts.pixelFormat;
  if (countFrames) info.frames = chosen.packets;
  const std::string which = info.streams.size() > 1 ? " (video stream " + std::to_string(choice.index) + ")" : "";
  if (info.width == 0 || info.height == 0 || !chosen.known) {
    if (fileBytes && probe.OutputTail(4096).find("exceeds specified max pixel count") != std::string::npos) {
      throw Error("'" + input.name + "'" + which + " declares a picture larger than its " +
                  Plural(*fileBytes, "byte", "bytes") + " can hold (more than " + std::to_string(mostPixels) +
                  " pixels): it is cut short or damaged");
    }
    throw Error("cannot read '" + input.name + "'" + which + ": ffmpeg finds no picture size or pixel format in it" +
                (said.empty() ? std::string() : " (" + said + ")"));
  }
  if (info.width > kLargestSide || info.height > kLargestSide) {
    throw Error("'" + input.name + "'" + which + " is " + std::to_string(info.width) + "x" +
                std::to_string(info.height) + ", beyond " + std::to_string(kLargestSide) + " a side");
  }
  if (fileBytes && !FileCanHoldPicture(chosen.facts, *fileBytes)) {
    throw Error("'" + input.name + "' declares a " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                " " + info.codec + " picture, more than its " + Plural(*fileBytes, "byte", "bytes") +
                " can hold: it is cut short or damaged");
  }
  if (countFrames && info.frames == 0) throw Error("'" + input.name + "'" + which + " holds no frame");
  info.layout = LayoutFor(chosen.facts);
  return info;
}

MediaFrames::MediaFrames(const MediaInput& mediaInput, const MediaInfo& mediaInfo, const std::string& filter,
                         bool feedStandardInput)
    : input(mediaInput), info(mediaInfo), assembler(mediaInfo.layout, mediaInfo.width, mediaInfo.height) {
  const std::string ffmpeg = FindMediaProgram("ffmpeg", "reading '" + input.name + "'");
  std::vector<std::string> arguments = input.arguments;
  // Fail where the decoder would conceal damage (input options, before -i).
  if (!ExplodesOnSoundFiles(info.codec)) arguments.insert(arguments.begin(), {"-err_detect", "explode"});
  if (info.mostPixels != 0) arguments.insert(arguments.begin(), {"-max_pixels", std::to_string(info.mostPixels)});
  arguments.insert(arguments.begin(), {"-hide_banner", "-loglevel", "error", "-xerror"});
  if (!feedStandardInput) arguments.insert(arguments.begin(), "-nostdin");
  arguments.insert(arguments.end(), {"-map", "0:v:" + std::to_string(info.streamIndex), "-an", "-sn", "-dn",
                                     "-fps_mode", "passthrough"});
  if (!filter.empty()) arguments.insert(arguments.end(), {"-vf", filter});
  // A later frame of another size is scaled to the first one's, so every
  // frame fills exactly the bytes read for it.
  arguments.insert(arguments.end(), {"-s", std::to_string(info.width) + "x" + std::to_string(info.height), "-f",
                                     "rawvideo", "-pix_fmt", info.layout.pixelFormat, "pipe:1"});
  // Only a plain reading of the whole input says how many frames must come.
  if (filter.empty()) expectedFrames = info.frames;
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
  const size_t frameBytes = assembler.FrameBytes();
  while (!assembler.Complete()) {
    const size_t wanted = std::min(kChunkBytes, frameBytes - assembler.Received());
    if (chunk.size() < wanted) chunk.resize(wanted);
    const size_t got = decoder->Read(chunk.data(), wanted);
    if (got == 0) break;
    assembler.Append(chunk.data(), got);
  }
  if (assembler.Complete()) {
    ++delivered;
    *picture = assembler.Finish();
    return true;
  }
  ended = true;
  if (!decoder->Wait()) {
    const std::string said = LastLine(*decoder);
    throw Error("ffmpeg failed to decode '" + input.name + "'" + (said.empty() ? std::string() : ": " + said));
  }
  // At -loglevel error a sound input prints nothing: anything said is damage
  // the decoder or demuxer passed over (a Matroska file cut short loses its
  // last frames with no more than a line).
  const std::string said = LastLine(*decoder);
  if (!said.empty()) throw Error("ffmpeg found '" + input.name + "' damaged: " + said);
  const std::string frameName = "frame " + std::to_string(delivered + 1);
  if (assembler.Received() != 0) {
    throw Error("'" + input.name + "' ended inside " + frameName + " (" + std::to_string(assembler.Received()) +
                " of its " + std::to_string(frameBytes) + " bytes came): it is cut short or damaged");
  }
  if (expectedFrames != 0 && delivered < expectedFrames) {
    throw Error("'" + input.name + "' gave " + Plural(delivered, "frame", "frames") + " of the " +
                std::to_string(expectedFrames) + " it holds: it is damaged");
  }
  return false;
}

Image DecodeStill(const MediaInput& input, MediaInfo* infoOut, std::optional<uint32_t> stream) {
  MediaInfo info = ProbeMedia(input, false, stream);
  MediaFrames frames(input, info);
  Image picture;
  if (!frames.Next(&picture)) throw Error("ffmpeg found no picture in '" + input.name + "'");
  // Read to the end: damage after the first frame (a file cut short) shows
  // only there. A picture file has no more frames; a video's are dropped.
  for (Image more; frames.Next(&more);) {
  }
  if (infoOut != nullptr) *infoOut = info;
  return picture;
}

std::string RawFormatName(const Image& picture) {
  static const char* kChannelNames[] = {"grey", "grey+alpha", "RGB", "RGBA"};
  const std::string depth = picture.IsFloat() ? "float" : std::to_string(picture.bitDepth) + "-bit";
  return depth + " " + kChannelNames[picture.channels - 1];
}

}  // namespace fxhost
