// The pictures a render feeds the module, one per frame, already mapped to
// depth (DepthMapping) and scaled to the chosen size:
//   - no input: the built-in scene (SyntheticScene), one still picture;
//   - a still picture file, read by the reader made for its format
//     (FrameReader): PNG and PFM by fxhost itself, OpenEXR (a chosen channel)
//     and float TIFF through their libraries, anything else through ffmpeg
//     (JPEG, integer TIFF, ...); every frame of an OpenEXR sequence is read
//     from the channel of the first;
//   - a video file (anything ffmpeg reads with more than one frame);
//   - a pattern with a printf number ("in/depth_%04d.png"): the numbered
//     files from the lowest number there is (or the given start number); a
//     missing number is an error naming it, unless gaps are to be skipped;
//   - a folder: its picture files in natural order (frame_2 before frame_10);
//   - "-": standard input, a picture or a video stream.
// Every frame must have the first one's format (channels, bit depth, float or
// not): a frame of another format is refused, never mapped by the first
// one's range. "auto" measures the range over a sample of the input spread
// evenly across it (see kRangeSampleFrames); a stream that does not fit in
// memory is measured on its first frame.
// Frames are decoded one ahead on a worker thread, so reading overlaps
// rendering. A render of more frames than the input holds starts it over
// (not possible for a stream: its render ends with the stream).
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/DepthMapping.h"
#include "tools/fxhost/input/ExrChannels.h"
#include "tools/fxhost/input/FrameReader.h"

namespace fxhost {

class MediaFrames;
class ScratchFile;
class StandardInputFeed;
struct MediaInfo;

// "auto" looks at this many frames at most, spread evenly from the first to
// the last (all of them when there are fewer).
constexpr uint32_t kRangeSampleFrames = 16;

struct InputOptions {
  std::string input;     // empty: the built-in scene; "-": standard input
  uint32_t width = 0;    // 0: the picture's own size (the scene: 1280x720)
  uint32_t height = 0;
  bool stretch = false;  // with a size: fill it exactly instead of fitting the picture's shape inside
  DepthMappingOptions depth;
  bool skipGaps = false;                  // a pattern: render the numbers there are
  std::optional<uint64_t> startNumber;    // a pattern: begin here instead of the lowest number
  ExrChannelChoice exr;                   // OpenEXR: the channel or layer to read
  std::optional<uint32_t> stream;         // a video: its Nth video stream; empty: the one that looks like depth
  bool keepFirstRaw = false;              // keep the first frame's raw pixels (FirstRawPicture)
};

// The files of a numbered pattern or folder, in order; a plain file alone.
struct InputFiles {
  std::vector<std::string> files;
  std::vector<uint64_t> missing;  // numbers skipped over in a pattern (with skipGaps)
};

// Throws Error when there is none, or a pattern has a gap and gaps are not skipped.
InputFiles ListInputFiles(const std::string& input, bool skipGaps = false,
                          std::optional<uint64_t> startNumber = std::nullopt);

class InputSource {
 public:
  // Finds the pictures, reads the first and decides the depth mapping. Throws Error.
  explicit InputSource(const InputOptions& options);
  ~InputSource();

