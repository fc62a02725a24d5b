// Which video stream of a file holds depth. Recorders that keep colour and
// depth together (a colour stream first, a 16-bit grey depth stream second)
// are common; reading the first stream would draw the colour picture as
// depth. Without --stream, the stream that looks most like depth is taken:
//   1. a title or handler name containing "depth" (any case);
//   2. else a grey stream (one channel, no colour), the most bits first;
//   3. else the stream with the most bits;
// ties go to the earlier stream, and a cover picture (attached picture) is
// taken only when nothing else is there. The reason is said in words, so
// fxhost can print which stream it took and why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fxhost {

// What ffprobe says about one video stream.
struct VideoStreamFacts {
  std::string codec;        // "h264", "ffv1"
  std::string pixelFormat;  // "yuv420p", "gray16le"
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t components = 0;  // the pixel format's channels, alpha included
  uint32_t bitDepth = 0;    // bits of its first component
  bool rgb = false;         // RGB rather than YUV or grey
  bool palette = false;
  bool alpha = false;
  bool isFloat = false;
  bool attachedPicture = false;  // cover art, not video
  std::string title;
  std::string handlerName;
};

// Grey: one channel (grey + alpha counts), not RGB and not a palette.
bool IsGrey(const VideoStreamFacts& stream);

// "16-bit grey", "8-bit YUV colour", "float RGB", "8-bit palette colour".
std::string DescribeSampleKind(const VideoStreamFacts& stream);

struct StreamChoice {
  uint32_t index = 0;  // among the video streams, from 0
  std::string reason;  // "chosen with --stream 1", "the only grey one (16-bit grey), the others are colour"
};

// The stream to read. asked is --stream's number; one beyond the streams
// there are throws Error naming how many there are. No streams throws too.
StreamChoice ChooseVideoStream(const std::vector<VideoStreamFacts>& streams, std::optional<uint32_t> asked,
                               const std::string& inputName);

}  // namespace fxhost
