// End-to-end tests of the readers made for their formats: OpenEXR written by
// the OpenEXR library (parts, layers, compressions, tiles, windows, a
// renderer's 1e10 sky), PFM written by hand in both byte orders, float TIFF,
// damaged and inconsistent files, and hash patterns. Each renders through
// fxhost and the module, and the pixels are compared with the reference
// computed from the raw values the test wrote.
#include <OpenEXR/ImfCompression.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostReaderFiles.h"
#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

constexpr int kTolerance = 2;
constexpr float kNear = 2.0f;
constexpr float kFar = 2.375f;
constexpr float kNoDepthShown = 0.25f;

// What the module sees of a raw value under "--range 2:2.375 --no-depth 0.25":
// float depth is depth when finite, above 0 and below 1e9 (a renderer's sky
// of 1e10 or the largest float is none).
float ModuleInput(float raw) {
  if (!(raw > 0.0f) || !std::isfinite(raw) || raw >= 1e9f) return kNoDepthShown;
  return std::clamp((raw - kNear) / (kFar - kNear), 0.0f, 1.0f);
}

// Depth that differs in every pixel and runs across the whole colour map, in
// values exact as half floats.
std::vector<float> Ramp(uint32_t width, uint32_t height) {
  std::vector<float> depth;
  for (uint32_t i = 0; i < width * height; ++i) depth.push_back(kNear + static_cast<float>(i % 192) / 512.0f);
  return depth;
}

DepthReferenceResult Expected(const std::vector<float>& raw, uint32_t width, uint32_t height) {
  ReferenceTexture texture;
  texture.width = width;
  texture.height = height;
  for (float value : raw) {
    const float mapped = ModuleInput(value);
    texture.rgb.insert(texture.rgb.end(), {mapped, mapped, mapped});
  }
  DepthUniforms uniforms;
  uniforms.colormap = 1;  // Viridis
  uniforms.time = EffectTime(1, 0.5f);
  return RenderDepthReference(texture, uniforms);
}

RunResult Render(const WorkFolder& folder, const std::string& input, const std::vector<std::string>& extra,
                 const std::string& output = "out.png") {
  std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "-i", input, "--nearest", "--range", "2:2.375",
                                        "--no-depth", "0.25", "--param", "Colormap=Viridis", "-y", "-o", output};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunFxhost(arguments, folder.Path());
}