  // The frames the input holds; 0 for a stream, whose length is unknown.
  uint64_t PictureCount() const;
  bool IsStill() const;
  // The files read, in order (a video's one file; none for the built-in scene
  // or a stream): outputs are checked against them.
  const std::vector<std::string>& Files() const { return list.files; }
  // The pictures' size: the chosen size, or with the input's shape kept the
  // largest that fits inside it (an output of the chosen size adds bars).
  uint32_t Width() const { return first.width; }
  uint32_t Height() const { return first.height; }
  // Whether the input has a picture for the frame: false only once a stream
  // or video has ended before it (the render then ends there).
  bool HasPicture(uint64_t frameIndex);
  // The picture for a frame, valid until the next call. Throws Error when a
  // later picture is unreadable, of another format than the first, or
  // differs in size from the first (without a chosen size), or the input
  // has ended.
  const Image& Picture(uint64_t frameIndex);
  // For a still input whose picture has been uploaded for good: lets its
  // pixels go (a render needs them only once), keeping its size and format.
  // Picture() is refused afterwards.
  void ReleaseStillPicture();
  // "built-in scene 1280x720", "depth.png (16-bit grey), ..., depth range 500 to 4000 (auto ...)"
  std::string Describe() const;
  // What the first frame's raw samples are (8- or 16-bit integer, float),
  // what the file says they measure (empty: unknown, raw units), and the
  // channel it was read from (OpenEXR; empty otherwise).
  SampleType RawSampleType() const;
  const std::string& RawUnits() const { return rawUnits; }
  const std::string& Channel() const { return exrChannel; }
  // How raw values become the depth the module sees.
  const DepthMapping& Mapping() const { return mapping; }
  // The first frame as read, before any mapping or scaling; kept only when
  // the options ask for it (fxhost probe), empty otherwise.
  const Image& FirstRawPicture() const { return firstRawPicture; }
  // What ffprobe found when ffmpeg read the input (its streams, the one
  // taken and why); null for PNG, OpenEXR and the built-in scene.
  const MediaInfo* Media() const;
  // The input's samples in words: "16-bit grey", "8-bit YUV colour
  // (yuv420p), luma used".
  std::string SourceFormat() const;
  // The OpenEXR channel read; empty for other inputs.
  const std::string& ExrChannelName() const { return exrChannel; }
  // Every channel of the first OpenEXR file; empty for other inputs.
  const std::vector<std::string>& ExrChannelNames() const { return exrChannels; }

 private:
  enum class Kind { kScene, kFiles, kVideo, kStream };

  void OpenVideo(const std::string& path);
  Image LoadRaw(uint64_t position);
  // Reads a file of the input; for the first, also notes its channel and units.
  Image LoadFile(const std::string& path, bool firstFile = false);
  Image Load(uint64_t position);
  void ChoosePictureSize();
  Image Prepare(Image raw) const;
  void Prefetch(uint64_t position);
  void MeasureRange(const Image& firstRaw);
  void KeepFirst(Image firstRaw);
  void CheckRawFormat(const Image& raw, uint64_t position) const;
  std::string FrameName(uint64_t position) const;

  Kind kind = Kind::kScene;
  InputOptions options;
  InputFiles list;
  std::string videoName;
  std::vector<std::string> videoArguments;  // how ffmpeg opens the video
  std::unique_ptr<MediaInfo> video;
  std::shared_ptr<const MediaInfo> stillMedia;   // a still picture's (or sequence's first) probe, when ffmpeg read it
  std::unique_ptr<MediaFrames> frames;      // the video being read, replaced only by the loading thread
  std::mutex framesGuard;                   // its replacement and Stop at the end
  uint64_t framesNext = 0;                  // the position frames->Next() gives
  std::unique_ptr<StandardInputFeed> feed;  // standard input that does not fit in memory
  std::unique_ptr<ScratchFile> scratch;     // standard input that does
  std::vector<std::string> exrChannels;    // every channel of the first OpenEXR file
  std::string exrChannel;                   // the channel read from OpenEXR input
  std::string rawUnits;                     // what the first file says its values measure
  DepthMapping mapping;
  // The first picture as read: only its format and size are kept, so a
  // large picture is held once (prepared, in `first`), not twice.
  struct RawFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    uint32_t bitDepth = 0;
    bool isFloat = false;
    std::string name;  // "16-bit grey", ...
  };
  RawFormat firstRaw;
  Image firstRawPicture;  // with keepFirstRaw only
  uint32_t pictureWidth = 0;   // what Prepare scales every picture to (0: its own size)
  uint32_t pictureHeight = 0;
  Image first;
  Image current;             // the picture shown, unless that is the first (then empty)
  bool showingFirst = true;
  bool stillReleased = false;
  uint64_t currentPosition = 0;
  std::future<Image> next;
  uint64_t nextPosition = 0;
  bool ended = false;
  uint64_t endPosition = 0;
};

}  // namespace fxhost
