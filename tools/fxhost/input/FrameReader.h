// One reader per file format behind one interface. A reader turns a file into
// a raw depth frame: the values as the file holds them (no range mapping, no
// scaling), rows top first, with their size, sample type and units.
// InputSource picks the reader by the file's first bytes (then by its name)
// and reads every still file of an input through it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/ExrChannels.h"

namespace fxhost {

struct MediaInfo;

enum class SampleType { kUnsigned8, kUnsigned16, kFloat32 };

struct RawFrame {
  Image picture;                              // raw samples (floats for kFloat32)
  SampleType sampleType = SampleType::kUnsigned8;
  std::string units;                          // what the values measure when the file says so; empty: unknown
  std::string channel;                        // the channel read, for formats with named channels
  std::vector<std::string> channels;          // every channel the file offers, for those formats
  std::shared_ptr<const MediaInfo> media;     // what ffprobe found, when ffmpeg read the file
};

// What a read may depend on besides the file.
struct ReadChoice {
  ExrChannelChoice exr;                 // OpenEXR: the channel or layer to read
  std::optional<uint32_t> stream;       // read through ffmpeg: the video stream (--stream)
};

class FrameReader {
 public:
  virtual ~FrameReader() = default;
  // "PNG", "OpenEXR", "PFM", ... for messages.
  virtual std::string FormatName() const = 0;
  // False for ffmpeg's reader, whose files may be videos of many frames.
  virtual bool ReadsStillsOnly() const { return true; }
  // Reads the file at path; name is how messages call it. Throws Error for a
  // missing, unreadable, damaged or truncated file, never returns a partial picture.
  virtual RawFrame Read(const std::string& path, const std::string& name, const ReadChoice& choice) const = 0;
};

// The reader for a file, chosen by its first bytes (head: at least 8 of them
// when the file has that many), then by its extension; ffmpeg's for anything
// fxhost does not read itself.
std::unique_ptr<FrameReader> ReaderFor(const std::string& path, const std::string& head);

// The sample type of a picture as readers deliver it.
SampleType SampleTypeOf(const Image& picture);

}  // namespace fxhost
