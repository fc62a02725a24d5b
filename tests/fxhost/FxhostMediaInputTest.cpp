// fxhost render reads depth in the forms people have it, through ffmpeg:
// video files, TIFF, JPEG, OpenEXR (a chosen channel, half or float) and
// standard input. Every input is made here from pictures with known values;
// what the module receives is compared with the PNG path or computed
// independently, and the rendered pixels with the CPU reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostMediaSupport.h"
#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

constexpr int kTolerance = 2;

// The fixture stretched over 1000 to 4000 mm, inverted or not, as the module receives it.
std::vector<uint16_t> FixtureInput(bool invert) {
  std::vector<uint16_t> values;
  for (uint32_t y = 0; y < kFixtureHeight; ++y) {
    for (uint32_t x = 0; x < kFixtureWidth; ++x) {
      const uint16_t raw = ExpectedRawDepth(x, y);
      double depth = 0.0;
      if (raw != 0) {
        depth = std::min(std::max((raw - 1000.0) / 3000.0, 0.0), 1.0);
        if (invert) depth = 1.0 - depth;
      }
      values.push_back(static_cast<uint16_t>(std::lround(depth * 65535.0)));
    }
  }
  return values;
}

DepthReferenceResult PlasmaSweep(const ReferenceTexture& texture, int frames) {
  DepthUniforms uniforms;
  uniforms.colormap = 3;  // Plasma
  uniforms.depthSweep = 1.0f;
  uniforms.time = EffectTime(frames, 0.5f);
  return RenderDepthReference(texture, uniforms);
}

// The same 16-bit depth as PNG, as TIFF, as FFV1 in Matroska, as raw gray16
// in NUT, as 16-bit PNG frames in MOV, and as a Matroska file on standard
// input: the module receives exactly the
// PNG path's 16-bit values (an 8-bit step anywhere would break equality),
// with --range and --invert applied, and the output is the PNG path's.
TEST(FxhostMediaInput, SixteenBitDepthThroughFfmpegEqualsThePngPath) {
  WorkFolder folder;
  const std::string fixture = DepthFixturePath();
  ASSERT_EQ(RunFfmpeg({"-i", fixture, "-pix_fmt", "gray16le", "depth.tif"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "3", "-c:v", "ffv1", "-pix_fmt", "gray16le",
                       "ffv1.mkv"}, folder.Path()), "");
  // Raw 16-bit grey: ffmpeg writes it unreadably into Matroska, AVI and MOV; NUT keeps it.
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "3", "-c:v", "rawvideo", "-pix_fmt", "gray16le",
                       "raw.nut"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "3", "-c:v", "png", "-pix_fmt", "gray16be",
                       "png16.mov"}, folder.Path()), "");
  struct InputCase {
    const char* name;
    std::string input;
    std::string standardInput;
  };
  const InputCase inputs[] = {{"png", fixture, ""},
                              {"tiff", "depth.tif", ""},
                              {"ffv1", "ffv1.mkv", ""},
                              {"raw gray16 in NUT", "raw.nut", ""},
                              {"16-bit PNG frames in MOV", "png16.mov", ""},
                              {"standard input", "-", "ffv1.mkv"}};
  for (bool invert : {false, true}) {
    const std::vector<uint16_t> expectedInput = FixtureInput(invert);
    const DepthReferenceResult expected =
        PlasmaSweep(GreyTexture(expectedInput, kFixtureWidth, kFixtureHeight, kFixtureWidth, kFixtureHeight), 3);
    ASSERT_GT(expected.texelBoundaryMargin, 0.01);
    Picture pngOutput;
    for (const InputCase& c : inputs) {
      std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "-i", c.input, "--nearest", "--range",
                                            "1000:4000", "--param", "Colormap=Plasma", "--param", "Depth Sweep=1",
                                            "--frames", "3", "--save-input", "input.png", "-y", "-o", "out.png"};
      if (invert) arguments.push_back("--invert");
      const RunResult run = RunFxhost(arguments, folder.Path(), c.standardInput);
      ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
      const Picture saved = ReadPicture(folder / "input.png");
      ASSERT_EQ(saved.bitDepth, 16u) << c.name;
      EXPECT_EQ(saved.samples, expectedInput) << c.name << (invert ? ", inverted" : "");
      const Picture output = ReadPicture(folder / "out.png");
      EXPECT_EQ(CompareWithReference(output, expected, kTolerance), "") << c.name;
      if (pngOutput.samples.empty()) {
        pngOutput = output;
      } else {
        EXPECT_EQ(output.samples, pngOutput.samples) << c.name << " differs from the PNG path";
      }
    }
  }
}

