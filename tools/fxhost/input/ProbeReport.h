// Reading what ffprobe prints (its "compact" output: one line per section,
// "section|key=value|key=value", with '|', '\' and line breaks in values
// escaped by a backslash) into the facts fxhost decides on: the container's
// format, and per video stream its codec, size, pixel format, names and
// frame count. The pixel formats' own descriptions (channels, bits, RGB or
// not) come in the same output and are matched to each stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fxhost/input/StreamChoice.h"

namespace fxhost {

struct ProbedStream {
  VideoStreamFacts facts;
  bool known = false;    // its pixel format was described (an unknown one cannot be decoded)
  uint64_t packets = 0;  // frames counted by demuxing (0: not counted)
};

struct ProbeReport {
  std::string formatName;  // "matroska,webm", "image2", "tiff_pipe"
  std::vector<ProbedStream> streams;  // the video streams, in order
};

// The arguments that make ffprobe print the input's format and video
// streams, before the input's own. The pixel formats' descriptions are a
// separate question (PixelFormatArguments) that needs no input: asked
// together with an input, their "component" entries make ffprobe decode
// frames, and a header that declares a huge picture would cost its size.
std::vector<std::string> ProbeArguments(bool countFrames);
std::vector<std::string> PixelFormatArguments();

// Reads both answers (in any order, concatenated).
ProbeReport ParseProbeReport(const std::string& text);

}  // namespace fxhost
