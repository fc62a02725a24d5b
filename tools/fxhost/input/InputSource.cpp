/*
 * Turns an input option into a run of depth pictures. ListInputFiles expands a pattern, folder or
 * plain path into files. The constructor decides whether the input is the built-in scene, files, a
 * video or a standard-input stream, reads the first frame, fixes the depth mapping and picture
 * size from it, and keeps it prepared in `first`. Later frames go LoadRaw, then Load, then
 * Prepare, each checked against the first frame's recorded raw format. HasPicture takes the asked
 * position and starts a background Prefetch of the following one, so at most one load runs beside
 * the renderer, sharing one MediaFrames decoder guarded by framesGuard.
 */
#include "tools/fxhost/input/InputSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"
#include "tools/fxhost/base/PictureFit.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/ScratchFile.h"
#include "tools/fxhost/input/FrameReader.h"
#include "tools/fxhost/input/MediaDecoder.h"
#include "tools/fxhost/input/StandardInputFeed.h"
#include "tools/fxhost/input/SyntheticScene.h"

namespace fxhost {
namespace {

// Used in messages both as the file name of buffered standard input and as the video name of a
// stream.
constexpr char kStandardInputName[] = "standard input";

// The picture files a folder contributes.
const char* const kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".exr",
                                          ".pgm", ".ppm", ".pfm",  ".bmp", ".webp"};

// Any '%' makes a pattern; whether it holds exactly one number is checked later by
// IsNumberPattern.
bool IsPattern(const std::string& input) { return input.find('%') != std::string::npos; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Extension(const std::string& path) { return Lower(std::filesystem::path(path).extension().string()); }

// With the default `most` the whole file is read; otherwise at most `most` bytes, and fewer when
// the file is shorter (a 5-byte file read with most 8 gives 5 bytes).
std::string ReadFileBytes(const std::string& path, size_t most = std::string::npos) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("cannot open '" + path + "'");
  std::string bytes;
  if (most == std::string::npos) {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    bytes.resize(most);
    file.read(bytes.data(), static_cast<std::streamsize>(most));
    bytes.resize(static_cast<size_t>(file.gcount()));
  }
  return bytes;
}

// Input shorter than eight bytes compares as a shorter string and never matches, without throwing.
bool StartsLikePng(const std::string& bytes) { return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// ffmpeg reads a local file through its file protocol, so a name that looks
// like another protocol ("http:", "pipe:") is still the file.
MediaInput FileInput(const std::string& path, const std::string& name) {
  MediaInput input;
  input.arguments = {"-i", "file:" + path};
  input.name = name;
  input.path = path;
  return input;
}

// Frame positions spread evenly from the first to the last.
std::vector<uint64_t> SamplePositions(uint64_t count) {
  std::vector<uint64_t> positions;
  const uint64_t taken = std::min<uint64_t>(count, kRangeSampleFrames);
  for (uint64_t i = 0; i < taken; ++i) {
    positions.push_back(taken == 1 ? 0 : (i * (count - 1) + (taken - 1) / 2) / (taken - 1));
  }
  return positions;
}

// Size is not compared here; HasPicture compares prepared pictures against the first one.
bool SameRawFormat(const Image& a, const Image& b) {
  return a.channels == b.channels && a.bitDepth == b.bitDepth && a.IsFloat() == b.IsFloat();
}

// With 12 numbers and most 10, it lists the first ten and adds " and 2 more".
std::string JoinNumbers(const std::vector<uint64_t>& numbers, size_t most) {
  std::string text;
  for (size_t i = 0; i < numbers.size() && i < most; ++i) text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
  if (numbers.size() > most) text += " and " + std::to_string(numbers.size() - most) + " more";
  return text;
}

}  // namespace

InputFiles ListInputFiles(const std::string& given, bool skipGaps, std::optional<uint64_t> startNumber) {
  InputFiles list;
  std::error_code error;
  // "depth_####.exr" is "depth_%04d.exr", unless a file has that very name.
  const std::string hashes = HashPatternToPrintf(given);
  // An empty result from HashPatternToPrintf means the given text has no hashes and is used as it
  // stands.
  const std::string input = !hashes.empty() && !std::filesystem::exists(given, error) ? hashes : given;
  if (IsPattern(input)) {
    if (!IsNumberPattern(input)) throw Error("the input pattern '" + input + "' must hold exactly one number like %04d");
    std::vector<uint64_t> numbers = FindPatternNumbers(input);
    if (startNumber) {
      // The start number's own file must exist; a later number existing is not enough.
      if (!std::filesystem::exists(FormatNumberPattern(input, *startNumber), error)) {
        throw Error("the start number " + std::to_string(*startNumber) + " of '" + input + "' does not exist (" +
                    FormatNumberPattern(input, *startNumber) + ")");
      }
      // Drops every number below the start; lower_bound and the gap walk below both rely on the
      // numbers being in ascending order.
      numbers.erase(numbers.begin(), std::lower_bound(numbers.begin(), numbers.end(), *startNumber));
    }
    if (numbers.empty()) throw Error("no file matches the pattern '" + input + "'");
    // Steps through every integer from the lowest found to the highest: numbers {3, 4, 7} give
    // files 3, 4, 7 and missing 5, 6; the loop ends once every found number is placed.
    for (uint64_t number = numbers.front(), i = 0; i < numbers.size(); ++number) {
      if (numbers[i] == number) {
        list.files.push_back(FormatNumberPattern(input, number));
        ++i;
      } else {
        list.missing.push_back(number);
      }
    }
    if (!list.missing.empty() && !skipGaps) {
      throw Error("'" + input + "' has numbers " + std::to_string(numbers.front()) + " to " +
                  std::to_string(numbers.back()) + " with " + std::to_string(list.missing.size()) + " missing (" +
                  JoinNumbers(list.missing, 10) + "); pass --skip-gaps to render the files there are");
    }
    return list;
  }
  if (std::filesystem::is_directory(input, error)) {
    // The error code is checked after the loop, so a failure while listing or in an entry's type
    // check throws once the walk is done.
    for (const auto& entry : std::filesystem::directory_iterator(input, error)) {
      const std::string extension = Extension(entry.path().string());
      // Extensions are lowercased first, so "A.EXR" counts as a picture file.
      const bool picture = std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) !=
                           std::end(kPictureExtensions);
      if (entry.is_regular_file(error) && picture) list.files.push_back(entry.path().string());
    }
    if (error) throw Error("cannot list the folder '" + input + "': " + error.message());
    std::sort(list.files.begin(), list.files.end(), NaturalLess);
    if (list.files.empty()) throw Error("the folder '" + input + "' holds no picture file (.png, .exr, .tif, .jpg, ...)");
    return list;
  }
  // A plain path is only checked for existence here; its format is judged when it is read.
  if (!std::filesystem::exists(input, error)) throw Error("the input '" + input + "' does not exist");
  list.files.push_back(input);
  return list;
}

