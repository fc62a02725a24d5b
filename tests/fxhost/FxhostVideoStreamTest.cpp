// fxhost reads the right video stream of a file with several, says what its
// input is (colour is not called grey), and takes damage for an error, never
// for a picture. Every input is made here with ffmpeg from known pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostMediaSupport.h"
#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first part of a file, as a transfer that stopped would leave it.
void CutShort(const std::string& from, const std::string& to, double fraction) {
  const std::string bytes = ReadBytes(from);
  ASSERT_GT(bytes.size(), 100u) << from;
  WriteBytes(to, bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * fraction)));
}

// A colour+depth recording: an H.264 colour stream first, the 16-bit depth
// fixture as FFV1 second (muxed with -map, as recorders lay them out); and a
// file with two 16-bit grey streams where only the second is titled depth.
TEST(FxhostVideoStreams, ARecordingIsReadFromItsDepthStream) {
  WorkFolder folder;
  const std::string fixture = DepthFixturePath();
  const std::string size = std::to_string(kFixtureWidth) + "x" + std::to_string(kFixtureHeight);
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=10", "-frames:v", "3", "-c:v", "libx264",
                       "-pix_fmt", "yuv420p", "colour.mkv"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "3", "-c:v", "ffv1", "-pix_fmt", "gray16le",
                       "depth.mkv"}, folder.Path()), "");
  // Another 16-bit grey picture (an infrared image, say): the fixture upside down.
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-vf", "vflip", "-frames:v", "3", "-c:v", "ffv1", "-pix_fmt",
                       "gray16le", "other.mkv"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-i", "colour.mkv", "-i", "depth.mkv", "-map", "0:v", "-map", "1:v", "-c", "copy",
                       "recording.mkv"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-i", "other.mkv", "-i", "depth.mkv", "-map", "0:v", "-map", "1:v", "-c", "copy",
                       "-metadata:s:v:1", "title=Depth", "titled.mkv"}, folder.Path()), "");

  const std::vector<std::string> common = {"render", QVX_MODULE_PATH, "--nearest", "--range", "1000:4000",
                                           "--frames", "3", "--save-input", "input.png", "-y", "-o", "out.png"};
  auto render = [&](const std::string& input, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"-i", input});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunFxhost(arguments, folder.Path());
  };
  const RunResult direct = render(fixture, {});
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  const Picture depthInput = ReadPicture(folder / "input.png");

  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> extra;
    bool readsDepth;      // the module receives the depth fixture
    const char* said;     // in the input line
  };
  const Case cases[] = {
      {"colour first, depth second", "recording.mkv", {}, true,
       "(ffv1 video, 3 frames, 16-bit grey), video stream 1 of 2 taken: the only grey one (16-bit grey), the "
       "others are colour"},
      {"the depth stream asked for", "recording.mkv", {"--stream", "1"}, true,
       "video stream 1 of 2 taken: chosen with --stream 1"},
      {"the colour stream asked for", "recording.mkv", {"--stream", "0"}, false,
       "(h264 video, 3 frames, 8-bit YUV colour (yuv420p), luma used), video stream 0 of 2 taken: chosen with "
       "--stream 0"},
      {"two grey streams, the second titled", "titled.mkv", {}, true,
       "video stream 1 of 2 taken: its title 'Depth' names depth"},
      {"two grey streams, the first asked for", "titled.mkv", {"--stream", "0"}, false, "chosen with --stream 0"},
  };
  for (const Case& c : cases) {
    const RunResult run = render(c.input, c.extra);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << c.name << ": " << run.out;
    const Picture received = ReadPicture(folder / "input.png");
    if (c.readsDepth) {
      EXPECT_EQ(received.samples, depthInput.samples) << c.name;
    } else {
      EXPECT_NE(received.samples, depthInput.samples) << c.name;
    }
  }

  struct Refusal {
    std::string input;
    std::vector<std::string> extra;
    const char* said;
  };
  const Refusal refusals[] = {
      {"recording.mkv", {"--stream", "2"}, "fxhost: error: --stream 2: 'recording.mkv' has 2 video streams (0 to 1)"},
      {"depth.mkv", {"--stream", "1"}, "fxhost: error: --stream 1: 'depth.mkv' has one video stream (0)"},
      {fixture, {"--stream", "0"}, "--stream chooses a video stream of input read through ffmpeg"},
  };
  for (const Refusal& r : refusals) {
    std::filesystem::remove(folder / "out.png");
    const RunResult run = render(r.input, r.extra);
    EXPECT_EQ(run.exitCode, 1) << r.said;
    EXPECT_NE(run.LastErrorLine().find(r.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png")) << r.said;
  }
}

// Colour pictures and colour video give their luma, and the input line says
// so instead of calling them grey.
TEST(FxhostVideoStreams, ColourInputIsDescribedAsColour) {
  WorkFolder folder;
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32", "-frames:v", "1", "-pix_fmt", "yuvj420p",
                       "colour.jpg"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32", "-frames:v", "1", "-pix_fmt", "gray", "grey.tif"},
                      folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32:rate=10", "-frames:v", "2", "-c:v", "libx264",
                       "-pix_fmt", "yuv420p", "colour.mp4"}, folder.Path()), "");
  struct Case {
    const char* input;
    const char* said;
  };
  const Case cases[] = {
      {"colour.jpg", "input: colour.jpg (8-bit YUV colour (yuvj420p), luma used), 64x32"},
      {"grey.tif", "input: grey.tif (8-bit grey), 64x32"},
      {"colour.mp4", "input: colour.mp4 (h264 video, 2 frames, 8-bit YUV colour (yuv420p), luma used), 64x32"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunFxhost({"render", QVX_MODULE_PATH, "-i", c.input, "--null"}, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << c.input << ": " << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
  }
}

// A picture or video cut short is refused; the whole file renders.
TEST(FxhostVideoDamage, DamagedInputIsAnErrorNotAPicture) {
  WorkFolder folder;
  const std::string fixture = DepthFixturePath();
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", "-q:v", "2", "colour.jpg"},
                      folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", "-pix_fmt", "yuvj422p",
                       "-q:v", "2", "other.jpg"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "6", "-c:v", "ffv1", "-pix_fmt", "gray16le",
                       "depth.mkv"}, folder.Path()), "");
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "3", "-c:v", "rawvideo", "-pix_fmt", "gray16le",
                       "raw.nut"}, folder.Path()), "");
  struct Case {
    const char* whole;
    const char* cut;
    double kept;  // the part of the file that is left
  };
  const Case cases[] = {
      {"colour.jpg", "colour-half.jpg", 0.5},
      {"other.jpg", "other-cut.jpg", 0.9},
      {"depth.mkv", "depth-cut.mkv", 0.6},
      {"raw.nut", "raw-cut.nut", 0.5},
  };
  for (const Case& c : cases) {
    CutShort(folder / c.whole, folder / c.cut, c.kept);
    const RunResult whole =
        RunFxhost({"render", QVX_MODULE_PATH, "-i", c.whole, "-y", "-o", "whole.png"}, folder.Path());
    EXPECT_EQ(whole.exitCode, 0) << c.whole << ": " << whole.err;
    const RunResult cut = RunFxhost({"render", QVX_MODULE_PATH, "-i", c.cut, "-o", "cut.png"}, folder.Path());
    EXPECT_EQ(cut.exitCode, 1) << c.cut << " rendered: " << cut.out;
    EXPECT_NE(cut.LastErrorLine().find(std::string("'") + c.cut + "'"), std::string::npos) << cut.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "cut.png")) << c.cut;
  }
}

