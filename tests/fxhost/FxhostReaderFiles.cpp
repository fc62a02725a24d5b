/*
 * Writes the files that the reader tests feed to fxhost: OpenEXR through the OpenEXR library, PFM
 * byte by byte, and grey float TIFF through libtiff. WriteExrFile builds one header for each part
 * from a shared layout, opens every part at once, then fills each part from a frame buffer whose
 * slices point into the caller's values. WritePfm and the corruption tests build raw bytes and
 * hand them to WriteBytes, and ReadBytes reads a written file back so a test can damage it.
 */
#include "tests/fxhost/FxhostReaderFiles.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfCompression.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfTiledOutputPart.h>
#include <OpenEXR/ImfTileDescription.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace qvx::test {

void WriteExrFile(const std::string& path, const ExrLayout& layout, const std::vector<ExrPart>& parts) {
  // A zero data size means the data window covers the whole display window.
  const uint32_t dataWidth = layout.dataWidth != 0 ? layout.dataWidth : layout.width;
  const uint32_t dataHeight = layout.dataHeight != 0 ? layout.dataHeight : layout.height;
  const Imath::Box2i display(Imath::V2i(0, 0), Imath::V2i(static_cast<int>(layout.width) - 1,
                                                          static_cast<int>(layout.height) - 1));
  // The box is inclusive: dataX 3, dataY 2, 10x7 gives corners (3,2) and (12,8).
  const Imath::Box2i data(Imath::V2i(layout.dataX, layout.dataY),
                          Imath::V2i(layout.dataX + static_cast<int>(dataWidth) - 1,
                                     layout.dataY + static_cast<int>(dataHeight) - 1));
  std::vector<Imf::Header> headers;
  for (const ExrPart& part : parts) {
    Imf::Header header(display, data, 1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y,
                       static_cast<Imf::Compression>(layout.compression));
    for (const ExrPartChannel& channel : part.channels) {
      header.channels().insert(channel.name, Imf::Channel(channel.half ? Imf::HALF : Imf::FLOAT));
    }
    // Only a multi-part file names its parts, so a single part is written as a plain file.
    if (parts.size() > 1) header.setName(part.name);
    if (layout.tiled) {
      header.setType(Imf::TILEDIMAGE);
      header.setTileDescription(Imf::TileDescription(8, 8, Imf::ONE_LEVEL));
    } else {
      header.setType(Imf::SCANLINEIMAGE);
    }
    headers.push_back(header);
  }
  Imf::MultiPartOutputFile file(path.c_str(), headers.data(), static_cast<int>(headers.size()));
  // Returning here closes the file with its headers and no pixel chunks.
  if (!layout.writePixels) return;
  for (size_t p = 0; p < parts.size(); ++p) {
    // Half channels are written from half buffers.
    std::vector<std::vector<half>> halves;
    Imf::FrameBuffer buffer;
    for (const ExrPartChannel& channel : parts[p].channels) {
      // A size mismatch is reported, but the write still goes ahead.
      EXPECT_EQ(channel.values.size(), size_t{dataWidth} * dataHeight) << channel.name;
      if (channel.half) {
        halves.emplace_back(channel.values.begin(), channel.values.end());
        // Make offsets the base pointer by the data box, so pixel (dataX, dataY) reads element 0.
        buffer.insert(channel.name, Imf::Slice::Make(Imf::HALF, halves.back().data(), data));
      } else {
        buffer.insert(channel.name, Imf::Slice::Make(Imf::FLOAT, channel.values.data(), data));
      }
    }
    if (layout.tiled) {
      Imf::TiledOutputPart out(file, static_cast<int>(p));
      out.setFrameBuffer(buffer);
      // Covers every 8x8 tile: a 24x20 image has 3x3 tiles, the last row of tiles only partly
      // filled.
      out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
    } else {
      Imf::OutputPart out(file, static_cast<int>(p));
      out.setFrameBuffer(buffer);
      out.writePixels(static_cast<int>(dataHeight));
    }
  }
}

void WritePfm(const std::string& path, uint32_t width, uint32_t height, uint32_t channels,
              const std::vector<float>& values, bool littleEndian) {
  // PF marks three channels and Pf one; a negative scale marks little-endian data.
  std::string bytes = std::string(channels == 3 ? "PF" : "Pf") + "\n" + std::to_string(width) + " " +
                      std::to_string(height) + "\n" + (littleEndian ? "-1.0" : "1.0") + "\n";
  const size_t rowValues = size_t{width} * channels;
  for (uint32_t stored = 0; stored < height; ++stored) {
    // With height 10, stored row 0 is source row 9.
    const size_t row = height - 1 - stored;  // bottom row first
    for (size_t i = 0; i < rowValues; ++i) {
      uint32_t bits = 0;
      std::memcpy(&bits, &values[row * rowValues + i], 4);
      // Little endian emits the lowest byte first; big endian starts with bits 24 to 31.
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((bits >> (littleEndian ? 8 * b : 24 - 8 * b)) & 0xFF));
    }
  }
  WriteBytes(path, bytes);
}

void WriteFloatTiff(const std::string& path, uint32_t width, uint32_t height, const std::vector<float>& values,
                    int bitsPerSample, bool tiled) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  // A failing ASSERT returns from this void function, leaving no file to close.
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // This is 4 for 32 bits and 2 for 16.
  const size_t bytesPerValue = static_cast<size_t>(bitsPerSample) / 8;
  if (tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    std::vector<float> tile(16 * 16, 0.0f);
    for (uint32_t y = 0; y < height; y += 16) {
      for (uint32_t x = 0; x < width; x += 16) {
        for (uint32_t row = 0; row < 16; ++row) {
          for (uint32_t column = 0; column < 16; ++column) {
            // Cells past the image edge are zero: with width 20, the second tile's columns 4 to 15
            // lie outside.
            tile[row * 16 + column] = y + row < height && x + column < width ? values[(y + row) * width + x + column] : 0.0f;
          }
        }
        ASSERT_GE(TIFFWriteTile(tiff, tile.data(), x, y, 0, 0), 0);
      }
    }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    // For 16 bits the row stays zeros, so only its size matches the header.
    std::vector<char> row(width * bytesPerValue, 0);
    for (uint32_t y = 0; y < height; ++y) {
      if (bitsPerSample == 32) std::memcpy(row.data(), &values[size_t{y} * width], row.size());
      ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
    }
  }
  TIFFClose(tiff);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The assertion fails if opening or writing fails.
  ASSERT_TRUE(file.good()) << path;
}

}  // namespace qvx::test
