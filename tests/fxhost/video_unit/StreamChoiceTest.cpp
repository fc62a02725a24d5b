// Which video stream fxhost reads: the asked one, else the one that looks
// like depth, with the reason in words.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/StreamChoice.h"

namespace fxhost {
namespace {

// Yuv, Grey and Rgb build facts as the probe would; only Rgb sets the rgb flag.
VideoStreamFacts Yuv(uint32_t bits = 8) {
  VideoStreamFacts stream;
  stream.codec = "h264";
  stream.pixelFormat = bits == 8 ? "yuv420p" : "yuv420p10le";
  stream.components = 3;
  stream.bitDepth = bits;
  return stream;
}

VideoStreamFacts Grey(uint32_t bits) {
  VideoStreamFacts stream;
  stream.codec = "ffv1";
  stream.pixelFormat = bits == 8 ? "gray" : "gray16le";
  stream.components = 1;
  stream.bitDepth = bits;
  return stream;
}

VideoStreamFacts Rgb(uint32_t bits) {
  VideoStreamFacts stream;
  stream.codec = "png";
  stream.pixelFormat = bits == 8 ? "rgb24" : "rgb48be";
  stream.components = 3;
  stream.bitDepth = bits;
  stream.rgb = true;
  return stream;
}

// Titled and Handled set the two names the chooser searches for the word depth.
VideoStreamFacts Titled(VideoStreamFacts stream, const std::string& title) {
  stream.title = title;
  return stream;
}

VideoStreamFacts Handled(VideoStreamFacts stream, const std::string& handler) {
  stream.handlerName = handler;
  return stream;
}

// Marks a stream as an attached picture, which the chooser treats differently from video.
VideoStreamFacts Cover(VideoStreamFacts stream) {
  stream.attachedPicture = true;
  return stream;
}

// From the rows, the order of choice is: the asked index first. Next comes the first stream whose
// title or handler name holds depth in any case, even a colour one ahead of a grey one. After
// that, the grey stream with the most bits, then the stream with the most bits; on a tie the first
// wins. Covers are set aside unless every stream is one.
TEST(StreamChoice, TakesTheStreamThatLooksLikeDepth) {
  struct Case {
    const char* name;
    std::vector<VideoStreamFacts> streams;
    std::optional<uint32_t> asked;
    uint32_t expected;
    const char* reasonHolds;
  };
  // Worked rows: Grey(8), Yuv(), Grey(16) gives 2 because 16 bits beat 8, and Yuv(8), Yuv(10),
  // Rgb(8) gives 1.
  const Case cases[] = {
      {"one stream", {Yuv()}, std::nullopt, 0, "the only video stream"},
      {"colour then 16-bit grey", {Yuv(), Grey(16)}, std::nullopt, 1, "the only grey one (16-bit grey)"},
      {"grey first", {Grey(16), Yuv()}, std::nullopt, 0, "the only grey one"},
      {"the deeper grey of two", {Grey(8), Yuv(), Grey(16)}, std::nullopt, 2, "the grey one with the most bits (16-bit grey)"},
      {"equal grey streams: the first", {Yuv(), Grey(16), Grey(16)}, std::nullopt, 1, "most bits"},
      {"a title names depth", {Grey(16), Titled(Yuv(), "Depth (aligned)")}, std::nullopt, 1, "its title 'Depth (aligned)' names depth"},
      {"a handler name says depth", {Yuv(), Handled(Yuv(), "DepthHandler")}, std::nullopt, 1, "its handler name 'DepthHandler'"},
      {"two names: the first", {Titled(Yuv(), "depth raw"), Titled(Grey(16), "depth")}, std::nullopt, 0, "the first whose name does"},
      {"a colour title without the word", {Titled(Grey(16), "colour"), Titled(Yuv(), "infrared")}, std::nullopt, 0, "only grey"},
      {"all colour: the most bits", {Yuv(8), Yuv(10), Rgb(8)}, std::nullopt, 1, "none is grey or named depth"},
      {"all colour, equal bits: the first", {Yuv(8), Rgb(8)}, std::nullopt, 0, "--stream N chooses another"},
      {"a grey cover picture is no video", {Cover(Grey(8)), Yuv()}, std::nullopt, 1, "none is grey"},
      {"only cover pictures", {Cover(Yuv()), Cover(Grey(8))}, std::nullopt, 1, "the only grey one"},
      {"asked beats the look", {Yuv(), Grey(16)}, 0u, 0, "chosen with --stream 0"},
      {"asked, the last", {Yuv(), Yuv(), Grey(16)}, 2u, 2, "chosen with --stream 2"},
  };
  for (const Case& c : cases) {
    const StreamChoice choice = ChooseVideoStream(c.streams, c.asked, "in.mkv");
    EXPECT_EQ(choice.index, c.expected) << c.name;
    // The reason is matched as a substring, so the words around each phrase may change.
    EXPECT_NE(choice.reason.find(c.reasonHolds), std::string::npos) << c.name << ": " << choice.reason;
  }
}

TEST(StreamChoice, RefusesAStreamThatIsNotThere) {
  struct Case {
    std::vector<VideoStreamFacts> streams;
    std::optional<uint32_t> asked;
    const char* said;
  };
  const Case cases[] = {
      {{Yuv(), Grey(16)}, 2u, "--stream 2: 'in.mkv' has 2 video streams (0 to 1)"},
      {{Yuv()}, 1u, "--stream 1: 'in.mkv' has one video stream (0)"},
      {{}, std::nullopt, "'in.mkv' holds no video stream"},
  };
  for (const Case& c : cases) {
    try {
      ChooseVideoStream(c.streams, c.asked, "in.mkv");
      // ADD_FAILURE instead of FAIL, so the loop still tries the remaining rows.
      ADD_FAILURE() << "accepted: " << c.said;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.said);
    }
  }
}

// The words give the bits, then the kind; float drops the bit count. A palette is not grey, even
// with one component, while grey+alpha and float grey are.
TEST(StreamChoice, DescribesSamplesAsTheyAre) {
  VideoStreamFacts greyAlpha = Grey(8);
  greyAlpha.components = 2;
  greyAlpha.alpha = true;
  VideoStreamFacts palette = Grey(8);
  palette.palette = true;
  palette.alpha = true;
  VideoStreamFacts floatRgb = Rgb(32);
  floatRgb.isFloat = true;
  VideoStreamFacts floatGrey = Grey(32);
  floatGrey.isFloat = true;
  struct Case {
    VideoStreamFacts stream;
    bool grey;
    const char* words;
  };
  const Case cases[] = {
      {Grey(16), true, "16-bit grey"},       {greyAlpha, true, "8-bit grey+alpha"},
      {Yuv(), false, "8-bit YUV colour"},    {Yuv(10), false, "10-bit YUV colour"},
      {palette, false, "8-bit palette colour"}, {Rgb(16), false, "16-bit RGB"},
      {floatRgb, false, "float RGB"},        {floatGrey, true, "float grey"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeSampleKind(c.stream), c.words);
    // A failure is labelled with the expected words, since the facts themselves do not print.
    EXPECT_EQ(IsGrey(c.stream), c.grey) << c.words;
  }
}

}  // namespace
}  // namespace fxhost