InputSource::InputSource(const InputOptions& inputOptions) : options(inputOptions) {
  // Width and height come together or not at all, because 0 in one of them means the picture's own
  // size.
  if ((options.width == 0) != (options.height == 0)) throw Error("a size needs both a width and a height");
  if (options.width > kLargestSide || options.height > kLargestSide) {
    throw Error("the size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is beyond " + std::to_string(kLargestSide) + " a side");
  }
  if (options.input.empty()) {
    // The scene needs no file: its mapping is resolved before KeepFirst, which prepares with it.
    kind = Kind::kScene;
    Image scene = MakeSyntheticScene(options.width != 0 ? options.width : kSceneWidth,
                                     options.height != 0 ? options.height : kSceneHeight);
    mapping = ResolveSceneDepthMapping(options.depth, scene);
    KeepFirst(std::move(scene));
    return;
  }

  std::string path = options.input;
  if (options.input == "-") {
    feed = std::make_unique<StandardInputFeed>();
    const std::string& bytes = feed->Prefix();
    // When the whole of standard input fits in the prefix, it goes to a scratch file whose
    // extension names PNG or OpenEXR by its magic, and it is then handled like a file.
    if (feed->Complete()) {
      // All of it is here: a file like any other.
      scratch = std::make_unique<ScratchFile>(bytes, StartsLikePng(bytes) ? ".png" : LooksLikeExr(bytes) ? ".exr" : "");
      feed.reset();
      path = scratch->Path();
    } else {
      const ScratchFile probed(bytes, "");
      // Only the stream's beginning is in the file: its size bounds nothing.
      MediaInput beginning = FileInput(probed.Path(), kStandardInputName);
      beginning.path.clear();
      // The stream is probed on its buffered beginning only; the decoder then reads "pipe:0", and
      // the feed pushes standard input into the decoder's process.
      video = std::make_unique<MediaInfo>(ProbeMedia(beginning, false, options.stream));
      kind = Kind::kStream;
      videoName = kStandardInputName;
      videoArguments = {"-i", "pipe:0"};
      frames = std::make_unique<MediaFrames>(MediaInput{videoArguments, videoName}, *video, "", true);
      feed->FeedInto(frames->Process());
    }
  }
  if (kind != Kind::kStream) {
    if (scratch) {
      list.files.push_back(path);
    } else {
      list = ListInputFiles(path, options.skipGaps, options.startNumber);
    }
    kind = Kind::kFiles;
    // files holds at least one entry here, since ListInputFiles throws when it finds none and the
    // scratch branch adds one.
    const std::string& only = list.files.front();
    // Only a single file read by a reader that is not stills-only is probed; it becomes a video
    // only with more than one frame, otherwise it stays a one-file still.
    if (list.files.size() == 1 && !ReaderFor(only, ReadFileBytes(only, 8))->ReadsStillsOnly()) {
      const std::string name = scratch ? kStandardInputName : only;
      auto info = std::make_unique<MediaInfo>(ProbeMedia(FileInput(only, name), true, options.stream));
      if (info->frames > 1) {
        kind = Kind::kVideo;
        video = std::move(info);
        videoName = name;
        videoArguments = FileInput(only, name).arguments;
      }
    }
  }

  // For files, reading position 0 also records the OpenEXR channel, units and probe of the first
  // file, which the checks below depend on.
  Image raw = LoadRaw(0);
  if (raw.width == 0) throw Error("'" + FrameName(0) + "' holds no frame");
  // An empty exrChannel means no OpenEXR reader named a channel, so --channel or --layer has
  // nothing to choose from.
  if (exrChannel.empty() && !(options.exr.channel.empty() && options.exr.layer.empty())) {
    throw Error(std::string(options.exr.channel.empty() ? "--layer" : "--channel") +
                " chooses a channel of OpenEXR input, and '" + FrameName(0) + "' is no OpenEXR file");
  }
  if (options.stream && Media() == nullptr) {
    throw Error("--stream chooses a video stream of input read through ffmpeg, and '" + FrameName(0) +
                "' is no such input");
  }
  // Must run before KeepFirst: it measures the raw picture that KeepFirst moves away, and Prepare
  // inside KeepFirst needs the mapping it sets.
  MeasureRange(raw);
  KeepFirst(std::move(raw));
  // Position 1 starts decoding on the worker while the first frame is rendered.
  if (!IsStill()) Prefetch(1);
}

