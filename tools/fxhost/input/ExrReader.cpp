// OpenEXR read in process through the OpenEXR library: any channel of any
// part (scanline or tiled, every compression the library knows), converted
// to 32-bit float. The picture is the display window; pixels of it the data
// window does not cover hold NaN (no depth). Rows are decoded in bands and
// the picture grows as they arrive, so a header that declares more than the
// file holds fails at the first missing band, having taken memory only for
// what was there. A damaged or truncated file is an error.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfThreading.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

// Rows decoded at a time: a multiple of every compression's rows per chunk,
// so no chunk is decoded twice.
constexpr int kBandRows = 256;

struct PartChannel {
  int part;
  std::string inPart;  // the channel's name inside its part
};

class ExrReader : public FrameReader {
 public:
  std::string FormatName() const override { return "OpenEXR"; }

  RawFrame Read(const std::string& path, const std::string& name, const ReadChoice& choice) const override {
    try {
      return ReadChannel(path, name, choice);
    } catch (const Error&) {
      throw;
    } catch (const std::exception& error) {
      throw Error("'" + name + "' is a damaged or unreadable OpenEXR file: " + error.what());
    }
  }

 private:
  static RawFrame ReadChannel(const std::string& path, const std::string& name, const ReadChoice& choice) {
    // Chunks are decompressed on as many threads as there are cores.
    // Once for the process: chunks are decompressed on a pool of as many
    // threads as there are cores, and the library refuses a data window
    // beyond twice the largest side fxhost takes before it reads further.
    static const int threads = [] {
      const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
      Imf::setGlobalThreadCount(count);
      Imf::Header::setMaxImageSize(static_cast<int>(2 * kLargestSide), static_cast<int>(2 * kLargestSide));
      return count;
    }();
    Imf::MultiPartInputFile file(path.c_str(), threads);
    const int parts = file.parts();
    std::vector<std::string> names;
    std::vector<PartChannel> where;
    for (int part = 0; part < parts; ++part) {
      const Imf::Header& header = file.header(part);
      const std::string partName = header.hasName() ? header.name() : std::string();
      for (auto channel = header.channels().begin(); channel != header.channels().end(); ++channel) {
        const std::string full = QualifiedExrChannelName(partName, channel.name(), parts);
        if (std::find(names.begin(), names.end(), full) != names.end()) continue;  // the first part's wins
        names.push_back(full);
        where.push_back({part, channel.name()});
      }
    }
    const std::string chosen = ChooseExrChannel(names, choice.exr, name);
    const PartChannel& found = where[static_cast<size_t>(std::find(names.begin(), names.end(), chosen) - names.begin())];
    const Imf::Header& header = file.header(found.part);
    if (header.hasType() && Imf::isDeepData(header.type())) {
      throw Error("'" + name + "': the channel " + chosen + " is deep data (several samples a pixel), which fxhost "
                  "does not read; flatten it to one sample a pixel first");
    }
    const Imf::Channel& channel = header.channels()[found.inPart.c_str()];
    if (channel.xSampling != 1 || channel.ySampling != 1) {
      throw Error("'" + name + "': the channel " + chosen + " is subsampled (" + std::to_string(channel.xSampling) +
                  "x" + std::to_string(channel.ySampling) + "); fxhost reads channels of full resolution");
    }
    const Imath::Box2i display = header.displayWindow();
    const Imath::Box2i data = header.dataWindow();
    const int64_t width = int64_t{display.max.x} - display.min.x + 1;
    const int64_t height = int64_t{display.max.y} - display.min.y + 1;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
      throw Error("'" + name + "' has a display window of " + std::to_string(width) + "x" + std::to_string(height) +
                  ", beyond the " + std::to_string(kLargestSide) + " pixels a side fxhost reads");
    }

    // The rows of the display window the data window covers, read band by band.
    const int firstRow = std::max(display.min.y, data.min.y);
    const int lastRow = std::min(display.max.y, data.max.y);
    const int firstColumn = std::max(display.min.x, data.min.x);
    const int lastColumn = std::min(display.max.x, data.max.x);
    const int64_t dataWidth = int64_t{data.max.x} - data.min.x + 1;
    const float kNoValue = std::numeric_limits<float>::quiet_NaN();
    // The picture grows as rows arrive; memory for all of it is taken up front
    // only as far as a few times the file's size covers it (float depth seldom
    // compresses further), so a header that claims more than the file holds
    // cannot make fxhost take it.
    std::vector<float> values;
    std::error_code sizeError;
    const uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
    values.reserve(static_cast<size_t>(
        std::min<uintmax_t>(static_cast<uintmax_t>(width * height), sizeError ? 0 : fileSize)));
    auto addEmptyRows = [&](int64_t rows) {
      values.insert(values.end(), static_cast<size_t>(rows * width), kNoValue);
    };
    addEmptyRows(std::max<int64_t>(0, std::min<int64_t>(firstRow, display.max.y + 1) - display.min.y));
    Imf::InputPart input(file, found.part);
    // When the data window spans the display window's columns, rows are
    // decoded straight into the picture; otherwise through a band of their own.
    const bool sameColumns = data.min.x == display.min.x && data.max.x == display.max.x;
    std::vector<float> band;
    for (int y = firstRow; y <= lastRow; y += kBandRows) {
      const int bandLast = std::min(lastRow, y + kBandRows - 1);
      const int64_t rows = int64_t{bandLast} - y + 1;
      float* target = nullptr;
      if (sameColumns) {
        const size_t start = values.size();
        values.resize(start + static_cast<size_t>(rows * width));
        target = values.data() + start;
      } else {
        band.assign(static_cast<size_t>(rows * dataWidth), 0.0f);
        target = band.data();
      }
      Imf::FrameBuffer buffer;
      buffer.insert(found.inPart, Imf::Slice::Make(Imf::FLOAT, target, Imath::V2i(data.min.x, y), dataWidth, rows,
                                                   sizeof(float), static_cast<size_t>(dataWidth) * sizeof(float)));
      input.setFrameBuffer(buffer);
      input.readPixels(y, bandLast);
      if (sameColumns) continue;
      for (int64_t row = 0; row < rows; ++row) {
        const size_t start = values.size();
        values.resize(start + static_cast<size_t>(width), kNoValue);
        if (firstColumn > lastColumn) continue;
        const float* source = band.data() + row * dataWidth + (firstColumn - data.min.x);
        std::copy(source, source + (lastColumn - firstColumn + 1), values.begin() + static_cast<std::ptrdiff_t>(start) +
                                                                      (firstColumn - display.min.x));
      }
    }
    addEmptyRows(height * width - static_cast<int64_t>(values.size()) >= 0
                     ? (height * width - static_cast<int64_t>(values.size())) / width
                     : 0);

    RawFrame frame;
    frame.picture.width = static_cast<uint32_t>(width);
    frame.picture.height = static_cast<uint32_t>(height);
    frame.picture.channels = 1;
    frame.picture.SetFloats(std::move(values));
    frame.sampleType = SampleType::kFloat32;
    frame.channel = chosen;
    frame.channels = names;
    return frame;
  }
};

}  // namespace

std::unique_ptr<FrameReader> MakeExrReader() { return std::make_unique<ExrReader>(); }

}  // namespace fxhost
