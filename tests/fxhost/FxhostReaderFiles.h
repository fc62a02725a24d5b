// Writing the files the readers' end-to-end tests feed fxhost: OpenEXR
// through the OpenEXR library (parts, layers, compressions, tiles, windows),
// PFM by hand in either byte order, float TIFF through libtiff.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::test {

struct ExrPartChannel {
  std::string name;
  std::vector<float> values;  // the part's data window, rows top first
  bool half = false;
};

struct ExrPart {
  std::string name;  // empty in a single-part file
  std::vector<ExrPartChannel> channels;
};

struct ExrLayout {
  uint32_t width = 0;      // the display window
  uint32_t height = 0;
  int compression = 0;     // an Imf::Compression value
  bool tiled = false;
  // The data window inside the display window (default: all of it).
  int dataX = 0, dataY = 0;
  uint32_t dataWidth = 0, dataHeight = 0;
  // false: only the header and an empty offset table, as a writer that
  // stopped before its first row leaves the file (channels need no values).
  bool writePixels = true;
};

// One part is written as a plain single-part file, several as a multi-part one.
void WriteExrFile(const std::string& path, const ExrLayout& layout, const std::vector<ExrPart>& parts);

// values: width * height * channels (1 or 3), rows top first; stored bottom
// to top as the format wants, in the given byte order.
void WritePfm(const std::string& path, uint32_t width, uint32_t height, uint32_t channels,
              const std::vector<float>& values, bool littleEndian);

// A grey float TIFF: bitsPerSample 32 writes the values; 16 writes a header
// that declares half floats (the data is then only the right size).
void WriteFloatTiff(const std::string& path, uint32_t width, uint32_t height, const std::vector<float>& values,
                    int bitsPerSample = 32, bool tiled = false);

// The file's bytes, and writing bytes back.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace qvx::test