// firstRaw is filled before ChoosePictureSize reads its width and height, and the size is set
// before Prepare scales to it.
void InputSource::KeepFirst(Image raw) {
  firstRaw = RawFormat{raw.width, raw.height, raw.channels, raw.bitDepth, raw.IsFloat(), RawFormatName(raw)};
  if (options.keepFirstRaw) firstRawPicture = raw;
  ChoosePictureSize();
  first = Prepare(std::move(raw));
}

// Compares against the recorded format because the first raw picture itself is not kept.
void InputSource::CheckRawFormat(const Image& raw, uint64_t position) const {
  if (raw.channels == firstRaw.channels && raw.bitDepth == firstRaw.bitDepth && raw.IsFloat() == firstRaw.isFloat) {
    return;
  }
  throw Error("'" + FrameName(position) + "' is " + RawFormatName(raw) + ", unlike the first frame (" +
              firstRaw.name + "): every frame of a sequence must have the same format, so one depth range fits "
              "them all");
}

// Stopping happens under the lock because the loading thread may be replacing `frames` at the same
// moment; only then is the pending prefetch waited for.
InputSource::~InputSource() {
  // A decoder waiting on a quiet stream would hold up the prefetch: end it first.
  {
    std::lock_guard<std::mutex> lock(framesGuard);
    if (frames) frames->Stop();
  }
  if (next.valid()) next.wait();
}