// 8-bit grey depth (as depth-estimation models write it) in the containers
// and codecs people use: each output pixel is the input level, within what
// the codec keeps (lossless ones exactly; YUV video and JPEG round a little).
TEST(FxhostMediaInput, EightBitGreyVideosAndStillsComeThrough) {
  constexpr uint32_t kWidth = 32;
  constexpr uint32_t kHeight = 16;
  WorkFolder folder;
  std::vector<uint8_t> levels;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) levels.push_back(static_cast<uint8_t>(30 + 6 * x + 2 * y));
  }
  WriteGrey8(folder / "grey.png", kWidth, kHeight, levels);
  struct CodecCase {
    const char* file;
    std::vector<std::string> encoding;  // ffmpeg's output options
    int frames;                         // 1: a still
    int tolerance;
  };
  const CodecCase cases[] = {
      {"ffv1.mkv", {"-c:v", "ffv1", "-pix_fmt", "gray"}, 2, 1},
      {"ffv1.avi", {"-c:v", "ffv1", "-pix_fmt", "gray"}, 2, 1},
      {"png.mov", {"-c:v", "png", "-pix_fmt", "gray"}, 2, 1},
      {"h264.mp4", {"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"}, 3, 3},
      {"vp9.webm", {"-c:v", "libvpx-vp9", "-lossless", "1", "-pix_fmt", "yuv420p"}, 2, 3},
      {"grey.tif", {"-pix_fmt", "gray"}, 1, 1},
      {"grey.jpg", {"-q:v", "1", "-pix_fmt", "gray"}, 1, 4},
  };
  for (const CodecCase& c : cases) {
    std::vector<std::string> arguments = {"-loop", "1", "-i", "grey.png", "-frames:v", std::to_string(c.frames)};
    arguments.insert(arguments.end(), c.encoding.begin(), c.encoding.end());
    arguments.push_back(c.file);
    ASSERT_EQ(RunFfmpeg(arguments, folder.Path()), "") << c.file;
    const RunResult run =
        RunFxhost({"render", QVX_MODULE_PATH, "-i", c.file, "--nearest", "-y", "-o", "out.png"}, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
    const std::string frames = std::to_string(c.frames) + (c.frames == 1 ? " frame " : " frames ");
    EXPECT_NE(run.out.find("wrote out.png: " + frames), std::string::npos) << c.file << ": " << run.out;
    const Picture output = ReadPicture(folder / "out.png");
    ASSERT_EQ(output.width, kWidth) << c.file;
    ASSERT_EQ(output.height, kHeight) << c.file;
    int worst = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        for (uint32_t channel = 0; channel < 3; ++channel) {
          worst = std::max(worst, std::abs(output.At(x, y, channel) - levels[y * kWidth + x]));
        }
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.file;
  }
}