TEST(FxhostReaders, OpenExrFromTheLibraryInEveryLayout) {
  constexpr uint32_t kWidth = 24;
  constexpr uint32_t kHeight = 20;
  std::vector<float> depth = Ramp(kWidth, kHeight);
  depth[5] = 1e10f;  // a renderer's empty sky: beyond half's range, kept as a float
  depth[6] = std::numeric_limits<float>::max();
  std::vector<float> halfDepth = Ramp(kWidth, kHeight);
  const std::vector<float> junk(depth.size(), 0.5f);

  struct Case {
    const char* what;
    ExrLayout layout;
    std::vector<ExrPart> parts;
    std::vector<std::string> choice;
    std::string channelSaid;
    const std::vector<float>* expected;
  };
  const auto layout = [&](int compression, bool tiled = false) {
    ExrLayout l;
    l.width = kWidth;
    l.height = kHeight;
    l.compression = compression;
    l.tiled = tiled;
    return l;
  };
  const std::vector<ExrPart> rgbAndZ = {{"", {{"B", junk}, {"G", junk}, {"R", junk}, {"Z", depth}}}};
  const std::vector<Case> cases = {
      {"uncompressed", layout(Imf::NO_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"RLE", layout(Imf::RLE_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"ZIPS", layout(Imf::ZIPS_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"ZIP", layout(Imf::ZIP_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"PIZ", layout(Imf::PIZ_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"B44 (floats kept whole)", layout(Imf::B44_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"DWAA (Z kept lossless)", layout(Imf::DWAA_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"DWAB", layout(Imf::DWAB_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"B44A", layout(Imf::B44A_COMPRESSION), rgbAndZ, {}, "channel Z", &depth},
      {"PXR24 (floats to 24 bits, within the tolerance)", layout(Imf::PXR24_COMPRESSION), rgbAndZ, {}, "channel Z",
       &depth},
      {"tiled ZIP", layout(Imf::ZIP_COMPRESSION, true), rgbAndZ, {}, "channel Z", &depth},
      {"half Z, PIZ", layout(Imf::PIZ_COMPRESSION), {{"", {{"Z", halfDepth, true}}}}, {}, "channel Z", &halfDepth},
      {"layer in a single part",
       layout(Imf::ZIP_COMPRESSION),
       {{"", {{"Y", junk, true}, {"beauty.R", junk}, {"lidar.distance", depth}, {"lidar.intensity", junk}}}},
       {"--layer", "lidar"},
       "channel lidar.distance",
       &depth},
      {"multi-part, depth in the second part",
       layout(Imf::ZIP_COMPRESSION),
       {{"beauty", {{"B", junk}, {"G", junk}, {"R", junk}}}, {"depth", {{"Z", depth}}}},
       {},
       "channel depth.Z",
       &depth},
      {"multi-part, a channel asked by part and name",
       layout(Imf::PIZ_COMPRESSION),
       {{"left", {{"Z", junk}}}, {"right", {{"Z", depth}}}},
       {"--channel", "right.Z"},
       "channel right.Z",
       &depth},
      {"multi-part, layered names kept whole",
       layout(Imf::RLE_COMPRESSION),
       {{"ViewLayer", {{"ViewLayer.Combined.R", junk}, {"ViewLayer.Depth.Z", depth}}}, {"extra", {{"Y", junk}}}},
       {},
       "channel ViewLayer.Depth.Z",
       &depth},
  };
  WorkFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteExrFile(folder / "in.exr", c.layout, c.parts);
    const RunResult run = Render(folder, "in.exr", c.choice);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(c.channelSaid + ", float grey"), std::string::npos) << run.out;
    EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), Expected(*c.expected, kWidth, kHeight), kTolerance),
              "");
  }
}

// A data window smaller than the display window: the picture has the display
// window's size, and what the data does not cover is no depth.
TEST(FxhostReaders, OpenExrDataWindowInsideTheDisplayWindow) {
  constexpr uint32_t kWidth = 16;
  constexpr uint32_t kHeight = 12;
  ExrLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.compression = Imf::ZIP_COMPRESSION;
  layout.dataX = 3;
  layout.dataY = 2;
  layout.dataWidth = 10;
  layout.dataHeight = 7;
  const std::vector<float> data = Ramp(10, 7);
  std::vector<float> expected(kWidth * kHeight, std::numeric_limits<float>::quiet_NaN());
  for (uint32_t y = 0; y < 7; ++y) {
    for (uint32_t x = 0; x < 10; ++x) expected[(y + 2) * kWidth + x + 3] = data[y * 10 + x];
  }
  WorkFolder folder;
  WriteExrFile(folder / "cropped.exr", layout, {{"", {{"Z", data}}}});
  const RunResult run = Render(folder, "cropped.exr", {});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(std::to_string(kWidth) + "x" + std::to_string(kHeight)), std::string::npos) << run.out;
  EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), Expected(expected, kWidth, kHeight), kTolerance), "");
}

