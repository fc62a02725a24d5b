// Writes the OpenEXR depth file that the Windows stage renders with fxhost.exe
// and with the Linux fxhost: 160x90, float metres in a `depth.Z` channel (a
// slanted floor with a round bump and a hole of zeros) beside half R, G and B
// channels that hold something else, so that reading the wrong channel shows.
//   write-depth-exr OUT.exr zip|piz [tiled]
//   build: g++ -O1 $(pkg-config --cflags OpenEXR) write-depth-exr.cpp $(pkg-config --libs OpenEXR)
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfTileDescription.h>
#include <OpenEXR/ImfTiledOutputFile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "zip") != 0 && std::strcmp(argv[2], "piz") != 0)) {
    std::fprintf(stderr, "usage: write-depth-exr OUT.exr zip|piz [tiled]\n");
    return 2;
  }
  const bool tiled = argc > 3 && std::strcmp(argv[3], "tiled") == 0;
  const int width = 160;
  const int height = 90;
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
    std::fprintf(stderr, "write-depth-exr: %s\n", error.what());
    return 1;
  }
  return 0;
}
