// The PNG and null sinks, and the choice of sink for an output target.
#include <cstring>
#include <vector>

#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/render/FramePool.h"
#include "tools/fxhost/render/FrameSink.h"
#include "tools/fxhost/render/OutputTarget.h"
#include "tools/fxhost/session/RenderRecord.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/render/VideoSink.h"
#include "tools/fxhost/base/WorkerPool.h"

namespace fxhost {
namespace {

// Fast zlib level for frames: a sequence is written at render speed.
constexpr int kFrameCompression = 3;
// A single picture: zlib's usual balance of size and time.
constexpr int kStillCompression = 6;

// Frames are read back and dropped: the cost of rendering and read-back alone.
class NullSink : public FrameSink {
 public:
  void Consume(uint64_t, const uint8_t*) override {}
  void Finish() override {}
};

// One PNG: the last frame rendered (with --frames N, the state at frame N).
class PictureSink : public FrameSink {
 public:
  PictureSink(const std::string& filePath, uint32_t frameWidth, uint32_t frameHeight, const Metadata& render,
              double rate)
      : path(filePath),
        width(frameWidth),
        height(frameHeight),
        pixels(static_cast<size_t>(frameWidth) * frameHeight * 4),
        metadata(render),
        framesPerSecond(rate) {}

  void Consume(uint64_t frameIndex, const uint8_t* rgba) override {
    std::memcpy(pixels.data(), rgba, pixels.size());
    lastFrame = frameIndex;
    received = true;
  }
  void Finish() override {
    if (!received) throw Error("no frame was rendered for '" + path + "'");
    AtomicFile file(path);
    WritePng(file.TemporaryPath(), width, height, 4, 8, pixels.data(), static_cast<size_t>(width) * 4,
             kStillCompression,
             FrameMetadata(metadata, lastFrame, static_cast<double>(lastFrame) / framesPerSecond));
    file.Commit();
  }

 private:
  std::string path;
  uint32_t width;
  uint32_t height;
  std::vector<uint8_t> pixels;
  Metadata metadata;
  double framesPerSecond;
  uint64_t lastFrame = 0;
  bool received = false;
};

// Numbered PNGs, encoded on worker threads; each file appears whole under its name.
class SequenceSink : public FrameSink {
 public:
  SequenceSink(const std::string& filePattern, uint32_t frameWidth, uint32_t frameHeight, const Metadata& render,
               double rate)
      : pattern(filePattern),
        width(frameWidth),
        height(frameHeight),
        pool(static_cast<size_t>(frameWidth) * frameHeight * 4),
        workers(EncoderThreadCount(), 2 * EncoderThreadCount()),
        metadata(render),
        framesPerSecond(rate) {}

  void Consume(uint64_t frameIndex, const uint8_t* rgba) override {
    FramePool::Buffer buffer = pool.Take();
    std::memcpy(buffer->data(), rgba, buffer->size());
    const std::string path = SequenceFramePath(pattern, frameIndex);
    const uint32_t frameWidth = width;
    const uint32_t frameHeight = height;
    Metadata frameMetadata = FrameMetadata(metadata, frameIndex, static_cast<double>(frameIndex) / framesPerSecond);
    workers.Submit([buffer, path, frameWidth, frameHeight, frameMetadata = std::move(frameMetadata)] {
      ThrowIfInterrupted();  // frames still queued are dropped
      AtomicFile file(path);
      WritePng(file.TemporaryPath(), frameWidth, frameHeight, 4, 8, buffer->data(),
               static_cast<size_t>(frameWidth) * 4, kFrameCompression, frameMetadata);
      file.Commit();
    });
  }
  void Finish() override { workers.Wait(); }

 private:
  std::string pattern;
  uint32_t width;
  uint32_t height;
  FramePool pool;
  WorkerPool workers;
  Metadata metadata;
  double framesPerSecond;
};

}  // namespace

void CheckOutputTarget(const OutputTarget& target, const VideoSettings& video) {
  switch (target.kind) {
    case OutputKind::Null:
      return;
    case OutputKind::Sequence:
      PrepareOutputFolder(SequenceFramePath(target.path, 0));
      return;
    case OutputKind::Picture:
      PrepareOutputFolder(target.path);
      return;
    case OutputKind::Video:
      PrepareOutputFolder(target.path);
      CheckVideoEncoder(target, video);
      return;
    case OutputKind::Stdout:
      if (FindProgram(video.ffmpeg).empty()) throw Error(MissingFfmpegMessage(target, video));
      return;
  }
}

std::unique_ptr<FrameSink> MakeFrameSink(const OutputTarget& target, uint32_t width, uint32_t height,
                                         const VideoSettings& video, const Metadata& metadata) {
  // A video's checks ran before the render; its sink checks the size itself.
  if (target.kind != OutputKind::Video) CheckOutputTarget(target, video);
  const double rate = video.framesPerSecond;
  switch (target.kind) {
    case OutputKind::Null: return std::make_unique<NullSink>();
    case OutputKind::Picture: return std::make_unique<PictureSink>(target.path, width, height, metadata, rate);
    case OutputKind::Sequence: return std::make_unique<SequenceSink>(target.path, width, height, metadata, rate);
    case OutputKind::Video:
    case OutputKind::Stdout: return std::make_unique<VideoSink>(target, width, height, video, metadata);
  }
  throw Error("unknown output kind");
}

}  // namespace fxhost