// Every frame of a sequence is read from the first frame's channel: a frame
// without it stops the render and is named, and nothing is written.
TEST(FxhostReaders, SequenceFrameWithoutTheFirstFramesChannelIsRefused) {
  constexpr uint32_t kWidth = 8;
  constexpr uint32_t kHeight = 4;
  const std::vector<float> depth = Ramp(kWidth, kHeight);
  ExrLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.compression = Imf::ZIP_COMPRESSION;
  WorkFolder folder;
  std::filesystem::create_directory(folder / "mixed");
  WriteExrFile(folder / "mixed/f_1.exr", layout, {{"", {{"Y", depth}}}});
  WriteExrFile(folder / "mixed/f_2.exr", layout, {{"", {{"B", depth}, {"G", depth}, {"R", depth}}}});
  WriteExrFile(folder / "mixed/f_3.exr", layout, {{"", {{"Y", depth}}}});
  for (const char* range : {"2:2.375", "auto"}) {
    SCOPED_TRACE(range);
    const RunResult run = RunFxhost({"render", QVX_MODULE_PATH, "-i", "mixed", "--range", range, "-y", "-o", "out.png"},
                                    folder.Path());
    EXPECT_EQ(run.exitCode, 1) << run.out;
    const std::string said = run.LastErrorLine();
    EXPECT_NE(said.find("f_2.exr' has no channel 'Y'; its channels: B, G, R"), std::string::npos) << run.err;
    EXPECT_NE(said.find("every frame of a sequence"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
  }
}

// A damaged file is an error, never a picture with zeros or holes.
TEST(FxhostReaders, DamagedOpenExrIsAnError) {
  constexpr uint32_t kWidth = 32;
  constexpr uint32_t kHeight = 48;
  ExrLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  WorkFolder folder;
  layout.compression = Imf::NO_COMPRESSION;
  WriteExrFile(folder / "whole.exr", layout, {{"", {{"Z", Ramp(kWidth, kHeight)}}}});
  layout.compression = Imf::ZIP_COMPRESSION;
  WriteExrFile(folder / "zipped.exr", layout, {{"", {{"Z", Ramp(kWidth, kHeight)}}}});
  const std::string whole = ReadBytes(folder / "whole.exr");
  const std::string zipped = ReadBytes(folder / "zipped.exr");
  WriteBytes(folder / "truncated.exr", whole.substr(0, whole.size() / 2));
  WriteBytes(folder / "truncated-zip.exr", zipped.substr(0, zipped.size() * 2 / 3));
  // Uncompressed, one row a chunk: each chunk is its row number, its size and
  // the row's floats, and the offset table (8 bytes a chunk) stands just
  // before the first. Every offset now points far past the end of the file.
  const size_t chunks = whole.size() - size_t{kHeight} * (4 + 4 + kWidth * 4);
  std::string scrambled = whole;
  for (size_t i = chunks - size_t{kHeight} * 8; i < chunks; ++i) scrambled[i] = '\x7f';
  WriteBytes(folder / "bad-offsets.exr", scrambled);
  // A chunk's data garbled inside a compressed file.
  std::string garbled = zipped;
  for (size_t i = zipped.size() / 2; i < zipped.size() / 2 + 64; ++i) garbled[i] = static_cast<char>(garbled[i] ^ 0x5a);
  WriteBytes(folder / "garbled.exr", garbled);

  // A header that declares 16384x16384 floats, and no pixels after it.
  ExrLayout huge;
  huge.width = huge.height = 16384;
  huge.compression = Imf::ZIP_COMPRESSION;
  huge.writePixels = false;
  WriteExrFile(folder / "header-only.exr", huge, {{"", {{"Z", {}}}}});
  ASSERT_LT(std::filesystem::file_size(folder / "header-only.exr"), 200000u);

  for (const char* name : {"truncated.exr", "truncated-zip.exr", "bad-offsets.exr", "garbled.exr", "header-only.exr"}) {
    SCOPED_TRACE(name);
    const RunResult run = Render(folder, name, {});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.LastErrorLine().find(std::string("'") + name + "' is a damaged or unreadable OpenEXR file"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
  }
}

// PFM stores rows bottom to top, in either byte order, with one or three
// channels: the picture comes out the right way up.
TEST(FxhostReaders, PfmInBothByteOrdersComesOutTheRightWayUp) {
  constexpr uint32_t kWidth = 12;
  constexpr uint32_t kHeight = 10;
  std::vector<float> depth = Ramp(kWidth, kHeight);
  depth[0] = 1e10f;
  depth[kWidth + 1] = 0.0f;
  WorkFolder folder;
  for (bool littleEndian : {true, false}) {
    SCOPED_TRACE(littleEndian ? "little endian" : "big endian");
    WritePfm(folder / "grey.pfm", kWidth, kHeight, 1, depth, littleEndian);
    RunResult run = Render(folder, "grey.pfm", {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("float grey"), std::string::npos) << run.out;
    EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), Expected(depth, kWidth, kHeight), kTolerance), "");

    // Three equal channels: their luma is the depth.
    std::vector<float> colour;
    for (float value : depth) colour.insert(colour.end(), {value, value, value});
    WritePfm(folder / "colour.pfm", kWidth, kHeight, 3, colour, littleEndian);
    run = Render(folder, "colour.pfm", {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("float RGB"), std::string::npos) << run.out;
    EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), Expected(depth, kWidth, kHeight), kTolerance), "");
  }
}

