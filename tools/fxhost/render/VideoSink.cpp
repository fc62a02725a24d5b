/*
 * Feeds rendered RGBA frames to an ffmpeg child process. ffmpeg either encodes them into a
 * temporary file, which Finish commits, or rewraps them unchanged on standard output.
 * CheckVideoEncoder runs a one-frame probe before rendering, so a missing ffmpeg or encoder fails
 * early. Consume copies each frame into a pooled buffer and queues it, and a writer thread started
 * by the constructor pops frames and writes them to ffmpeg's pipe. The mutex guards the queue and
 * the closing and writeFailed flags, and StopWriter lets the writer drain what is queued before
 * joining it.
 */
#include "tools/fxhost/render/VideoSink.h"

#include <chrono>
#include <cstring>
#include <filesystem>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {
namespace {

// Consume blocks once this many frames wait, so rendering runs at most this far ahead of ffmpeg
// and only a few frame buffers are held.
constexpr size_t kQueuedFrames = 4;
// How often a wait for ffmpeg looks whether the user asked fxhost to stop.
constexpr std::chrono::milliseconds kInterruptPoll{50};

}  // namespace

std::string MissingFfmpegMessage(const OutputTarget& target, const VideoSettings& settings) {
  const std::string what = target.kind == OutputKind::Stdout ? "frames to standard output" : target.container + " video";
  return "writing " + what + " needs ffmpeg, and '" + settings.ffmpeg +
         "' is not installed or not on PATH (install it, e.g. apt-get install ffmpeg, or write PNGs)";
}

const VideoCodec& ChosenVideoCodec(const OutputTarget& target, const VideoSettings& settings) {
  return settings.codec.empty() ? DefaultVideoCodec(target.container) : FindVideoCodec(settings.codec);
}

void CheckVideoEncoder(const OutputTarget& target, const VideoSettings& settings) {
  const std::string program = FindProgram(settings.ffmpeg);
  if (program.empty()) throw Error(MissingFfmpegMessage(target, settings));
  // Standard output only rewraps raw frames, so finding ffmpeg is the whole check.
  if (target.kind == OutputKind::Stdout) return;  // raw frames: no encoder
  const VideoCodec& codec = ChosenVideoCodec(target, settings);
  // The 16x16 size matches the probe frame below, so the options are chosen for that frame rather
  // than for the render's size.
  const VideoEncoding encoding = ChooseVideoEncoding(codec, target.container, 16, 16, settings.quality);
  // One black 16x16 frame through the same encoder options, thrown away: an
  // ffmpeg built without the encoder (or its pixel format) says so here, not
  // after the whole render.
  std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi",
                                        "-i", "color=c=black:s=16x16:r=1", "-frames:v", "1", "-an"};
  arguments.insert(arguments.end(), encoding.arguments.begin(), encoding.arguments.end());
  // The null muxer discards the encoded frame; only ffmpeg's exit status and last output line
  // matter.
  arguments.insert(arguments.end(), {"-f", "null", "-"});
  ChildProcess probe(program, arguments);
  if (!probe.Finish()) {
    const std::string said = probe.LastOutputLine();
    throw Error("the installed ffmpeg ('" + program + "') cannot encode " + codec.title + " (its encoder " +
                codec.encoder + ")" + (said.empty() ? std::string() : ": " + said) +
                "; choose another --codec, or install an ffmpeg built with " + codec.encoder);
  }
}

std::vector<std::string> VideoSink::EncoderArguments(const VideoEncoding& encoding, const std::string& container,
                                                     uint32_t width, uint32_t height, double framesPerSecond,
                                                     const Metadata& metadata, const std::string& outputPath) {
  // Raw RGBA of the given size comes in on ffmpeg's standard input, e.g. 1920 by 1080 gives
  // "1920x1080", and 30 frames per second becomes "30.000000" through std::to_string.
  std::vector<std::string> arguments = {
      "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", "rgba",
      "-video_size", std::to_string(width) + "x" + std::to_string(height),
      "-framerate", std::to_string(framesPerSecond),
      "-i", "pipe:0", "-an"};
  if (container == "nut") {
    // The frames as rendered, bit for bit: raw RGBA in a container that
    // carries the size, the pixel format and the frame rate.
    arguments.insert(arguments.end(), {"-c:v", "rawvideo", "-f", "nut", "pipe:1"});
    return arguments;
  }
  arguments.insert(arguments.end(), encoding.arguments.begin(), encoding.arguments.end());
  // Each entry becomes its own -metadata key=value pair, in the metadata's order.
  for (const MetadataEntry& entry : metadata) {
    arguments.push_back("-metadata");
    arguments.push_back(entry.key + "=" + entry.value);
  }
  if (container == "mp4" || container == "mov") {
    // use_metadata_tags keeps keys of fxhost's own, which the plain atoms cannot hold.
    arguments.insert(arguments.end(), {"-movflags", "+faststart+use_metadata_tags", "-f", container});
  } else {
    // ffmpeg names the muxer for mkv "matroska"; other containers such as webm pass their own
    // name.
    arguments.insert(arguments.end(), {"-f", container == "mkv" ? "matroska" : container});
  }
  // Through the file protocol: a folder named "concat:a|b" or "12:30" is a folder.
  arguments.push_back("file:" + outputPath);
  return arguments;
}

