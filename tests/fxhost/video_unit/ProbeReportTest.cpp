// Reading ffprobe's compact report, choosing the raw layout for a pixel
// format, and bounding what an uncompressed file can declare.
#include <gtest/gtest.h>

#include <string>

#include "tools/fxhost/input/MediaDecoder.h"
#include "tools/fxhost/input/ProbeReport.h"

namespace fxhost {
namespace {

// Trimmed from a real report of a Matroska file with an H.264 colour stream
// and an FFV1 depth stream whose title holds a '|' (escaped by ffprobe).
const char kTwoStreams[] =
    "pixel_format|name=yuv420p|nb_components=3|flags:palette=0|flags:rgb=0|flags:alpha=0|component|bit_depth=8\n"
    "component|bit_depth=8\n"
    "component|bit_depth=8\n"
    "pixel_format|name=gray16le|nb_components=1|flags:palette=0|flags:rgb=0|flags:alpha=0|component|bit_depth=16\n"
    "pixel_format|name=gbrpf32le|nb_components=3|flags:palette=0|flags:rgb=1|flags:alpha=0|component|bit_depth=32\n"
    "stream|codec_name=h264|width=320|height=240|pix_fmt=yuv420p|nb_read_packets=10|disposition:attached_pic=0|"
    "tag:handler_name=VideoHandler\n"
    "stream|codec_name=ffv1|width=640|height=480|pix_fmt=gray16le|nb_read_packets=9|disposition:attached_pic=0|"
    "tag:title=depth \\| aligned\n"
    "stream|codec_name=mjpeg|width=64|height=64|pix_fmt=yuvj420p|nb_read_packets=1|disposition:attached_pic=1\n"
    "format|format_name=matroska,webm\n";

// ParseProbeReport yields formatName and one ProbedStream per stream line. A stream is known only
// when an earlier pixel_format line describes its pix_fmt; that line supplies components, bitDepth
// and rgb.
TEST(ProbeReport, ReadsEveryVideoStreamWithItsPixelFormat) {
  const ProbeReport report = ParseProbeReport(kTwoStreams);
  EXPECT_EQ(report.formatName, "matroska,webm");
  // The attached cover picture still counts as one of the three streams.
  ASSERT_EQ(report.streams.size(), 3u);

  const ProbedStream& colour = report.streams[0];
  EXPECT_TRUE(colour.known);
  EXPECT_EQ(colour.facts.codec, "h264");
  EXPECT_EQ(colour.facts.width, 320u);
  EXPECT_EQ(colour.facts.height, 240u);
  EXPECT_EQ(colour.facts.components, 3u);
  EXPECT_EQ(colour.facts.bitDepth, 8u);
  EXPECT_FALSE(colour.facts.rgb);
  EXPECT_EQ(colour.facts.handlerName, "VideoHandler");
  EXPECT_EQ(colour.packets, 10u);

  const ProbedStream& depth = report.streams[1];
  EXPECT_TRUE(depth.known);
  EXPECT_EQ(depth.facts.pixelFormat, "gray16le");
  EXPECT_EQ(depth.facts.components, 1u);
  EXPECT_EQ(depth.facts.bitDepth, 16u);
  // The escaped bar comes back as a plain '|', so the line is not split there.
  EXPECT_EQ(depth.facts.title, "depth | aligned");
  EXPECT_EQ(depth.packets, 9u);

  const ProbedStream& cover = report.streams[2];
  EXPECT_TRUE(cover.facts.attachedPicture);
  // gbrpf32le is described but no stream uses it, while yuvj420p is used but has no description.
  EXPECT_FALSE(cover.known) << "yuvj420p was not described";
}

// N/A, negative and over-long numbers all read as 0. The CRLF ending is stripped, lines without a
// bar and blank lines add no stream, and "gray" stays unknown because no pixel_format line
// describes it.
TEST(ProbeReport, OddLinesAndNumbersAreNotTakenForFacts) {
  const ProbeReport report = ParseProbeReport(
      "stream|codec_name=rawvideo|width=N/A|height=-4|pix_fmt=gray|nb_read_packets=99999999999999999999999\r\n"
      "garbage without a bar\n\n");
  ASSERT_EQ(report.streams.size(), 1u);
  EXPECT_EQ(report.streams[0].facts.width, 0u);
  EXPECT_EQ(report.streams[0].facts.height, 0u);
  EXPECT_EQ(report.streams[0].packets, 0u);
  EXPECT_FALSE(report.streams[0].known);
  EXPECT_TRUE(ParseProbeReport("").streams.empty());
}

// Builds the facts a pixel_format line would give; palette and isFloat default to false.
VideoStreamFacts Facts(const char* pixelFormat, uint32_t components, uint32_t bits, bool rgb, bool alpha,
                       bool palette = false, bool isFloat = false) {
  VideoStreamFacts stream;
  stream.pixelFormat = pixelFormat;
  stream.components = components;
  stream.bitDepth = bits;
  stream.rgb = rgb;
  stream.alpha = alpha;
  stream.palette = palette;
  stream.isFloat = isFloat;
  return stream;
}

// By these rows, YUV keeps only its luma as one grey channel, and anything over 8 bits widens to
// 16-bit little-endian. A palette expands to 8-bit RGBA, and float RGB with alpha drops the alpha
// into planar gbrpf32le, the only layout marked planarFloat.
TEST(ProbeReport, EachPixelFormatHasOneRawLayout) {
  struct Case {
    VideoStreamFacts stream;
    std::string layout;
    uint32_t channels;
    uint32_t bits;
  };
  const Case cases[] = {
      {Facts("gray", 1, 8, false, false), "gray", 1, 8},
      {Facts("gray10le", 1, 10, false, false), "gray16le", 1, 16},
      {Facts("ya16be", 2, 16, false, true), "ya16le", 2, 16},
      {Facts("yuv420p", 3, 8, false, false), "gray", 1, 8},
      {Facts("yuv420p10le", 3, 10, false, false), "gray16le", 1, 16},
      {Facts("rgb24", 3, 8, true, false), "rgb24", 3, 8},
      {Facts("rgba64be", 4, 16, true, true), "rgba64le", 4, 16},
      {Facts("pal8", 1, 8, false, true, true), "rgba", 4, 8},
      {Facts("grayf32le", 1, 32, false, false, false, true), "grayf32le", 1, 32},
      {Facts("gbrapf32le", 4, 32, true, true, false, true), "gbrpf32le", 3, 32},
  };
  for (const Case& c : cases) {
    const RawLayout layout = LayoutFor(c.stream);
    EXPECT_EQ(layout.pixelFormat, c.layout) << c.stream.pixelFormat;
    EXPECT_EQ(layout.channels, c.channels) << c.stream.pixelFormat;
    EXPECT_EQ(layout.bitDepth, c.bits) << c.stream.pixelFormat;
    EXPECT_EQ(layout.planarFloat, c.layout == "gbrpf32le") << c.stream.pixelFormat;
  }
}

TEST(ProbeReport, AnUncompressedFileMustHoldThePixelsItDeclares) {
  auto stream = [](const char* codec, uint32_t width, uint32_t height, uint32_t bits) {
    VideoStreamFacts facts = Facts("", 1, bits, false, false);
    facts.codec = codec;
    facts.width = width;
    facts.height = height;
    return facts;
  };
  struct Case {
    VideoStreamFacts stream;
    uint64_t fileBytes;
    bool holds;
  };
  // Worked bounds: pgm at 100x100 and 16 bits needs 100 * 100 * 2 = 20000 pixel bytes, so 20015
  // holds and 19999 does not. A 4096x4096 16-bit tiff has 33554432 pixel bytes, and 33554432 /
  // 1032 = 32513 bytes is accepted.
  const Case cases[] = {
      {stream("pgm", 16384, 16128, 16), 20, false},                 // a header alone
      {stream("pgm", 100, 100, 16), 100 * 100 * 2 + 15, true},      // header and pixels
      {stream("pgm", 100, 100, 16), 100 * 100 * 2 - 1, false},      // one byte short
      {stream("pfm", 320, 240, 32), 320 * 240 * 4, true},
      {stream("rawvideo", 640, 480, 8), 1000, false},
      {stream("bmp", 1000, 1000, 8), (1000 * 1000 + 255) / 256, true},      // run-length packs up to 255 pixels in 2 bytes
      {stream("bmp", 1000, 1000, 8), 100, false},
      {stream("tiff", 16384, 16384, 16), 264, false},
      {stream("tiff", 4096, 4096, 16), 4096 * 4096 * 2 / 1032, true},  // deflate at its best
      {stream("h264", 16384, 16384, 8), 264, true},                 // a video codec packs without a bound
      {stream("png", 16384, 16384, 16), 2000, true},                 // PNG is bounded by its own reader
  };
  // The message names the codec, size and byte count, so a failing row can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(FileCanHoldPicture(c.stream, c.fileBytes), c.holds)
        << c.stream.codec << " " << c.stream.width << "x" << c.stream.height << " in " << c.fileBytes << " bytes";
  }
}

// By these rows the limit is 16384 pixels per file byte, never below 4096x4096 = 16777216 and
// never above 16384x16384 = 268435456.
TEST(ProbeReport, TheDecodersPixelLimitFollowsTheFileSize) {
  constexpr uint64_t kFloor = uint64_t{4096} * 4096;
  constexpr uint64_t kLargest = uint64_t{16384} * 16384;
  struct Case {
    uint64_t fileBytes;
    uint64_t mostPixels;
  };
  // Worked: 1025 * 16384 = 16793600, just over the floor. 100000 bytes would allow 1638400000
  // pixels and is capped, and 16384 bytes reach the cap exactly. 2^62 * 16384 would not fit in 64
  // bits, yet the answer must still be the cap.
  const Case cases[] = {
      {0, kFloor},                         // nothing in the file: still a 4096x4096 picture may be asked about
      {31, kFloor},                        // a header alone
      {1024, kFloor},                      // 16384 pixels a byte is exactly the floor
      {1025, 1025 * 16384},
      {100000, kLargest},                  // 1.6 gigapixels by the bytes: the largest side caps it
      {16384, kLargest},
      {uint64_t{1} << 62, kLargest},       // no overflow on absurd sizes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MostPixelsForFile(c.fileBytes), c.mostPixels) << c.fileBytes << " bytes";
  }
}

}  // namespace
}  // namespace fxhost