// A header that declares more pixels than the file holds fails before the
// pixels' memory is taken; so do malformed headers.
TEST(FxhostReaders, ShortOrMalformedPfmIsRefused) {
  WorkFolder folder;
  WriteBytes(folder / "huge.pfm", "Pf\n16384 16128\n-1.0\n");
  ASSERT_EQ(ReadBytes(folder / "huge.pfm").size(), 20u);
  std::vector<float> depth = Ramp(4, 4);
  WritePfm(folder / "short.pfm", 4, 4, 1, depth, true);
  const std::string whole = ReadBytes(folder / "short.pfm");
  WriteBytes(folder / "short.pfm", whole.substr(0, whole.size() - 1));
  WriteBytes(folder / "zero.pfm", "Pf\n4 0\n-1\n");
  struct Case {
    const char* file;
    const char* said;
  };
  const Case cases[] = {
      {"huge.pfm", "'huge.pfm' is a truncated PFM file: its header declares 16384x16128 with 1 channel "
                   "(1056964608 bytes of pixels), and it holds 0"},
      {"short.pfm", "'short.pfm' is a truncated PFM file: its header declares 4x4 with 1 channel (64 bytes of pixels), "
                    "and it holds 63"},
      {"zero.pfm", "'zero.pfm' is not a readable PFM file: its height is 0"},
  };
  for (const Case& c : cases) {
    const RunResult run = Render(folder, c.file, {});
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_NE(run.LastErrorLine().find(c.said), std::string::npos) << run.err;
  }
}

TEST(FxhostReaders, FloatTiffThroughLibtiff) {
  constexpr uint32_t kWidth = 20;
  constexpr uint32_t kHeight = 18;
  std::vector<float> depth = Ramp(kWidth, kHeight);
  depth[3] = 1e10f;
  WorkFolder folder;
  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled ? "tiled" : "strips");
    WriteFloatTiff(folder / "depth.tif", kWidth, kHeight, depth, 32, tiled);
    const RunResult run = Render(folder, "depth.tif", {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("float grey"), std::string::npos) << run.out;
    EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), Expected(depth, kWidth, kHeight), kTolerance), "");
  }

  // Half floats are refused with what to use instead.
  WriteFloatTiff(folder / "half.tif", kWidth, kHeight, depth, 16);
  RunResult run = Render(folder, "half.tif", {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.LastErrorLine().find("'half.tif' holds 16-bit floats, 1 a pixel; fxhost reads float TIFF of 32 bits"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.LastErrorLine().find("OpenEXR or PFM"), std::string::npos) << run.err;

  // A strip that lies past the end of the file.
  WriteFloatTiff(folder / "strips.tif", kWidth, kHeight, depth, 32, false);
  const std::string strips = ReadBytes(folder / "strips.tif");
  const size_t ifd = static_cast<unsigned char>(strips[4]) | static_cast<unsigned char>(strips[5]) << 8 |
                     static_cast<unsigned char>(strips[6]) << 16 | static_cast<size_t>(static_cast<unsigned char>(strips[7])) << 24;
  ASSERT_EQ(strips.compare(0, 4, std::string("II*\0", 4)), 0);
  ASSERT_GT(ifd, 8u);
  // The strips sit between the file header and the directory written after them.
  WriteBytes(folder / "cut.tif", strips.substr(0, 8) + strips.substr(ifd));
  std::string cut = ReadBytes(folder / "cut.tif");
  // The directory moved to offset 8.
  cut[4] = 8;
  cut[5] = cut[6] = cut[7] = 0;
  WriteBytes(folder / "cut.tif", cut);
  run = Render(folder, "cut.tif", {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.LastErrorLine().find("'cut.tif' is a"), std::string::npos) << run.err;
}

// "depth_####.exr", the pattern 3D packages write, names a numbered sequence.
TEST(FxhostReaders, HashPatternNamesASequence) {
  constexpr uint32_t kWidth = 8;
  constexpr uint32_t kHeight = 6;
  ExrLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.compression = Imf::ZIP_COMPRESSION;
  WorkFolder folder;
  for (int frame = 1; frame <= 3; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "depth_%04d.exr", frame);
    WriteExrFile(folder / name, layout, {{"", {{"Z", Ramp(kWidth, kHeight)}}}});
  }
  const RunResult run = Render(folder, "depth_####.exr", {}, "out_%02d.png");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("3 pictures from depth_0001.exr to depth_0003.exr"), std::string::npos) << run.out;
  for (const char* out : {"out_01.png", "out_02.png", "out_03.png"}) {
    EXPECT_TRUE(std::filesystem::exists(folder / out)) << out;
  }
}

}  // namespace
}  // namespace qvx::test