uint64_t InputSource::PictureCount() const {
  switch (kind) {
    case Kind::kScene: return 1;
    case Kind::kFiles: return list.files.size();
    case Kind::kVideo: return video->frames;
    // A stream's length is not known in advance.
    case Kind::kStream: return 0;
  }
  // Reached only with a value outside the enum.
  return 1;
}

// A single file that probed as a multi-frame video is kVideo, so it is not still.
bool InputSource::IsStill() const { return kind == Kind::kScene || (kind == Kind::kFiles && list.files.size() == 1); }

std::string InputSource::FrameName(uint64_t position) const {
  if (kind == Kind::kFiles) return scratch ? std::string(kStandardInputName) : list.files[position];
  // Video and stream frames are named from 1: position 0 is "frame 1".
  return videoName + " frame " + std::to_string(position + 1);
}

Image InputSource::LoadFile(const std::string& path, bool firstFile) {
  const std::string name = scratch ? kStandardInputName : path;
  // Later frames are read from the channel the first one was read from, so a
  // sequence never mixes channels.
  ReadChoice choice;
  choice.exr = options.exr;
  choice.stream = options.stream;
  // Later files ask for the first file's channel alone, with no layer.
  if (!firstFile && !exrChannel.empty()) choice.exr = {exrChannel, {}, true};
  // The reader is chosen again for each file from its first eight bytes, so a file of another
  // format is read and then refused by CheckRawFormat.
  RawFrame frame = ReaderFor(path, ReadFileBytes(path, 8))->Read(path, name, choice);
  if (firstFile) {
    exrChannel = frame.channel;
    exrChannels = frame.channels;
    rawUnits = frame.units;
    stillMedia = std::move(frame.media);
  }
  return std::move(frame.picture);
}

// A video is decoded in order: asking for a position before framesNext starts a new decoder from
// the beginning, and frames up to the asked position are decoded and dropped. A stream cannot
// start over.
Image InputSource::LoadRaw(uint64_t position) {
  if (kind == Kind::kFiles) return LoadFile(list.files[position], position == 0);
  MediaFrames* reader = nullptr;
  {
    std::lock_guard<std::mutex> lock(framesGuard);
    // The lock covers only replacing the decoder; the decoding below runs outside it, so the
    // destructor can Stop a decoder that is waiting in Next.
    if (!frames || position < framesNext) {
      if (kind == Kind::kStream) throw Error("standard input cannot be read a second time");
      frames = std::make_unique<MediaFrames>(MediaInput{videoArguments, videoName}, *video);
      framesNext = 0;
    }
    reader = frames.get();
  }
  Image picture;
  while (framesNext <= position) {
    // An empty Image (width 0) tells callers the video or stream has ended.
    if (!reader->Next(&picture)) return Image();
    ++framesNext;
  }
  return picture;
}

Image InputSource::Load(uint64_t position) {
  Image raw = LoadRaw(position);
  if (raw.width == 0) return raw;  // the end of a stream
  CheckRawFormat(raw, position);
  return Prepare(std::move(raw));
}

