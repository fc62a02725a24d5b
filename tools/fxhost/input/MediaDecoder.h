// Pictures from anything ffmpeg reads (video files, JPEG, TIFF, OpenEXR,
// standard input): ffprobe tells the size, frame count and pixel format,
// then ffmpeg decodes to raw frames on a pipe in the one layout fxhost takes
// for that format, so no precision is lost on the way:
//   grey (and grey + alpha) stays grey, 8-bit or 16-bit;
//   deeper than 8 bits becomes 16-bit;
//   float becomes 32-bit float (grey, or RGB for colour);
//   RGB (and palette) stays RGB or RGBA, 8-bit or 16-bit;
//   YUV video gives its luma as grey, converted to full range by ffmpeg.
// The programs are found on PATH (ffmpeg.exe and ffprobe.exe on Windows).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"

namespace fxhost {

class ChildProcess;

struct RawLayout {
  std::string pixelFormat;  // asked of ffmpeg: gray, gray16le, grayf32le, gbrpf32le, rgb24, ...
  uint32_t channels = 1;
  uint32_t bitDepth = 8;    // 8, 16, or 32 for float
  bool planarFloat = false; // gbrpf32le: three planes, G, B, R
};

struct MediaInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t frames = 0;  // 0: not counted (standard input)
  std::string codec;
  std::string sourcePixelFormat;
  RawLayout layout;
  size_t FrameBytes() const;
};

// How to open the input: the arguments before and including "-i".
struct MediaInput {
  std::vector<std::string> arguments;  // e.g. {"-layer", "depth.", "-i", "copy.exr"}
  std::string name;                    // for messages
};

// The full paths of ffmpeg and ffprobe; throws Error naming what to install.
std::string FindMediaProgram(const std::string& program, const std::string& forWhat);

// Probes the first video stream. countFrames demuxes the whole input to count
// its frames. Throws Error when ffprobe cannot read it or it has no picture.
MediaInfo ProbeMedia(const MediaInput& input, bool countFrames);

// Decodes frames in order. The optional filter selects frames
// ("select='eq(n\,0)+eq(n\,9)'"). Standard input is fed by the caller through
// Process() after construction.
class MediaFrames {
 public:
  MediaFrames(const MediaInput& input, const MediaInfo& info, const std::string& filter = {},
              bool feedStandardInput = false);
  ~MediaFrames();
  MediaFrames(const MediaFrames&) = delete;
  MediaFrames& operator=(const MediaFrames&) = delete;

  // The next frame as a raw picture; false at the end. Throws Error when
  // ffmpeg failed rather than ended.
  bool Next(Image* picture);
  std::shared_ptr<ChildProcess> Process() { return decoder; }
  // Ends the decoder at once (from any thread); a Next waiting on it returns.
  void Stop();

 private:
  MediaInput input;
  MediaInfo info;
  std::shared_ptr<ChildProcess> decoder;
  std::vector<uint8_t> buffer;
  bool ended = false;
};

// Decodes one still picture (the first frame). Throws Error.
Image DecodeStill(const MediaInput& input, MediaInfo* info = nullptr);

// "16-bit grey", "float grey", "8-bit RGBA" for messages.
std::string RawFormatName(const Image& picture);

}  // namespace fxhost