// Float depth from OpenEXR: metres in a named channel, half or float, with
// "no depth" as 0, NaN and infinity. The range is narrow (2 m to 2.375 m over
// the whole colour map), so a step through 8 or 16 bits of raw depth would
// flatten the picture: the output matches the reference computed from the
// float values.
TEST(FxhostMediaInput, OpenExrDepthChannelsReachTheModuleAsFloat) {
  constexpr uint32_t kWidth = 24;
  constexpr uint32_t kHeight = 8;
  constexpr float kNear = 2.0f;
  constexpr float kFar = 2.375f;
  std::vector<float> depth;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) depth.push_back(kNear + static_cast<float>(x + kWidth * y) / 512.0f);
  }
  depth[0] = 0.0f;
  depth[1] = std::numeric_limits<float>::quiet_NaN();
  depth[2] = std::numeric_limits<float>::infinity();
  const std::vector<float> junk(depth.size(), 0.5f);
  std::vector<float> halfDepth;
  for (float value : depth) halfDepth.push_back(RoundToHalf(value));
  ASSERT_EQ(halfDepth[100], depth[100]) << "the values are chosen to be exact in half precision";

  WorkFolder folder;
  WriteExr(folder / "rgb-and-depth.exr", kWidth, kHeight,
           {{"R", false, junk}, {"G", false, junk}, {"B", false, junk}, {"depth.Z", false, depth}});
  WriteExr(folder / "z-half.exr", kWidth, kHeight, {{"Z", true, depth}});
  WriteExr(folder / "layers.exr", kWidth, kHeight,
           {{"beauty.R", true, junk}, {"depth.Z", false, junk}, {"lidar.distance", false, depth}, {"Y", true, junk}});

  struct ExrCase {
    const char* name;
    std::string file;
    std::vector<std::string> choice;
    std::string channelSaid;
  };
  const ExrCase cases[] = {
      {"depth.Z picked over RGB", "rgb-and-depth.exr", {}, "channel depth.Z"},
      {"half Z", "z-half.exr", {}, "channel Z"},
      {"layer", "layers.exr", {"--layer", "lidar"}, "channel lidar.distance"},
      {"channel", "layers.exr", {"--channel", "lidar.distance"}, "channel lidar.distance"},
  };
  for (bool invert : {false, true}) {
    // The expected module input, as floats.
    ReferenceTexture texture;
    texture.width = kWidth;
    texture.height = kHeight;
    for (float value : depth) {
      float mapped = 0.25f;  // --no-depth
      if (value != 0.0f && std::isfinite(value)) {
        mapped = std::clamp((value - kNear) / (kFar - kNear), 0.0f, 1.0f);
        if (invert) mapped = 1.0f - mapped;
      }
      texture.rgb.insert(texture.rgb.end(), {mapped, mapped, mapped});
    }
    DepthUniforms uniforms;
    uniforms.colormap = 1;  // Viridis
    uniforms.time = EffectTime(1, 0.5f);
    const DepthReferenceResult expected = RenderDepthReference(texture, uniforms);
    for (const ExrCase& c : cases) {
      std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "-i", c.file, "--nearest", "--range",
                                            "2:2.375", "--no-depth", "0.25", "--param", "Colormap=Viridis",
                                            "-y", "-o", "out.png"};
      arguments.insert(arguments.end(), c.choice.begin(), c.choice.end());
      if (invert) arguments.push_back("--invert");
      const RunResult run = RunFxhost(arguments, folder.Path());
      ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
      EXPECT_NE(run.out.find(c.channelSaid + ", float grey"), std::string::npos) << c.name << ": " << run.out;
      EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), expected, kTolerance), "")
          << c.name << (invert ? ", inverted" : "");
    }
  }

  // A channel that is not there: the file's channels are named.
  const RunResult missing =
      RunFxhost({"render", QVX_MODULE_PATH, "-i", "layers.exr", "--channel", "Z", "-o", "out2.png"}, folder.Path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.LastErrorLine().find("no channel 'Z'; its channels: Y, beauty.R, depth.Z, lidar.distance"),
            std::string::npos)
      << missing.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "out2.png"));
}

