// Pictures from anything ffmpeg reads (video files, JPEG, TIFF, OpenEXR,
// standard input): ffprobe tells the video streams, their sizes, frame
// counts and pixel formats; one stream is chosen (StreamChoice.h), then
// ffmpeg decodes it to raw frames on a pipe in the one layout fxhost takes
// for that format, so no precision is lost on the way:
//   grey (and grey + alpha) stays grey, 8-bit or 16-bit;
//   deeper than 8 bits becomes 16-bit;
//   float becomes 32-bit float (grey, or RGB for colour);
//   RGB (and palette) stays RGB or RGBA, 8-bit or 16-bit;
//   YUV colour gives its luma as grey, converted to full range by ffmpeg
//   (and is described as colour with its luma used, not as grey).
// Damage is an error, never a picture: the decoder is told to fail where it
// would conceal (-xerror, -err_detect explode), anything ffmpeg reports at
// its error level fails the input, every frame must arrive whole, and a
// video must give as many frames as it was probed to hold.
// Memory follows the bytes that arrive (RawFrameAssembler.h), a file in an
// uncompressed format must be long enough for the pixels it declares before
// anything is decoded, and ffprobe and ffmpeg are told the most pixels a
// file of its size may declare (-max_pixels), so a header alone never makes
// them allocate a huge frame.
// The programs are found on PATH (ffmpeg.exe and ffprobe.exe on Windows).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/RawFrameAssembler.h"
#include "tools/fxhost/input/StreamChoice.h"

namespace fxhost {

class ChildProcess;

struct MediaInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t frames = 0;  // 0: not counted (standard input)
  std::string codec;
  std::string sourcePixelFormat;
  RawLayout layout;
  std::string containerFormat;            // ffmpeg's name for it: "matroska,webm", "image2", ...
  std::vector<VideoStreamFacts> streams;  // every video stream of the input
  uint32_t streamIndex = 0;               // the one read, among the video streams
  std::string streamReason;               // why that one
  uint64_t mostPixels = 0;                // the decoders' limit (-max_pixels), from the file's size; 0: none
  size_t FrameBytes() const;
  // "16-bit grey", "8-bit YUV colour (yuv420p), luma used", "8-bit RGB".
  std::string DescribeSource() const;
  // With several video streams: "video stream 1 of 2 taken: its title
  // 'depth' names depth"; empty for an input with one.
  std::string DescribeStream() const;
};

// How to open the input: the arguments before and including "-i".
struct MediaInput {
  MediaInput() = default;
  MediaInput(std::vector<std::string> inputArguments, std::string inputName, std::string inputPath = {})
      : arguments(std::move(inputArguments)), name(std::move(inputName)), path(std::move(inputPath)) {}
  std::vector<std::string> arguments;  // e.g. {"-layer", "depth.", "-i", "file:copy.exr"}
  std::string name;                    // for messages
  std::string path;                    // the file, when it is one: its size bounds the pixels it can declare
};

// The layout fxhost reads a stream's pixel format in (see above).
RawLayout LayoutFor(const VideoStreamFacts& stream);

// Whether a file of this many bytes can hold one picture of the stream. A
// compressed codec may pack any amount; an uncompressed one (PGM, PFM, raw
// video, ...) needs its pixels' bytes, and BMP (run-length at most) and TIFF
// (deflate and LZW at most) a bounded fraction of them.
bool FileCanHoldPicture(const VideoStreamFacts& stream, uint64_t fileBytes);

// The most pixels a picture in a file of this size may declare before
// ffprobe or ffmpeg allocate it (their -max_pixels): no codec packs a real
// picture tighter than a few thousand pixels a byte (16384 are allowed), a
// small file may still hold a picture of 4096x4096, and no file more than
// fxhost takes at all (16384x16384).
uint64_t MostPixelsForFile(uint64_t fileBytes);

// The full paths of ffmpeg and ffprobe; throws Error naming what to install.
std::string FindMediaProgram(const std::string& program, const std::string& forWhat);

// Probes the video streams and chooses one: the asked stream (--stream),
// else the one that looks like depth. countFrames demuxes the whole input
// to count its frames. Throws Error when ffprobe cannot read it, it has no
// picture, the asked stream is not there, or a file cannot hold what it declares.
MediaInfo ProbeMedia(const MediaInput& input, bool countFrames, std::optional<uint32_t> stream = std::nullopt);

// Decodes frames of the chosen stream in order. The optional filter selects
// frames ("select='eq(n\,0)+eq(n\,9)'"). Standard input is fed by the
// caller through Process() after construction.
class MediaFrames {
 public:
  MediaFrames(const MediaInput& input, const MediaInfo& info, const std::string& filter = {},
              bool feedStandardInput = false);
  ~MediaFrames();
  MediaFrames(const MediaFrames&) = delete;
  MediaFrames& operator=(const MediaFrames&) = delete;

  // The next frame as a raw picture; false at the end. Throws Error when
  // ffmpeg failed rather than ended, a frame came in part, or fewer frames
  // came than the input was probed to hold.
  bool Next(Image* picture);
  std::shared_ptr<ChildProcess> Process() { return decoder; }
  // Ends the decoder at once (from any thread); a Next waiting on it returns.
  void Stop();

 private:
  MediaInput input;
  MediaInfo info;
  std::shared_ptr<ChildProcess> decoder;
  RawFrameAssembler assembler;
  std::vector<uint8_t> chunk;  // one read's bytes
  uint64_t expectedFrames = 0;  // 0: unknown
  uint64_t delivered = 0;
  bool ended = false;
};

// Decodes one still picture (the first frame of the chosen stream), reading
// the input to its end so damage anywhere is found. Throws Error.
Image DecodeStill(const MediaInput& input, MediaInfo* info = nullptr, std::optional<uint32_t> stream = std::nullopt);

// "16-bit grey", "float grey", "8-bit RGBA" for messages.
std::string RawFormatName(const Image& picture);

}  // namespace fxhost
