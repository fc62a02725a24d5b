/*
 * Implements the probe command. It registers its CLI11 options, then opens the input through
 * InputSource with a fixed range and the first raw picture kept, and prints aligned "key: value"
 * lines to standard output. The lines cover the format, size and frame count, the video streams or
 * OpenEXR channels when the input has them, the sample description and the valid rule. Last come
 * the statistics of the first picture from MeasureDepth. Input problems and contradicting options
 * come out as a thrown Error.
 */
#include "tools/fxhost/probe/ProbeCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/ExrChannels.h"
#include "tools/fxhost/input/InputSource.h"
#include "tools/fxhost/input/MediaDecoder.h"
#include "tools/fxhost/probe/DepthStatistics.h"

namespace fxhost {
namespace {

void Line(const std::string& key, const std::string& value) {
  // The key and its colon are padded to 16 columns, so "size:" is followed by 11 spaces and then
  // the value.
  std::printf("%-16s%s\n", (key + ":").c_str(), value.c_str());
}

// Reads at most `most` bytes; gcount trims the result to what arrived, so a short, missing or
// unreadable file gives fewer bytes or none.
std::string ReadHead(const std::string& path, size_t most) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(most, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(most));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

// Compares the first bytes with the standard eight-byte PNG signature; a file shorter than eight
// bytes never matches.
bool IsPngFile(const std::string& path) { return ReadHead(path, 8) == std::string("\x89PNG\r\n\x1a\n", 8); }

std::string Percent(uint64_t part, uint64_t whole) {
  char text[32];
  // A whole of zero gives "0.00%" instead of dividing by zero; 25 of 1000 gives "2.50%".
  std::snprintf(text, sizeof text, "%.2f%%", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole);
  return text;
}

std::string SampleTypeText(const Image& raw) {
  const std::string number = raw.IsFloat() ? "32-bit float" : std::to_string(raw.bitDepth) + "-bit unsigned integer";
  // The index is channels − 1, so one channel reads "grey" and four read "RGBA (luma used)".
  static const char* kChannels[] = {"grey", "grey + alpha", "RGB (luma used)", "RGBA (luma used)"};
  return number + ", " + kChannels[raw.channels - 1];
}

std::string StreamLine(const VideoStreamFacts& stream) {
  std::string line = stream.codec + ", " + stream.pixelFormat + ", " + std::to_string(stream.width) + "x" +
                     std::to_string(stream.height) + ", " + DescribeSampleKind(stream);
  // Title, handler and cover-picture notes are added only when the stream has them.
  if (!stream.title.empty()) line += ", title '" + stream.title + "'";
  if (!stream.handlerName.empty()) line += ", handler '" + stream.handlerName + "'";
  if (stream.attachedPicture) line += ", a cover picture";
  return line;
}

// Checks ffmpeg media first, then an OpenEXR channel, then the PNG signature of the first file. An
// empty path reads no bytes and so falls through to "a picture".
void PrintFormat(const InputSource& source, const std::string& first) {
  if (const MediaInfo* media = source.Media()) {
    Line("format", media->containerFormat + ", " + media->codec + " (through ffmpeg)");
    return;
  }
  if (!source.ExrChannelName().empty()) {
    Line("format", "OpenEXR");
    return;
  }
  Line("format", IsPngFile(first) ? "PNG (read by fxhost)" : "a picture");
}

void PrintFrames(const InputSource& source) {
  const std::vector<std::string>& files = source.Files();
  const uint64_t count = source.PictureCount();
  // A count of 0 is how the source reports a stream whose length is not known in advance.
  if (count == 0) {
    Line("frames", "unknown (a stream, read as it comes)");
  } else if (files.size() > 1) {
    Line("frames", std::to_string(count) + " (files " + files.front() + " to " + files.back() + ")");
  } else {
    Line("frames", std::to_string(count) + (count == 1 ? " (a still picture)" : ""));
  }
}

void PrintStreams(const MediaInfo& media) {
  const auto count = media.streams.size();
  Line("video streams", std::to_string(count));
  for (size_t i = 0; i < count; ++i) {
    // The list marks the stream fxhost uses, and the line after it names that stream with the
    // source's reason.
    std::printf("  %s %zu: %s%s\n", "stream", i, StreamLine(media.streams[i]).c_str(),
                i == media.streamIndex ? "  <- taken" : "");
  }
  Line("taken", "stream " + std::to_string(media.streamIndex) + ": " + media.streamReason);
}

void PrintExrChannels(const std::vector<std::string>& channels, const std::string& taken,
                      const ProbeOptions& options) {
  std::string names;
  for (const std::string& name : channels) {
    names += (names.empty() ? "" : ", ") + name;
  }
  Line("channels", names);
  // The reason follows the options in this order: --channel first, then --layer, else the default
  // order of names.
  const std::string why = !options.channel.empty() ? "chosen with --channel"
                          : !options.layer.empty() ? "the depth channel of layer '" + options.layer + "'"
                                                   : "by default (Z, depth or distance, else Y, else R, else the only one)";
  Line("taken", "channel " + taken + ", " + why);
}

}  // namespace

void RegisterProbeOptions(CLI::App& command, ProbeOptions& options) {
  command.add_option("input", options.input,
                     "The input to look at: a picture, a video, a numbered sequence like 'in/depth_%04d.png', a "
                     "folder of pictures, or '-' for standard input (as render's -i takes it)")
      ->required();
  command.add_option("--stream", options.stream,
                     "A video with several video streams: look at the Nth (from 0) instead of the one fxhost takes")
      ->check(CLI::Range(int64_t{0}, int64_t{65535}));
  command.add_option("--channel", options.channel, "OpenEXR: the channel to look at, by its full name");
  command.add_option("--layer", options.layer, "OpenEXR: the depth channel of this layer");
  command.add_option("--valid", options.valid,
                     "Which raw values are depth, MIN:MAX in the input's raw units (both included); by default "
                     "integer depth from 1 to its largest value (0 is no depth) and float depth finite, above 0 and below 1e9");
  command.add_flag("--skip-gaps", options.skipGaps, "A numbered sequence with missing numbers: look at the files there are");
  command.add_option("--start-number", options.startNumber, "A numbered sequence: begin at this number")
      ->check(CLI::Range(int64_t{0}, int64_t{999999999}));
}

void RunProbe(const ProbeOptions& options) {
  InputOptions input;
  input.input = options.input;
  // A fixed range: the probe reports raw values, so no frames are read to measure one.
  input.depth.range = "0:1";
  // Keeps the first picture as read, which FirstRawPicture returns below for the statistics.
  input.keepFirstRaw = true;
  input.skipGaps = options.skipGaps;
  if (options.startNumber >= 0) input.startNumber = static_cast<uint64_t>(options.startNumber);
  if (options.stream >= 0) input.stream = static_cast<uint32_t>(options.stream);
  input.exr.channel = options.channel;
  input.exr.layer = options.layer;
  // Checked before the source is opened, so the contradiction is reported without reading any
  // input.
  if (!input.exr.channel.empty() && !input.exr.layer.empty()) {
    throw Error("--channel and --layer contradict each other: give --channel the full name, such as depth.Z");
  }
  const InputSource source(input);
  const Image& raw = source.FirstRawPicture();
  // With --valid empty, the default rule depends on the picture's sample type, as the option's
  // help text describes.
  const ValidDepth rule = ResolveValidDepth(options.valid, raw);
  // first is empty when the source lists no files; the OpenEXR channel list below needs a file.
  const std::string first = source.Files().empty() ? std::string() : source.Files().front();

  Line("input", options.input == "-" ? "standard input" : options.input);
  PrintFormat(source, first);
  Line("size", std::to_string(raw.width) + "x" + std::to_string(raw.height));
  PrintFrames(source);
  if (const MediaInfo* media = source.Media()) PrintStreams(*media);
  if (!source.ExrChannelName().empty() && !first.empty()) {
    PrintExrChannels(source.ExrChannelNames(), source.ExrChannelName(), options);
  }
  Line("samples", source.SourceFormat());
  Line("sample type", SampleTypeText(raw));
  Line("valid rule", DescribeValidDepth(rule));

  const DepthStatistics statistics = MeasureDepth(raw, rule);
  // Only the first picture is measured, so any input other than a single picture is labelled
  // "(frame 1)", including a stream whose count is 0.
  const std::string over = source.PictureCount() == 1 ? "" : " (frame 1)";
  Line("no depth", std::to_string(statistics.noDepth) + " of " + std::to_string(statistics.pixels) + " pixels (" +
                       Percent(statistics.noDepth, statistics.pixels) + ")" + over);
  // With no valid pixel, the range and percentiles are still at their zero defaults, so a note is
  // printed in their place.
  if (!statistics.HasDepth()) {
    Line("raw range", "none: no pixel holds depth by the valid rule");
    return;
  }
  Line("raw range", FormatRawValue(statistics.minimum) + " to " + FormatRawValue(statistics.maximum) +
                        " (valid pixels" + (over.empty() ? "" : " of frame 1") + ")");
  Line("percentiles", "1st " + FormatRawValue(statistics.percentile1) + ", 50th " +
                          FormatRawValue(statistics.percentile50) + ", 99th " + FormatRawValue(statistics.percentile99));
}

}  // namespace fxhost