// "auto" on float depth takes the 1st and 99th percentile of the measured
// values (zero, NaN and infinity are not measured).
TEST(FxhostMediaInput, AutoRangeOfFloatDepthSkipsWhatIsNotMeasured) {
  constexpr uint32_t kWidth = 20;
  constexpr uint32_t kHeight = 10;
  std::vector<float> depth;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) depth.push_back(1.0f + 0.01f * static_cast<float>((i * 37) % 200));
  for (uint32_t i : {3u, 50u, 120u}) depth[i] = 0.0f;
  depth[7] = std::numeric_limits<float>::infinity();
  depth[9] = -std::numeric_limits<float>::infinity();
  depth[11] = std::numeric_limits<float>::quiet_NaN();
  WorkFolder folder;
  WriteExr(folder / "depth.exr", kWidth, kHeight, {{"Z", false, depth}});

  std::vector<float> measured;
  for (float value : depth) {
    if (value != 0.0f && std::isfinite(value)) measured.push_back(value);
  }
  std::sort(measured.begin(), measured.end());
  const float low = measured[static_cast<size_t>(std::floor(0.01 * static_cast<double>(measured.size() - 1)))];
  const float high = measured[static_cast<size_t>(std::floor(0.99 * static_cast<double>(measured.size() - 1)))];
  ReferenceTexture texture;
  texture.width = kWidth;
  texture.height = kHeight;
  for (float value : depth) {
    const float mapped = value != 0.0f && std::isfinite(value) ? std::clamp((value - low) / (high - low), 0.0f, 1.0f)
                                                                : 0.0f;
    texture.rgb.insert(texture.rgb.end(), {mapped, mapped, mapped});
  }
  DepthUniforms uniforms;
  uniforms.colormap = 4;  // Turbo
  uniforms.time = EffectTime(1, 0.5f);
  const RunResult run = RunFxhost(
      {"render", QVX_MODULE_PATH, "-i", "depth.exr", "--nearest", "--param", "Colormap=Turbo", "-o", "out.png"},
      folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("depth range " + std::to_string(low).substr(0, 4)), std::string::npos) << run.out;
  EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), RenderDepthReference(texture, uniforms),
                                 kTolerance),
            "");
}

// A stream on standard input larger than fxhost holds at once is decoded as
// it arrives and renders what the same file renders.
TEST(FxhostMediaInput, StandardInputStreamRendersWhatTheFileRenders) {
  WorkFolder folder;
  // 20 frames of 960x480 16-bit grey: 18 MB of raw video in NUT.
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", DepthFixturePath(), "-vf", "scale=960:480:flags=neighbor", "-frames:v",
                       "20", "-c:v", "rawvideo", "-pix_fmt", "gray16le", "-f", "nut", "big.nut"},
                      folder.Path()),
            "");
  ASSERT_GT(std::filesystem::file_size(folder / "big.nut"), 16u << 20) << "the stream must exceed what is held at once";
  const std::vector<std::string> common = {"render", QVX_MODULE_PATH, "--nearest", "--range", "1000:4000",
                                           "--param", "Colormap=Plasma", "--param", "Depth Sweep=1"};
  std::vector<std::string> fromFile = common;
  fromFile.insert(fromFile.end(), {"-i", "big.nut", "-o", "file.png"});
  std::vector<std::string> fromStream = common;
  fromStream.insert(fromStream.end(), {"-i", "-", "-o", "stream.png"});
  const RunResult file = RunFxhost(fromFile, folder.Path());
  ASSERT_EQ(file.exitCode, 0) << file.err;
  const RunResult stream = RunFxhost(fromStream, folder.Path(), "big.nut");
  ASSERT_EQ(stream.exitCode, 0) << stream.err;
  EXPECT_NE(stream.out.find("standard input (rawvideo stream, 16-bit grey)"), std::string::npos) << stream.out;
  EXPECT_NE(stream.out.find("wrote stream.png: 20 frames"), std::string::npos) << stream.out;
  EXPECT_EQ(ReadPicture(folder / "stream.png").samples, ReadPicture(folder / "file.png").samples);
}

// Inputs fxhost cannot take are refused in one line, before anything is written.
TEST(FxhostMediaInput, UnusableInputsAreRefusedInOneLine) {
  WorkFolder folder;
  {
    std::FILE* notes = std::fopen((folder / "notes.mp4").c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs("not a video at all\n", notes);
    std::fclose(notes);
  }
  struct RefusalCase {
    std::vector<std::string> arguments;
    const char* said;
  };
  const RefusalCase cases[] = {
      {{"-i", "notes.mp4"}, "fxhost: error: cannot read 'notes.mp4'"},
      {{"-i", DepthFixturePath(), "--channel", "Z"}, "--channel chooses a channel of OpenEXR input"},
      {{"-i", "-"}, "fxhost: error: standard input (-i -) is empty"},
  };
  for (const RefusalCase& c : cases) {
    std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "-o", "out.png"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunFxhost(arguments, folder.Path());
    EXPECT_EQ(run.exitCode, 1) << c.said;
    EXPECT_NE(run.LastErrorLine().find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png")) << c.said;
  }
}

}  // namespace
}  // namespace qvx::test
