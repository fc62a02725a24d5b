// Video output: raw RGBA frames piped into ffmpeg, which encodes them (in the
// codec --codec names, see VideoCodecs.h; H.264 for .mp4, .mkv and .mov and
// VP9 for .webm unless told) into a temporary file that is renamed into place
// once ffmpeg has finished without error, with the render's settings in the
// container's metadata; or, for standard output, wraps them unchanged in a
// NUT stream written there. A writer thread feeds the pipe, so encoding
// overlaps rendering.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/render/FramePool.h"
#include "tools/fxhost/render/FrameSink.h"
#include "tools/fxhost/render/OutputTarget.h"
#include "tools/fxhost/render/VideoCodecs.h"

namespace fxhost {

// "writing mp4 video needs ffmpeg, and 'x' is not installed ...".
std::string MissingFfmpegMessage(const OutputTarget& target, const VideoSettings& settings);

// The codec the settings name for a video file (the container's default when
// none is named).
const VideoCodec& ChosenVideoCodec(const OutputTarget& target, const VideoSettings& settings);

// Before rendering: ffmpeg is installed and, for a video file, the codec goes
// into the container and this ffmpeg has the codec's encoder (it encodes one
// small test frame). Throws Error saying which of these fails.
void CheckVideoEncoder(const OutputTarget& target, const VideoSettings& settings);

class VideoSink : public FrameSink {
 public:
  // Throws Error when ffmpeg is not installed or cannot be started, or the
  // codec cannot carry the size.
  VideoSink(const OutputTarget& target, uint32_t width, uint32_t height, const VideoSettings& settings,
            const Metadata& metadata);
  ~VideoSink() override;

  void Consume(uint64_t frameIndex, const uint8_t* rgba) override;
  void Finish() override;

  // ffmpeg's arguments: raw RGBA of this size from the pipe, encoded as
  // chosen, with the metadata, into a container ("mp4", "webm", "mkv", "mov";
  // "nut" writes the raw RGBA unchanged to its standard output and ignores
  // encoding, metadata and outputPath).
  static std::vector<std::string> EncoderArguments(const VideoEncoding& encoding, const std::string& container,
                                                   uint32_t width, uint32_t height, double framesPerSecond,
                                                   const Metadata& metadata, const std::string& outputPath);

 private:
  void WriteFrames();
  void StopWriter();

  size_t frameBytes;
  VideoEncoding encoding;             // none for standard output
  std::string name;                   // for messages: the file, or "standard output"
  std::unique_ptr<AtomicFile> file;  // none for standard output
  std::unique_ptr<ChildProcess> encoder;
  FramePool pool;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<FramePool::Buffer> queue;
  bool closing = false;
  bool writeFailed = false;
  std::thread writer;
};

}  // namespace fxhost