// The width is widened to size_t before multiplying, e.g. 1920x1080 gives 8294400 bytes;
// frameBytes is declared before pool, so it is set when pool is built from it.
VideoSink::VideoSink(const OutputTarget& target, uint32_t width, uint32_t height, const VideoSettings& settings,
                     const Metadata& metadata)
    : frameBytes(static_cast<size_t>(width) * height * 4), name(target.path), pool(frameBytes) {
  if (target.kind != OutputKind::Stdout) {
    encoding = ChooseVideoEncoding(ChosenVideoCodec(target, settings), target.container, width, height,
                                   settings.quality);
  }
  const std::string program = FindProgram(settings.ffmpeg);
  if (program.empty()) throw Error(MissingFfmpegMessage(target, settings));
  const bool toStandardOutput = target.kind == OutputKind::Stdout;
  // The AtomicFile exists before ffmpeg starts, so ffmpeg writes to its temporary path and Finish
  // can commit it.
  if (!toStandardOutput) file = std::make_unique<AtomicFile>(target.path);
  // For standard output, ffmpeg's own standard output is the stream, so it is not captured for
  // LastOutputLine.
  encoder = std::make_unique<ChildProcess>(
      program,
      EncoderArguments(encoding, target.container, width, height, settings.framesPerSecond, metadata,
                       file ? file->TemporaryPath() : std::string()),
      toStandardOutput ? ChildOutput::kReserved : ChildOutput::kCaptured);
  // Started last, because WriteFrames uses encoder.
  writer = std::thread([this] { WriteFrames(); });
}

VideoSink::~VideoSink() {
  // Unfinished (an error elsewhere): end ffmpeg first, so a writer blocked on
  // the pipe fails out; the AtomicFile then removes the partial video.
  if (encoder) encoder->Kill();
  // Joins the writer so no thread touches members being destroyed.
  StopWriter();
}

void VideoSink::Consume(uint64_t, const uint8_t* rgba) {
  // The copy is made before locking, so the caller may reuse rgba once Consume returns, and the
  // copy does not hold up the writer.
  FramePool::Buffer buffer = pool.Take();
  std::memcpy(buffer->data(), rgba, frameBytes);
  std::unique_lock<std::mutex> lock(mutex);
  // Waits in 50 ms slices so an interrupt is noticed even while ffmpeg takes no frames; it leaves
  // once the queue has room or the writer failed.
  while (!changed.wait_for(lock, kInterruptPoll, [this] { return queue.size() < kQueuedFrames || writeFailed; })) {
    if (InterruptSignal() != 0) {
      lock.unlock();
      ThrowIfInterrupted();  // the destructor ends ffmpeg and removes its file
    }
  }
  // The writer has stopped and emptied the queue, so this frame is dropped; ffmpeg is waited for
  // and its last line explains why.
  if (writeFailed) {
    lock.unlock();
    StopWriter();
    encoder->Finish();
    const std::string said = encoder->LastOutputLine();
    throw Error("ffmpeg stopped taking frames" + (said.empty() ? std::string() : ": " + said));
  }
  queue.push_back(std::move(buffer));
  changed.notify_all();
}

void VideoSink::Finish() {
  // The writer writes the frames still queued before it returns, so every consumed frame reaches
  // ffmpeg unless a write fails.
  StopWriter();
  // Read without the lock, because the writer has been joined.
  const bool fed = !writeFailed;
  const bool encoded = encoder->Finish();
  // Checked after ffmpeg ends, so a stop the user asked for is reported as such rather than as
  // ffmpeg's failure.
  ThrowIfInterrupted();
  if (!fed || !encoded) {
    const std::string said = encoder->LastOutputLine();
    const std::string what = file ? "'" + name + "'" : name;
    throw Error("ffmpeg failed to write " + what + (said.empty() ? std::string() : ": " + said));
  }
  if (!file) return;
  std::error_code error;
  // An empty or unreadable temporary file is an error even when ffmpeg exited cleanly, and it is
  // not committed.
  if (std::filesystem::file_size(file->TemporaryPath(), error) == 0 || error) {
    throw Error("ffmpeg wrote nothing for '" + name + "'");
  }
  file->Commit();
}

void VideoSink::WriteFrames() {
  while (true) {
    FramePool::Buffer buffer;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Wakes for a frame or for closing; while closing it keeps writing the frames left and
      // returns only when the queue is empty.
      changed.wait(lock, [this] { return closing || !queue.empty(); });
      if (queue.empty()) return;
      buffer = std::move(queue.front());
      queue.pop_front();
    }
    // Lets a Consume waiting for room go on.
    changed.notify_all();
    // The pipe write runs without the lock, so Consume can queue meanwhile; after the destructor's
    // Kill it fails instead of blocking.
    if (!encoder->Write(buffer->data(), buffer->size())) {
      std::lock_guard<std::mutex> lock(mutex);
      writeFailed = true;
      // Dropping the queued frames and setting the flag stop both Consume and Finish, and the
      // notify wakes a Consume waiting for room.
      queue.clear();
      changed.notify_all();
      return;
    }
  }
}

void VideoSink::StopWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the lock so the writer cannot miss it between testing its predicate and waiting.
    closing = true;
  }
  changed.notify_all();
  // Consume's failure path, Finish and the destructor may each call this; joinable makes every
  // call after the first do nothing.
  if (writer.joinable()) writer.join();
}

}  // namespace fxhost