void InputSource::MeasureRange(const Image& firstPicture) {
  // Without an automatic range, for a still, or for a stream that cannot be rewound, the range
  // comes from the first picture alone.
  if (!WantsAutomaticRange(options.depth, firstPicture) || IsStill() || kind == Kind::kStream) {
    mapping = ResolveDepthMapping(options.depth, firstPicture);
    // Only an origin beginning with "auto" is relabelled; a range the options fix keeps its own
    // origin.
    if (kind == Kind::kStream && mapping.origin.rfind("auto", 0) == 0) mapping.origin = "auto from the first frame";
    if (IsStill() && mapping.origin.rfind("auto", 0) == 0) mapping.origin = "auto";
    return;
  }
  const uint64_t count = PictureCount();
  // With 100 files this reads 16 of them; with 10 it reads all 10.
  const std::vector<uint64_t> positions = SamplePositions(count);
  DepthSample sample;
  if (kind == Kind::kFiles) {
    for (uint64_t position : positions) {
      if (position == 0) {
        sample.Add(firstPicture);  // measured where it is, not copied
        continue;
      }
      // Read with firstFile false, so each sampled file is read from the first file's channel.
      const Image raw = LoadFile(list.files[position]);
      if (!SameRawFormat(raw, firstPicture)) {
        throw Error("'" + FrameName(position) + "' is " + RawFormatName(raw) + ", unlike the first frame (" +
                    RawFormatName(firstPicture) + "): every frame of a sequence must have the same format, so "
                    "one depth range fits them all");
      }
      sample.Add(raw);
    }
  } else {
    // One pass of the video that keeps only the chosen frames.
    std::string filter = "select=";
    // Positions {0, 7, 99} give "select=eq(n\,0)+eq(n\,7)+eq(n\,99)"; the comma is escaped because
    // ffmpeg's filter syntax uses it to separate filters.
    for (size_t i = 0; i < positions.size(); ++i) filter += (i == 0 ? "" : "+") + ("eq(n\\," + std::to_string(positions[i]) + ")");
    MediaFrames sampler(MediaInput{videoArguments, videoName}, *video, filter);
    Image raw;
    while (sampler.Next(&raw)) sample.Add(raw);
  }
  // Counts the frames actually measured: "auto over all 10 frames", or "auto over 16 of 100
  // frames" when only a sample was taken.
  const std::string origin = "auto over " + (sample.Pictures() == count ? "all " + std::to_string(count)
                                                                        : std::to_string(sample.Pictures()) + " of " +
                                                                              std::to_string(count)) +
                             " frames";
  mapping = ResolveDepthMapping(options.depth, firstPicture, &sample, origin);
}

// Decided once from the first picture, so every frame has the texture's size.
void InputSource::ChoosePictureSize() {
  // Without a chosen size, with stretching or for the scene, the options are used as given; 0
  // leaves each picture at its own size.
  if (options.width == 0 || options.stretch || kind == Kind::kScene) {
    pictureWidth = options.width;
    pictureHeight = options.height;
    return;
  }
  const PixelRect fitted = FitPicture(firstRaw.width, firstRaw.height,
                                      {0, 0, static_cast<int>(options.width), static_cast<int>(options.height)});
  // Clamped to 1, because a zero width would mean "its own size" to Prepare.
  pictureWidth = static_cast<uint32_t>(std::max(fitted.width, 1));
  pictureHeight = static_cast<uint32_t>(std::max(fitted.height, 1));
}

// Takes the raw picture by value and lets it go as soon as it is mapped: an
// unmapped picture is moved, never copied.
Image InputSource::Prepare(Image raw) const {
  Image mapped;
  if (mapping.enabled) {
    mapped = ApplyDepthMapping(mapping, raw);
  } else {
    // Unmapped depth keeps its samples: moved, not copied, with its holes marked.
    mapped = std::move(raw);
    MarkDepthHoles(mapping, mapped);
  }
  // In the mapped branch this frees the raw samples before ResizeImage allocates, so both are not
  // held at once.
  raw = Image();
  // With pictureWidth 0, every picture keeps the size it has after mapping.
  if (pictureWidth != 0 && (mapped.width != pictureWidth || mapped.height != pictureHeight)) {
    return ResizeImage(mapped, pictureWidth, pictureHeight);
  }
  return mapped;
}

void InputSource::Prefetch(uint64_t position) {
  nextPosition = position;
  // The worker runs Load on this object; the destructor waits for it, and HasPicture waits for it
  // before starting another load.
  next = std::async(std::launch::async, [this, position] { return Load(position); });
}

