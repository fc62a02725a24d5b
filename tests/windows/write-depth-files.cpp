// Writes the float depth files that the Windows stage renders with fxhost.exe
// and with the Linux fxhost: 160x90 metres (a slanted floor with a round bump
// and a hole of zeros), written with Linux's OpenEXR and libtiff.
//  - OpenEXR: the depth in a `depth.Z` channel beside half R, G and B
//    channels that hold something else, so that reading the wrong channel shows.
//  - TIFF: one 32-bit float sample a pixel, LZW with the floating-point
//    predictor, in strips of 16 rows.
//   write-depth-files OUT.exr zip|piz [tiled]
//   write-depth-files OUT.tif tiff
//   build: g++ -O1 $(pkg-config --cflags OpenEXR libtiff-4) write-depth-files.cpp
//            $(pkg-config --libs OpenEXR libtiff-4)
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfTileDescription.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <tiffio.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

const int width = 160;
const int height = 90;

bool WriteFloatTiff(const char* path, const std::vector<float>& depth) {
  TIFF* tiff = TIFFOpen(path, "w");
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
  bool written = true;
  std::vector<float> row(width);
  for (int y = 0; y < height && written; ++y) {
    // libtiff's predictor works in place, so each row goes from a copy.
    row.assign(depth.begin() + static_cast<std::ptrdiff_t>(y) * width,
               depth.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  TIFFClose(tiff);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const bool exr = argc >= 3 && (std::strcmp(argv[2], "zip") == 0 || std::strcmp(argv[2], "piz") == 0);
  if (!exr && !(argc == 3 && std::strcmp(argv[2], "tiff") == 0)) {
    std::fprintf(stderr, "usage: write-depth-files OUT.exr zip|piz [tiled] | write-depth-files OUT.tif tiff\n");
    return 2;
  }
  const bool tiled = argc > 3 && std::strcmp(argv[3], "tiled") == 0;
  std::vector<float> depth(static_cast<size_t>(width) * height);
  std::vector<half> red(depth.size()), green(depth.size()), blue(depth.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const float dx = static_cast<float>(x - 100);
      const float dy = static_cast<float>(y - 40);
      const float bump = 3.0f * std::exp(-(dx * dx + dy * dy) / 300.0f);
      depth[i] = 2.0f + 18.0f * static_cast<float>(height - 1 - y) / (height - 1) - bump;
      if (x >= 20 && x < 40 && y >= 10 && y < 25) depth[i] = 0.0f;  // a hole: no depth
      red[i] = half(static_cast<float>(x % 16) / 16.0f);
      green[i] = half(static_cast<float>(y % 9) / 9.0f);
      blue[i] = half(0.5f);
    }
  }
  if (!exr) {
    if (WriteFloatTiff(argv[1], depth)) return 0;
    std::fprintf(stderr, "write-depth-files: cannot write %s\n", argv[1]);
    return 1;
  }
  try {
    Imf::Header header(width, height);
    header.compression() = std::strcmp(argv[2], "piz") == 0 ? Imf::PIZ_COMPRESSION : Imf::ZIP_COMPRESSION;
    header.channels().insert("R", Imf::Channel(Imf::HALF));
    header.channels().insert("G", Imf::Channel(Imf::HALF));
    header.channels().insert("B", Imf::Channel(Imf::HALF));
    header.channels().insert("depth.Z", Imf::Channel(Imf::FLOAT));
    Imf::FrameBuffer buffer;
    buffer.insert("R", Imf::Slice::Make(Imf::HALF, red.data(), Imath::Box2i({0, 0}, {width - 1, height - 1})));
    buffer.insert("G", Imf::Slice::Make(Imf::HALF, green.data(), Imath::Box2i({0, 0}, {width - 1, height - 1})));
    buffer.insert("B", Imf::Slice::Make(Imf::HALF, blue.data(), Imath::Box2i({0, 0}, {width - 1, height - 1})));
    buffer.insert("depth.Z",
                  Imf::Slice::Make(Imf::FLOAT, depth.data(), Imath::Box2i({0, 0}, {width - 1, height - 1})));
    if (tiled) {
      header.setTileDescription(Imf::TileDescription(32, 32, Imf::ONE_LEVEL));
      Imf::TiledOutputFile file(argv[1], header);
      file.setFrameBuffer(buffer);
      file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
    } else {
      Imf::OutputFile file(argv[1], header);
      file.setFrameBuffer(buffer);
      file.writePixels(height);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write-depth-files: %s\n", error.what());
    return 1;
  }
  return 0;
}
