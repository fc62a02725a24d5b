// TIFF through libtiff. 32-bit float pictures (one to four samples a pixel,
// strips or tiles, interleaved or in planes, any compression libtiff knows)
// are read here; other float widths are refused with what to use instead;
// integer TIFF goes on to ffmpeg. Before either, every strip or tile must lie
// inside the file, so a header that declares more than the file holds fails
// before any pixel memory is taken; libtiff's own allocations are bounded by
// a few times the file's size.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

// libtiff's first error message for the file being read.
int KeepFirstError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  // user is the string Read handed to the options; once it holds a message, later errors are
  // dropped.
  auto* message = static_cast<std::string*>(user);
  if (message->empty()) {
    char text[512];
    // vsnprintf writes at most 511 characters and the terminator, so a long message is cut short
    // rather than overrunning text.
    std::vsnprintf(text, sizeof text, format, arguments);
    *message = text;
  }
  return 1;
}

// Warnings are discarded and reading goes on.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closing through the unique_ptr means every throw after the open still closes the file.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

class TiffReader : public FrameReader {
 public:
  std::string FormatName() const override { return "TIFF"; }

  RawFrame Read(const std::string& path, const std::string& name, const ReadChoice&) const override {
    std::error_code sizeError;
    // The file's size bounds libtiff's allocations below and the chunk check further down.
    const uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
    if (sizeError) throw Error("cannot read '" + name + "': " + sizeError.message());
    std::string message;
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    // The handlers belong to this open only, so libtiff's messages land in message for this file
    // alone.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // Caps each single allocation at four times the file's size but never below 64 MiB: a 1 MiB
    // file gets 64 MiB, a 100 MiB file 400 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                        static_cast<tmsize_t>(std::max<uintmax_t>(64u << 20, 4 * fileSize)));
    // libtiff's first message, when there is one, is said instead of the fixed text.
    const auto damaged = [&](const std::string& what) {
      return Error("'" + name + "' is a damaged or unreadable TIFF file: " + (message.empty() ? what : message));
    };
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(path.c_str(), "r", options.get()));
    if (!tiff) throw damaged("libtiff cannot open it");

    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
      throw damaged("no picture size");
    }
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    // The size is bounded before any pixel memory is taken or any chunk is looked at.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
      throw Error("'" + name + "' is " + std::to_string(width) + "x" + std::to_string(height) + "; fxhost reads 1 to " +
                  std::to_string(kLargestSide) + " pixels a side");
    }
    // Runs before the choice of path, so the integer files handed to ffmpeg pass the same check.
    CheckChunksInsideFile(tiff.get(), fileSize, name);
    if (format != SAMPLEFORMAT_IEEEFP) {
      // The TIFF handle is closed before ffmpeg opens the same file.
      tiff.reset();
      return ReadThroughMedia(path, name);
    }
    // Only 32-bit floats with one to four samples a pixel are decoded here; other float widths get
    // an error that names what to convert to.
    if (bits != 32 || samples < 1 || samples > 4) {
      throw Error("'" + name + "' holds " + std::to_string(bits) + "-bit floats, " + std::to_string(samples) +
                  " a pixel; fxhost reads float TIFF of 32 bits with one to four samples: convert it to that, "
                  "or to OpenEXR or PFM");
    }
    std::vector<float> values = TIFFIsTiled(tiff.get()) ? ReadTiles(tiff.get(), width, height, samples, planar, damaged)
                                                        : ReadRows(tiff.get(), width, height, samples, planar, damaged);
    RawFrame frame;
    frame.picture.width = width;
    frame.picture.height = height;
    frame.picture.channels = samples;
    frame.picture.SetFloats(std::move(values));
    frame.sampleType = SampleType::kFloat32;
    return frame;
  }

 private:
  // Walks every strip or tile and fails on the first whose offset or length was unreadable or runs
  // past the end of the file.
  static void CheckChunksInsideFile(TIFF* tiff, uintmax_t fileSize, const std::string& name) {
    const uint32_t chunks = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
      int failed = 0;
      const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, chunk, &failed);
      // The byte count is asked for only when the offset was read.
      const uint64_t bytes = failed ? 0 : TIFFGetStrileByteCountWithErr(tiff, chunk, &failed);
      // bytes > fileSize - offset cannot overflow the way offset + bytes could, and the check
      // before it keeps the subtraction from wrapping: a 1000-byte file with offset 900 and 200
      // bytes fails.
      if (failed || offset > fileSize || bytes > fileSize - offset) {
        throw Error("'" + name + "' is a truncated or damaged TIFF file: its " +
                    std::string(TIFFIsTiled(tiff) ? "tile " : "strip ") + std::to_string(chunk) +
                    " lies beyond the file's " + std::to_string(fileSize) + " bytes");
      }
    }
  }

  template <typename Damaged>
  static std::vector<float> ReadRows(TIFF* tiff, uint32_t width, uint32_t height, uint16_t samples, uint16_t planar,
                                     const Damaged& damaged) {
    std::vector<float> values;
    // A one-sample picture is read as contiguous whatever its planar setting says.
    const bool planes = planar == PLANARCONFIG_SEPARATE && samples > 1;
    // One row of one plane, or one row of all samples interleaved.
    std::vector<float> line(static_cast<size_t>(width) * (planes ? 1 : samples));
    // TIFFReadScanline writes a whole scanline into line, so a scanline larger than the buffer is
    // refused before any row is read.
    if (TIFFScanlineSize(tiff) > static_cast<tmsize_t>(line.size() * sizeof(float))) throw damaged("rows longer than their pixels");
    // The picture grows row by row as rows decode. Planes are stored one
    // after another: each row is then read once per sample.
    for (uint32_t row = 0; row < height; ++row) {
      const size_t start = values.size();
      values.resize(start + static_cast<size_t>(width) * samples);
      for (uint16_t sample = 0; sample < (planes ? samples : 1); ++sample) {
        // In contiguous files sample stays 0; in planes each row is read once per plane.
        if (TIFFReadScanline(tiff, line.data(), row, sample) < 0) throw damaged("row " + std::to_string(row) + " is unreadable");
        if (!planes) {
          std::copy(line.begin(), line.end(), values.begin() + static_cast<std::ptrdiff_t>(start));
        } else {
          // Each plane's value goes to its own slot of the interleaved pixel, samples apart.
          for (uint32_t x = 0; x < width; ++x) values[start + size_t{x} * samples + sample] = line[x];
        }
      }
    }
    return values;
  }

  template <typename Damaged>
  static std::vector<float> ReadTiles(TIFF* tiff, uint32_t width, uint32_t height, uint16_t samples, uint16_t planar,
                                      const Damaged& damaged) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    // Tile sides are bounded like picture sides before the tile buffer is sized from them.
    if (tileWidth == 0 || tileHeight == 0 || tileWidth > kLargestSide || tileHeight > kLargestSide) throw damaged("bad tile size");
    const bool planes = planar == PLANARCONFIG_SEPARATE && samples > 1;
    const size_t tileChannels = planes ? 1 : samples;
    std::vector<float> tile(size_t{tileWidth} * tileHeight * tileChannels);
    // TIFFReadTile fills a whole tile, so a tile larger than the buffer is refused, as with rows.
    if (TIFFTileSize(tiff) > static_cast<tmsize_t>(tile.size() * sizeof(float))) throw damaged("tiles larger than their pixels");
    std::vector<float> values;
    // A band of tiles at a time: the picture grows as they are decoded.
    for (uint32_t y = 0; y < height; y += tileHeight) {
      // The last band may be shorter: a height of 100 with 64-row tiles gives bands of 64 and 36
      // rows.
      const uint32_t rows = std::min(tileHeight, height - y);
      const size_t start = values.size();
      values.resize(start + size_t{rows} * width * samples);
      for (uint32_t x = 0; x < width; x += tileWidth) {
        for (uint16_t sample = 0; sample < (planes ? samples : 1); ++sample) {
          // TIFFReadTile takes the tile that contains pixel x, y; here x and y are always tile
          // corners.
          if (TIFFReadTile(tiff, tile.data(), x, y, 0, sample) < 0) {
            throw damaged("the tile at " + std::to_string(x) + "," + std::to_string(y) + " is unreadable");
          }
          // Tiles at the right edge reach past the picture; only the columns inside are copied.
          const uint32_t columns = std::min(tileWidth, width - x);
          for (uint32_t row = 0; row < rows; ++row) {
            for (uint32_t column = 0; column < columns; ++column) {
              // The source row stride is tileWidth, whatever part of the tile is copied, while the
              // target's is the picture's width.
              const float* source = &tile[(size_t{row} * tileWidth + column) * tileChannels];
              float* target = &values[start + (size_t{row} * width + x + column) * samples];
              if (planes) {
                target[sample] = source[0];
              } else {
                std::copy(source, source + samples, target);
              }
            }
          }
        }
      }
    }
    return values;
  }
};

}  // namespace

// TiffReader keeps no state between reads, so each call gives an independent reader.
std::unique_ptr<FrameReader> MakeTiffReader() { return std::make_unique<TiffReader>(); }

}  // namespace fxhost
