// fxhost render's outputs where they go: every video codec round-trips
// through ffprobe with its codec and pixel format, odd sizes are kept
// exactly, the settings are recorded in PNGs and videos and read back, and a
// render split into frame ranges by GNU parallel equals one whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"
#include "tools/fxhost/sheet/ContactSheet.h"

namespace qvx::test {
namespace {

// What a shell command printed on its standard output.
std::string Capture(const std::string& command) {
  // Reads the pipe in 4096-byte chunks until fread returns 0 and keeps every byte, so a multi-line
  // answer arrives whole. If popen fails the result is an empty string, which callers treat like a
  // command that printed nothing. The command's exit status from pclose is dropped, so only the
  // printed text counts.
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

// Asks ffprobe about the first video stream only, as CSV lines with no section prefix.
// -count_frames decodes every frame, so nb_read_frames can be asked for.
std::string Probe(const std::string& path, const std::string& entries) {
  // The trailing newline and comma are stripped afterwards, so an answer such as "96,48,4,\n"
  // compares equal to "96,48,4".
  std::string line = Capture("ffprobe -v error -count_frames -select_streams v:0 -show_entries " + entries +
                             " -of csv=p=0 " + ShellQuote(path));
  while (!line.empty() && (line.back() == '\n' || line.back() == ',')) line.pop_back();
  return line;
}

// ffmpeg lists one encoder per line with its name between spaces. Searching for the name with a
// space on each side keeps "hap" from matching as part of a longer name. If ffmpeg is missing, the
// list is empty and the answer is false.
bool FfmpegHasEncoder(const std::string& encoder) {
  return Capture("ffmpeg -hide_banner -encoders 2>/dev/null").find(" " + encoder + " ") != std::string::npos;
}

// The depth fixture as the module receives it with --range 1000:4000.
std::vector<uint16_t> MappedFixture() {
  // Maps each raw value to the 16-bit value the module gets. 0 stays 0 as a hole; any other value
  // becomes (raw - 1000) / 3000, clamped to [0, 1] and scaled by 65535. For example, raw 2500
  // gives 0.5, and lround(32767.5) gives 32768; raw 5000 clamps to 65535.
  std::vector<uint16_t> values;
  for (uint32_t y = 0; y < kFixtureHeight; ++y) {
    for (uint32_t x = 0; x < kFixtureWidth; ++x) {
      const double raw = ExpectedRawDepth(x, y);
      const double depth = raw == 0 ? 0.0 : std::min(std::max((raw - 1000.0) / 3000.0, 0.0), 1.0);
      values.push_back(static_cast<uint16_t>(std::lround(depth * 65535.0)));
    }
  }
  return values;
}

// Puts the module path and --no-progress ahead of the caller's arguments, so each test lists only
// what it changes.
std::vector<std::string> Render(std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "--no-progress"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// One row per --codec value. encoder is the ffmpeg encoder the row needs, and a row is skipped
// when this ffmpeg lacks it.
struct CodecCase {
  const char* codec;
  const char* file;
  const char* encoder;
  const char* expected;  // codec_name,pix_fmt as ffprobe names them
};

TEST(FxhostDelivery, EveryCodecRoundTripsWithItsCodecAndPixelFormat) {
  const CodecCase cases[] = {
      {"h264", "clip.mp4", "libx264", "h264,yuv420p"},
      {"h265", "clip.mp4", "libx265", "hevc,yuv420p"},
      {"vp9", "clip.webm", "libvpx-vp9", "vp9,yuv420p"},
      {"ffv1", "clip.mkv", "ffv1", "ffv1,bgra"},
      {"prores", "clip.mov", "prores_ks", "prores,yuv422p10le"},
      {"prores-4444", "clip.mov", "prores_ks", "prores,yuva444p12le"},
      {"hap", "clip.mov", "hap", "hap,rgb0"},
      {"hap-alpha", "clip.mov", "hap", "hap,rgba"},
      {"hap-q", "clip.mov", "hap", "hap,rgb0"},
  };
  // Counts only the rows that were actually encoded, so that skipped rows cannot make the test
  // pass by default.
  int probed = 0;
  for (const CodecCase& row : cases) {
    SCOPED_TRACE(row.codec);
    // A missing encoder is printed and skipped rather than failed, because which encoders exist
    // depends on the local ffmpeg build.
    if (!FfmpegHasEncoder(row.encoder)) {
      std::printf("ffmpeg here has no %s encoder: --codec %s not round-tripped\n", row.encoder, row.codec);
      continue;
    }
    WorkFolder folder;
    const RunResult run = RunFxhost(Render({"--size", "96x48", "--frames", "4", "--codec", row.codec, "-o", row.file}),
                                    folder.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Exactly one output file shows that no part files or leftovers remain beside the video.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{row.file});
    EXPECT_EQ(Probe(folder / row.file, "stream=codec_name,pix_fmt"), row.expected);
    // Four decoded frames at 96x48 show that the frame count and size survive the encoder.
    EXPECT_EQ(Probe(folder / row.file, "stream=width,height,nb_read_frames"), "96,48,4");
    ++probed;
  }
  // With fewer than three rows encoded, most codecs went untested, so the test fails instead of
  // passing.
  EXPECT_GE(probed, 3) << "this ffmpeg lacks most encoders: the round trip proved little";
}

// FFV1 is lossless: the video's frames are the PNG sequence's pixels.
TEST(FxhostDelivery, LosslessVideoHoldsTheRenderedPixels) {
  // The same look is rendered twice, once to an FFV1 video and once to a PNG sequence. The two are
  // then compared frame by frame.
  WorkFolder folder;
  const std::vector<std::string> look = {"--size", "64x32", "--frames", "3", "--param", "Colormap=Turbo",
                                         "--param", "Depth Sweep=1"};
  std::vector<std::string> video = look;
  video.insert(video.end(), {"-o", "clip.mkv", "--codec", "ffv1"});
  std::vector<std::string> pictures = look;
  pictures.insert(pictures.end(), {"-o", "f_%d.png"});
  ASSERT_EQ(RunFxhost(Render(video), folder.Path()).exitCode, 0);
  ASSERT_EQ(RunFxhost(Render(pictures), folder.Path()).exitCode, 0);
  // ffmpeg decodes the video to rgba PNGs so that both sides have the same channel layout. Its
  // image numbering starts at 1, like the rendered f_%d.png files.
  ASSERT_EQ(std::system(("ffmpeg -v error -i " + ShellQuote(folder / "clip.mkv") + " -pix_fmt rgba " +
                         ShellQuote(folder / "d_%d.png")).c_str()),
            0);
  for (int frame = 1; frame <= 3; ++frame) {
    const Picture rendered = ReadPicture(folder / ("f_" + std::to_string(frame) + ".png"));
    const Picture decoded = ReadPicture(folder / ("d_" + std::to_string(frame) + ".png"));
    EXPECT_EQ(decoded.samples, rendered.samples) << "frame " << frame;
  }
}

TEST(FxhostDelivery, OddSizesAreKeptExactlyOrRefusedWithTheReason) {
  WorkFolder folder;
  // 97x49 cannot be halved for 4:2:0 chroma, so the mp4 must come out as yuv444p at exactly that
  // size, and the output must say which format was chosen.
  const RunResult odd = RunFxhost(Render({"--size", "97x49", "--frames", "2", "-o", "odd.mp4"}), folder.Path());
  ASSERT_EQ(odd.exitCode, 0) << odd.err;
  EXPECT_EQ(Probe(folder / "odd.mp4", "stream=width,height,pix_fmt"), "97,49,yuv444p");
  EXPECT_NE(odd.out.find("4:4:4"), std::string::npos) << "the choice of pixel format is said: " << odd.out;

  // The even size keeps the usual yuv420p, so 4:4:4 is used only when the size forces it.
  const RunResult even = RunFxhost(Render({"--size", "96x48", "--frames", "2", "-o", "even.mp4"}), folder.Path());
  ASSERT_EQ(even.exitCode, 0) << even.err;
  EXPECT_EQ(Probe(folder / "even.mp4", "stream=width,height,pix_fmt"), "96,48,yuv420p");

  // 98 and 50 are not multiples of 4, so hap is refused and the refusal leaves no file behind.
  const RunResult hap = RunFxhost(Render({"--size", "98x50", "--codec", "hap", "-o", "hap.mov"}), folder.Path());
  EXPECT_EQ(hap.exitCode, 1);
  EXPECT_NE(hap.LastErrorLine().find("divisible by 4"), std::string::npos) << hap.LastErrorLine();
  EXPECT_FALSE(std::filesystem::exists(folder / "hap.mov"));
}

TEST(FxhostDelivery, CodecChoicesThatCannotWorkAreRefusedBeforeRendering) {
  WorkFolder folder;
  // An ffmpeg that lacks every encoder, as a minimal build would.
  const std::string fake = folder / "ffmpeg-without-encoders";
  // The fake ffmpeg answers every call with an unknown-encoder message and exit code 1. Only the
  // h265 row points --ffmpeg at it.
  std::ofstream(fake) << "#!/bin/sh\necho \"Unknown encoder 'libx265'\" >&2\nexit 1\n";
  // owner_all includes the execute bit, which the script needs to be run at all.
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  struct Refusal {
    std::vector<std::string> arguments;
    const char* says;
  };
  const Refusal refusals[] = {
      {{"--codec", "h265", "--ffmpeg", fake, "-o", "a.mp4"}, "cannot encode H.265"},
      {{"--codec", "ffv1", "-o", "a.mp4"}, "does not go into .mp4"},
      {{"--codec", "nonsense", "-o", "a.mp4"}, "unknown codec 'nonsense'"},
      {{"--codec", "h264", "-o", "a.png"}, "is no video file"},
      {{"--crf", "70", "-o", "a.mp4"}, "from 0 (best) to 51"},
      {{"--codec", "hap", "--crf", "20", "-o", "a.mov"}, "has no such setting"},
  };
  for (const Refusal& refusal : refusals) {
    const RunResult run = RunFxhost(Render(refusal.arguments), folder.Path());
    EXPECT_EQ(run.exitCode, 1) << refusal.says;
    EXPECT_NE(run.LastErrorLine().find(refusal.says), std::string::npos) << run.LastErrorLine();
    // No "module log" on stderr means the refusal came before the module was loaded or any frame
    // was rendered.
    EXPECT_EQ(run.err.find("module log"), std::string::npos) << "refused before the module was loaded: " << run.err;
  }
  // The script is the only file left, so none of the refused runs wrote even a partial output.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"ffmpeg-without-encoders"});
}

TEST(FxhostDelivery, SettingsAreRecordedInPicturesAndVideosAndReadBack) {
  WorkFolder folder;
  const std::vector<std::string> settings = {"-i",      DepthFixturePath(), "--range", "1000:4000", "--invert",
                                             "--param", "Colormap=Turbo",   "--param", "Blend=0.25",
                                             "--mapping", "inverse", "--valid", "1:60000", "--scale", "0.001",
                                             "--unit", "m"};
  std::vector<std::string> pictures = settings;
  pictures.insert(pictures.end(), {"--frames", "3", "--fps", "30", "-o", "f_%d.png"});
  ASSERT_EQ(RunFxhost(Render(pictures), folder.Path()).exitCode, 0);

  const std::map<std::string, std::string> texts = ReadPngTexts(folder / "f_3.png");
  EXPECT_EQ(texts.at("Module"), "Quorvalentix");
  EXPECT_EQ(texts.at("Module version"), "2.1");
  EXPECT_EQ(texts.at("Parameter Colormap"), "Turbo (4)");
  EXPECT_EQ(texts.at("Parameter Blend"), "0.25");
  // Speed was never set with --param, so this shows that every parameter is written to the file,
  // not only the ones given.
  EXPECT_EQ(texts.at("Parameter Speed"), "0.5") << "parameters left at their default are recorded too";
  EXPECT_EQ(texts.at("Depth range"), "1000:4000");
  EXPECT_EQ(texts.at("Invert"), "yes");
  EXPECT_EQ(texts.at("Depth mapping"), "inverse");
  EXPECT_EQ(texts.at("Valid depth"), "1 to 60000 (given)");
  EXPECT_EQ(texts.at("Depth scale"), "0.001");
  EXPECT_EQ(texts.at("Depth unit"), "m");
  EXPECT_EQ(texts.at("Frame"), "3");
  // Frame 3 at --fps 30 is two frame times after frame 1: 2 / 30 = 0.0666666667.
  EXPECT_EQ(texts.at("Host time"), "0.0666666667");
  EXPECT_EQ(ReadPngTexts(folder / "f_1.png").at("Frame"), "1");

  // info reads the same text chunks back from the PNG and prints each as "key: value" on its own
  // line.
  const RunResult info = RunFxhost({"info", folder / "f_3.png"}, folder.Path());
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Parameter Colormap: Turbo (4)\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Frame: 3\n"), std::string::npos) << info.out;

  std::vector<std::string> video = settings;
  video.insert(video.end(), {"--frames", "2", "-o", "clip.mp4"});
  ASSERT_EQ(RunFxhost(Render(video), folder.Path()).exitCode, 0);
  // ffprobe prints each container tag as a "TAG:key=value" line, so each setting can be matched on
  // its own line.
  const std::string tags = Capture("ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 " +
                                   ShellQuote(folder / "clip.mp4"));
  EXPECT_NE(tags.find("TAG:Parameter Colormap=Turbo (4)\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("TAG:Depth range=1000:4000\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("TAG:Depth mapping=inverse\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("TAG:Valid depth=1 to 60000 (given)\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("TAG:Depth scale=0.001\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("TAG:Depth unit=m\n"), std::string::npos) << tags;
  // info on the video finds the settings in the container tags, as it does for a PNG's text
  // chunks.
  const RunResult videoInfo = RunFxhost({"info", folder / "clip.mp4"}, folder.Path());
  ASSERT_EQ(videoInfo.exitCode, 0) << videoInfo.err;
  EXPECT_NE(videoInfo.out.find("Parameter Blend: 0.25\n"), std::string::npos) << videoInfo.out;
}

// A farm's way: GNU parallel runs three chunks of one render at once; their
// files are the single run's, name for name, pixel for pixel, setting for setting.
TEST(FxhostDelivery, FrameRangesSplitByGnuParallelEqualOneRun) {
  // The test fails rather than skips when parallel is absent, because the split render is its
  // whole point.
  ASSERT_FALSE(Capture("command -v parallel").empty()) << "GNU parallel is missing (scripts/bootstrap installs it)";
  WorkFolder folder;
  const std::vector<std::string> look = {"--size", "80x45", "--frames", "10", "--param", "Colormap=Turbo",
                                         "--param", "Depth Sweep=1", "--param", "Colormap Cycle=0.7", "-q"};
  std::vector<std::string> whole = look;
  whole.insert(whole.end(), {"-o", "whole/f_%03d.png"});
  ASSERT_EQ(RunFxhost(Render(whole), folder.Path()).exitCode, 0);

  // -q makes parallel quote each argument it passes, and --halt now,fail=1 stops every job at the
  // first failure. {} is replaced in turn by 1:4, 5:7 and 8:10, which together cover frames 1 to
  // 10 with no overlap.
  std::string command = "parallel -q --halt now,fail=1 " + ShellQuote(QVX_FXHOST_PATH) + " render " +
                        ShellQuote(QVX_MODULE_PATH) + " --no-progress";
  for (const std::string& argument : look) command += " " + ShellQuote(argument);
  command += " --frame-range {} -o 'split/f_%03d.png' ::: 1:4 5:7 8:10";
  // The command runs inside the work folder, so the relative split/ and whole/ paths land next to
  // each other.
  ASSERT_EQ(std::system(("cd " + ShellQuote(folder.Path()) + " && " + command).c_str()), 0) << command;

  // The names follow the %03d pattern given to both runs: f_001.png to f_010.png.
  std::vector<std::string> expected;
  for (int frame = 1; frame <= 10; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "f_%03d.png", frame);
    expected.push_back(name);
  }
  // Frame 1 is the baseline for checking that every later frame differs. Otherwise equal chunks
  // could also come from a still picture.
  const Picture first = ReadPicture(folder / "whole/f_001.png");
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(folder / ("split/" + name)));
    const Picture wholeFrame = ReadPicture(folder / ("whole/" + name));
    EXPECT_EQ(ReadPicture(folder / ("split/" + name)).samples, wholeFrame.samples);
    // Equal text chunks show that each chunk records the same frame number and host time as the
    // whole run for that frame.
    EXPECT_EQ(ReadPngTexts(folder / ("split/" + name)), ReadPngTexts(folder / ("whole/" + name)));
    if (name != expected.front()) {
      EXPECT_NE(wholeFrame.samples, first.samples) << "the animation moves every frame";
    }
  }
  // Exactly ten files in split/ means no chunk wrote frames outside its own range.
  size_t written = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "split")) ++written;
  EXPECT_EQ(written, expected.size()) << "each chunk writes its frames only";

  // --frame-range 4:6 into a video must give frames 4, 5 and 6 only, so three decoded frames.
  const RunResult video = RunFxhost(Render({"--size", "80x45", "--frames", "10", "--frame-range", "4:6", "-o",
                                            "part.mp4"}),
                                    folder.Path());
  ASSERT_EQ(video.exitCode, 0) << video.err;
  EXPECT_EQ(Probe(folder / "part.mp4", "stream=nb_read_frames"), "3");
}

TEST(FxhostDelivery, FrameRangesOutsideTheRunAreRefused) {
  WorkFolder folder;
  // "-1:3" is refused as a malformed range, not as one starting below 1. The form is checked
  // before the bounds.
  const std::pair<const char*, const char*> cases[] = {
      {"0:3", "starts below 1"}, {"5:4", "LAST >= FIRST"}, {"2:11", "ends beyond the 10 frames"},
      {"3", "takes FIRST:LAST"}, {"a:b", "takes FIRST:LAST"}, {"-1:3", "takes FIRST:LAST"},
  };
  for (const auto& [range, says] : cases) {
    const RunResult run = RunFxhost(Render({"--frames", "10", "--frame-range", range, "--null"}), folder.Path());
    EXPECT_EQ(run.exitCode, 1) << range;
    EXPECT_NE(run.LastErrorLine().find(says), std::string::npos) << range << ": " << run.LastErrorLine();
  }
}

// The legend's bar is the module's own rendering of a depth ramp in the same
// frame: the whole output equals the CPU reference for the composed texture
// (picture, a copy of its last row, a guard row, the ramp), and the picture
// itself is what a render without the legend gives.
TEST(FxhostDelivery, LegendBarIsTheModulesRenderingOfARamp) {
  WorkFolder folder;
  const std::vector<std::string> look = {"-i", DepthFixturePath(), "--nearest", "--range", "1000:4000", "--frames",
                                         "5", "--param", "Colormap=Plasma", "--param", "Show Edges=1", "--param",
                                         "Depth Sweep=1"};
  std::vector<std::string> withLegend = look;
  withLegend.insert(withLegend.end(), {"--legend", "-o", "legend.png"});
  std::vector<std::string> without = look;
  without.insert(without.end(), {"-o", "plain.png"});
  const RunResult run = RunFxhost(Render(withLegend), folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(RunFxhost(Render(without), folder.Path()).exitCode, 0);

  const uint32_t width = kFixtureWidth;
  const uint32_t pictureHeight = kFixtureHeight;
  // The texture holds the picture rows, one copy of the last picture row, one guard row of the
  // ramp and barHeight rows of the ramp. That is why textureHeight adds 2 to pictureHeight and
  // barHeight.
  const uint32_t barHeight = 12;  // a twelfth of the picture, at least 12 rows
  std::vector<uint16_t> texture = MappedFixture();
  texture.insert(texture.end(), texture.end() - width, texture.end());
  for (uint32_t y = 0; y < 1 + barHeight; ++y) {
    // The ramp runs from 0 in column 0 to 65535 in the last column: x / (width - 1) * 65535.
    for (uint32_t x = 0; x < width; ++x) texture.push_back(static_cast<uint16_t>(std::lround(x / (width - 1.0) * 65535)));
  }
  const uint32_t textureHeight = pictureHeight + 2 + barHeight;
  DepthUniforms uniforms;
  // Index 3 is the colormap the reference uses for the Plasma given with --param above; the other
  // uniforms mirror the Show Edges and Depth Sweep arguments.
  uniforms.colormap = 3;
  uniforms.showEdges = 1.0f;
  uniforms.depthSweep = 1.0f;
  uniforms.time = EffectTime(5, 0.5f);
  const DepthReferenceResult full =
      RenderDepthReference(GreyTexture(texture, width, textureHeight, width, textureHeight), uniforms);

  const Picture output = ReadPicture(folder / "legend.png");
  ASSERT_EQ(output.width, width);
  ASSERT_GT(output.height, pictureHeight + barHeight) << "picture, bar and a strip of labels";
  // The reference rows the output shows: the picture's, then the bar's past the guard row.
  DepthReferenceResult shown;
  Picture rendered = output;
  // rendered is cut down to the picture and bar rows, leaving out the label strip that the
  // reference has no rows for.
  rendered.height = pictureHeight + barHeight;
  rendered.samples.resize(static_cast<size_t>(width) * rendered.height * output.channels);
  for (uint32_t y = 0; y < rendered.height; ++y) {
    const uint32_t source = y < pictureHeight ? y : y + 2;
    shown.pixels.insert(shown.pixels.end(), full.pixels.begin() + static_cast<std::ptrdiff_t>(source * width),
                        full.pixels.begin() + static_cast<std::ptrdiff_t>((source + 1) * width));
  }
  EXPECT_EQ(CompareWithReference(rendered, shown, 2), "");

  const Picture plain = ReadPicture(folder / "plain.png");
  // The pictures are the same width, so the plain picture's samples are exactly a prefix of the
  // legend output's samples.
  const std::vector<uint16_t> pictureRows(output.samples.begin(),
                                          output.samples.begin() + static_cast<std::ptrdiff_t>(plain.samples.size()));
  EXPECT_EQ(pictureRows, plain.samples) << "the legend changes nothing in the picture";

  // Tick marks at both ends and the middle, light on the dark label strip.
  const uint32_t strip = pictureHeight + barHeight;
  // The strip's first row, right under the bar, is checked at columns 0, width / 2 and width - 1
  // for bright ticks. A column a little past a quarter of the width must stay dark.
  for (const uint32_t x : {0u, width / 2, width - 1}) EXPECT_GT(output.At(x, strip, 0), 200) << "tick at " << x;
  EXPECT_LT(output.At(width / 4 + 3, strip, 0), 50) << "between ticks the strip is dark";
}

// The two options are refused together, and the message names both of them.
TEST(FxhostDelivery, LegendAndPaddingAreRefusedTogether) {
  WorkFolder folder;
  const RunResult run = RunFxhost(Render({"--legend", "--pad", "-o", "x.png"}), folder.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.LastErrorLine().find("--legend and --pad"), std::string::npos) << run.LastErrorLine();
}

// Holes (raw depth 0) take the asked colour, or alpha 0, after the module's
// frame; every other pixel is the module's, as without the option.
TEST(FxhostDelivery, HolesTakeTheAskedColourOrTransparencyAndNothingElse) {
  WorkFolder folder;
  const std::vector<std::string> look = {"-i", DepthFixturePath(), "--range", "1000:4000", "--param",
                                         "Colormap=Turbo"};
  // "#FF00ff" mixes letter cases, and the expected magenta shows that hex digits are read the same
  // in either case.
  const std::pair<const char*, std::vector<std::string>> runs[] = {
      {"plain.png", {}}, {"coloured.png", {"--hole-color", "#FF00ff"}}, {"clear.png", {"--hole-color", "transparent"}}};
  for (const auto& [name, extra] : runs) {
    std::vector<std::string> arguments = look;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), {"-o", name});
    const RunResult run = RunFxhost(Render(arguments), folder.Path());
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
  }
  const Picture plain = ReadPicture(folder / "plain.png");
  const Picture coloured = ReadPicture(folder / "coloured.png");
  const Picture clear = ReadPicture(folder / "clear.png");
  size_t holes = 0;
  for (uint32_t y = 0; y < kFixtureHeight; ++y) {
    for (uint32_t x = 0; x < kFixtureWidth; ++x) {
      const bool hole = ExpectedRawDepth(x, y) == 0;
      holes += hole ? 1 : 0;
      for (uint32_t c = 0; c < 4; ++c) {
        // Magenta as 8-bit samples: full red and blue, no green, opaque.
        const uint16_t magenta[4] = {255, 0, 255, 255};
        EXPECT_EQ(coloured.At(x, y, c), hole ? magenta[c] : plain.At(x, y, c)) << x << "," << y << " channel " << c;
        if (hole) {
          // For a transparent hole only alpha is fixed at 0; its colour channels are left
          // unchecked.
          EXPECT_EQ(clear.At(x, y, 3), 0) << x << "," << y;
        } else {
          EXPECT_EQ(clear.At(x, y, c), plain.At(x, y, c)) << x << "," << y << " channel " << c;
        }
      }
    }
  }
  // At least one hole and at least one measured pixel are needed, or one of the two comparisons
  // above would check nothing.
  ASSERT_GT(holes, 0u) << "the fixture has unmeasured pixels";
  ASSERT_LT(holes, static_cast<size_t>(kFixtureWidth) * kFixtureHeight);

  // Transparency is refused for mp4, and both a five-digit colour and a colour name are refused
  // with the '#RRGGBB' form.
  const std::pair<std::vector<std::string>, const char*> refusals[] = {
      {{"--hole-color", "transparent", "-o", "a.mp4"}, "keeps alpha"},
      {{"--hole-color", "#12345", "-o", "b.png"}, "'#RRGGBB'"},
      {{"--hole-color", "red", "-o", "b.png"}, "'#RRGGBB'"},
  };
  for (const auto& [arguments, says] : refusals) {
    const RunResult run = RunFxhost(Render(arguments), folder.Path());
    EXPECT_EQ(run.exitCode, 1) << says;
    EXPECT_NE(run.LastErrorLine().find(says), std::string::npos) << run.LastErrorLine();
  }
  // FFV1 in .mkv accepts the transparent hole colour that mp4 refused.
  const RunResult alphaVideo = RunFxhost(
      Render({"-i", DepthFixturePath(), "--hole-color", "transparent", "--codec", "ffv1", "-o", "clip.mkv"}),
      folder.Path());
  EXPECT_EQ(alphaVideo.exitCode, 0) << alphaVideo.err;
}

// --size fits the input's shape inside the size with black bars; --stretch
// fills the size. The fitted picture is the one a stretch to its own size gives.
TEST(FxhostDelivery, SizeKeepsTheInputsShapeWithBarsUnlessStretched) {
  WorkFolder folder;
  // exact.png is the render stretched to 100x50. The fit into 200x50 must equal it in the middle,
  // with 50 columns of bar on each side.
  const std::pair<const char*, std::vector<std::string>> runs[] = {
      {"fit.png", {"--size", "200x50"}},
      {"exact.png", {"--size", "100x50", "--stretch"}},
      {"stretched.png", {"--size", "200x50", "--stretch"}},
      {"fit.mp4", {"--size", "200x50"}},
  };
  for (const auto& [name, extra] : runs) {
    std::vector<std::string> arguments = {"-i", DepthFixturePath(), "--range", "1000:4000", "--param",
                                          "Colormap=Viridis"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), {"-o", name});
    const RunResult run = RunFxhost(Render(arguments), folder.Path());
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
  }
  const Picture fit = ReadPicture(folder / "fit.png");
  const Picture exact = ReadPicture(folder / "exact.png");
  ASSERT_EQ(fit.width, 200u);
  ASSERT_EQ(fit.height, 50u);
  for (uint32_t y = 0; y < 50; ++y) {
    for (uint32_t x = 0; x < 200; ++x) {
      for (uint32_t c = 0; c < 4; ++c) {
        const bool bar = x < 50 || x >= 150;
        // Bar pixels are opaque black. A picture pixel at column x matches exact's column x - 50.
        const uint16_t expected = bar ? (c == 3 ? 255 : 0) : exact.At(x - 50, y, c);
        ASSERT_EQ(fit.At(x, y, c), expected) << x << "," << y << " channel " << c;
      }
    }
  }
  const Picture stretched = ReadPicture(folder / "stretched.png");
  ASSERT_EQ(stretched.width, 200u);
  // Column 10 lies inside fit's left bar, so any colour there shows that --stretch filled the
  // whole width.
  EXPECT_NE(stretched.At(10, 25, 0) + stretched.At(10, 25, 1) + stretched.At(10, 25, 2), 0) << "no bars";
  // The video gets the same fitted 200x50 size as the PNG.
  EXPECT_EQ(Probe(folder / "fit.mp4", "stream=width,height"), "200,50");
}

// A sheet's tiles are laid out as a render's frames: the shape kept inside
// the tile, holes coloured, a legend under each.
TEST(FxhostDelivery, SheetTilesKeepTheShapeAndCarryHolesAndLegends) {
  WorkFolder folder;
  const std::vector<std::string> sheet = {"sheet", QVX_MODULE_PATH, "-i", DepthFixturePath(), "--range",
                                          "1000:4000", "--nearest", "--tile", "96x96", "--frame", "3",
                                          "--hole-color", "#00ff00"};
  std::vector<std::string> plain = sheet;
  plain.insert(plain.end(), {"-o", "sheet.png"});
  ASSERT_EQ(RunFxhost(plain, folder.Path()).exitCode, 0);
  // fxhost's own ContactSheet, built with these numbers, gives the sheet's expected size and the
  // position of each tile.
  const fxhost::ContactSheet layout(96, 96, 4, 12);
  const Picture picture = ReadPicture(folder / "sheet.png");
  ASSERT_EQ(picture.width, layout.Width());
  ASSERT_EQ(picture.height, layout.Height());

  // Tile 1 is Inferno: 24 rows of bar, the picture, 24 rows of bar.
  DepthUniforms uniforms;
  uniforms.colormap = 0;
  uniforms.time = EffectTime(3, 0.5f);
  DepthReferenceResult expected = RenderDepthReference(
      GreyTexture(MappedFixture(), kFixtureWidth, kFixtureHeight, kFixtureWidth, kFixtureHeight), uniforms);
  for (uint32_t y = 0; y < kFixtureHeight; ++y) {
    for (uint32_t x = 0; x < kFixtureWidth; ++x) {
      // Holes become pure green in the reference's 0-to-1 floats, matching --hole-color #00ff00.
      if (ExpectedRawDepth(x, y) == 0) expected.pixels[static_cast<size_t>(y) * kFixtureWidth + x] = {0, 1, 0, 1};
    }
  }
  Picture shown;
  shown.width = kFixtureWidth;
  shown.height = kFixtureHeight;
  shown.channels = picture.channels;
  shown.bitDepth = picture.bitDepth;
  // In the 96x96 tile, rows 0 to 23 and 72 to 95 must be black bar. The rows in between are
  // gathered in row order, all 96 columns, and compared with the fixture-sized reference.
  for (uint32_t y = 0; y < 96; ++y) {
    for (uint32_t x = 0; x < 96; ++x) {
      const uint32_t sheetX = layout.TileX(1) + x;
      const uint32_t sheetY = layout.TileY(1) + y;
      if (y < 24 || y >= 72) {
        ASSERT_EQ(picture.At(sheetX, sheetY, 0) + picture.At(sheetX, sheetY, 1) + picture.At(sheetX, sheetY, 2), 0)
            << "bar at " << x << "," << y;
        continue;
      }
      for (uint32_t c = 0; c < picture.channels; ++c) shown.samples.push_back(picture.At(sheetX, sheetY, c));
    }
  }
  EXPECT_EQ(CompareWithReference(shown, expected, 2), "");

  std::vector<std::string> withLegend = sheet;
  withLegend.insert(withLegend.end(), {"--legend", "-o", "legend.png"});
  ASSERT_EQ(RunFxhost(withLegend, folder.Path()).exitCode, 0);
  // With --legend, each tile grows to make room for its own legend, so the sheet becomes taller
  // than the plain one.
  EXPECT_GT(ReadPicture(folder / "legend.png").height, picture.height) << "every tile grows by its legend";
}

}  // namespace
}  // namespace qvx::test