// A few bytes of header that declare a huge picture are refused before
// anything is decoded or any pixel memory is taken.
TEST(FxhostVideoDamage, AHeaderDeclaringAHugePictureIsRefused) {
  WorkFolder folder;
  WriteBytes(folder / "huge.pgm", std::string("P5\n16000 16000\n65535\n") + std::string(10, '\x7f'));
  // Small enough for the decoder's limit, but 32 MB of pixels in a 30-byte file.
  WriteBytes(folder / "short.pgm", std::string("P5\n4000 4000\n65535\n") + std::string(10, '\x7f'));
  // A BMP header (14 + 40 bytes) declaring 16000x16000 24-bit pixels, uncompressed, and 6 bytes of them.
  std::string bmp = "BM";
  auto little = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  little(60, 4);
  little(0, 4);
  little(54, 4);
  little(40, 4);
  little(16000, 4);
  little(16000, 4);
  little(1, 2);
  little(24, 2);
  little(0, 4);
  little(16000u * 16000u * 3u, 4);
  little(2835, 4);
  little(2835, 4);
  little(0, 4);
  little(0, 4);
  bmp += std::string(6, '\x40');
  WriteBytes(folder / "huge.bmp", bmp);
  struct Case {
    const char* input;
    const char* said;
  };
  // A PAM header declaring 15000x15000 16-bit RGBA: 1.8 GB of pixels, which
  // probing alone would allocate (its pixel format is known only by decoding).
  WriteBytes(folder / "huge.pam",
             "P7\nWIDTH 15000\nHEIGHT 15000\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                 std::string(10, '\x7f'));
  const Case cases[] = {
      {"huge.pgm", "'huge.pgm' declares a picture larger than its 31 bytes can hold"},
      {"huge.bmp", "'huge.bmp' declares a picture larger than its 60 bytes can hold"},
      {"huge.pam", "'huge.pam' declares a picture larger than its 85 bytes can hold"},
      {"short.pgm", "'short.pgm' declares a 4000x4000 pgm picture, more than its 29 bytes can hold"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunFxhost({"render", QVX_MODULE_PATH, "-i", c.input, "-o", "out.png"}, folder.Path());
    EXPECT_EQ(run.exitCode, 1) << c.input;
    EXPECT_NE(run.LastErrorLine().find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png")) << c.input;
  }
}

}  // namespace
}  // namespace qvx::test