bool InputSource::HasPicture(uint64_t frameIndex) {
  if (IsStill()) return true;
  const uint64_t count = PictureCount();
  // With 10 frames, frame 23 is position 3; a stream (count 0) is never wrapped.
  const uint64_t position = count == 0 ? frameIndex : frameIndex % count;
  // Once the input has ended at a position, that position and every later one report no picture.
  if (ended && position >= endPosition) return false;
  if (position == currentPosition) return true;
  Image loaded;
  // Prefetch never targets position 0, so returning to position 0 always reuses `first` and reads
  // nothing.
  const bool backToFirst = position == 0 && !(next.valid() && nextPosition == position);
  if (next.valid() && nextPosition == position) {
    loaded = next.get();
  } else {
    // A prefetch for another position is waited out and dropped first, so two loads never use the
    // decoder at once.
    if (next.valid()) next.wait();
    next = {};
    if (!backToFirst) loaded = Load(position);
  }
  // An empty load means the video or stream ended here; the end position is kept for the check
  // above and for Picture's message.
  if (!backToFirst && loaded.width == 0) {
    ended = true;
    endPosition = position;
    return false;
  }
  current = std::move(loaded);  // empty when the first picture is shown again: it is kept in `first`
  showingFirst = backToFirst;
  currentPosition = position;
  // Compares prepared pictures, so with a chosen size every frame is scaled to match and only
  // unscaled inputs of different sizes fail.
  if (!showingFirst && !current.SameFormat(first)) {
    throw Error("'" + FrameName(position) + "' differs from the first picture in size (" +
                std::to_string(current.width) + "x" + std::to_string(current.height) + ", expected " +
                std::to_string(first.width) + "x" + std::to_string(first.height) +
                "); choose one size for all with --size");
  }
  const uint64_t following = count == 0 ? position + 1 : (position + 1) % count;
  // Following wraps to 0 after the last frame, and position 0 needs no prefetch.
  if (following != 0) Prefetch(following);  // position 0 is the first picture, kept
  return true;
}

const Image& InputSource::Picture(uint64_t frameIndex) {
  if (!HasPicture(frameIndex)) {
    throw Error("the input ended after " + std::to_string(endPosition) + " frames, before frame " +
                std::to_string(frameIndex + 1));
  }
  if (stillReleased) throw Error("the still picture's pixels were already let go after its upload");
  return IsStill() || showingFirst ? first : current;
}

void InputSource::ReleaseStillPicture() {
  if (!IsStill()) return;
  // Moved-from storage is freed; clearing would keep its capacity.
  first.samples = std::vector<uint16_t>();
  first.floats = std::vector<float>();
  first.holes = std::vector<uint8_t>();
  stillReleased = true;
}

SampleType InputSource::RawSampleType() const {
  if (firstRaw.isFloat) return SampleType::kFloat32;
  // Any integer depth above 8 bits, such as 10 or 12, is reported as kUnsigned16.
  return firstRaw.bitDepth > 8 ? SampleType::kUnsigned16 : SampleType::kUnsigned8;
}

// A video's or stream's probe is preferred; otherwise the probe of the still or first file that
// ffmpeg read, or null.
const MediaInfo* InputSource::Media() const { return video ? video.get() : stillMedia.get(); }

std::string InputSource::SourceFormat() const {
  const MediaInfo* media = Media();
  return media != nullptr ? media->DescribeSource() : firstRaw.name;
}

// A sequence reads like "12 pictures from a to b (channel Z, 16-bit grey), skipped 2 missing (5,
// 6)", followed by the stream description when there is one, the size and the depth range.
std::string InputSource::Describe() const {
  std::string text;
  const std::string format = SourceFormat();
  switch (kind) {
    case Kind::kScene: text = "built-in scene"; break;
    case Kind::kFiles:
      if (list.files.size() == 1) {
        text = (scratch ? std::string(kStandardInputName) : list.files.front()) + " (" +
               (exrChannel.empty() ? std::string() : "channel " + exrChannel + ", ") + format + ")";
      } else {
        text = std::to_string(list.files.size()) + " pictures from " + list.files.front() + " to " +
               list.files.back() + " (" + (exrChannel.empty() ? std::string() : "channel " + exrChannel + ", ") +
               format + ")";
      }
      if (!list.missing.empty()) {
        text += ", skipped " + std::to_string(list.missing.size()) + " missing (" + JoinNumbers(list.missing, 10) + ")";
      }
      break;
    case Kind::kVideo:
      text = videoName + " (" + video->codec + " video, " + std::to_string(video->frames) + " frames, " + format + ")";
      break;
    case Kind::kStream: text = videoName + " (" + video->codec + " stream, " + format + ")"; break;
  }
  if (const MediaInfo* media = Media(); media != nullptr && !media->DescribeStream().empty()) {
    text += ", " + media->DescribeStream();
  }
  text += ", " + std::to_string(first.width) + "x" + std::to_string(first.height);
  text += ", depth range " + DescribeDepthMapping(mapping);
  return text;
}

}  // namespace fxhost
