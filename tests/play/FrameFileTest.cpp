// Saved frames: the pixels as given and the settings records, read back
// through base/PngFile (libpng, with its checks of every chunk), and the
// numbering of names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/play/FrameFile.h"

namespace fxhost {
namespace {

struct ReadBack {
  bool ok = false;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  std::map<std::string, std::string> texts;
};

// The file read back through fxhost's own PNG reader: its 8-bit RGBA pixels
// and its text chunks; ok is false when the file cannot be read or holds
// another format.
ReadBack Read(const std::string& path) {
  ReadBack result;
  try {
    const Image image = ReadPng(path);
    const Metadata texts = ReadPngMetadata(path);
    if (image.channels != 4 || image.bitDepth != 8) return result;
    result.width = image.width;
    result.height = image.height;
    for (const uint16_t sample : image.samples) result.rgba.push_back(static_cast<uint8_t>(sample));
    for (const MetadataEntry& text : texts) result.texts[text.key] = text.value;
    result.ok = true;
  } catch (const Error&) {
  }
  return result;
}

class FrameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("fxhost-play-frame-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
};

TEST_F(FrameFile, KeepsThePixelsAndRecordsTheSettings) {
  const uint32_t width = 5;
  const uint32_t height = 3;
  std::vector<uint8_t> rgba;
  for (uint32_t i = 0; i < width * height * 4; ++i) rgba.push_back(static_cast<uint8_t>(i * 17 + 3));
  const Metadata records = {
      {"Software", "fxhost play"},
      {"Parameter Name", "Grüße\nzweite Zeile"},  // UTF-8 and line ends kept
      {"Frame", "42"},
  };
  SaveFrame(Path("frame.png"), width, height, rgba, records);

  const ReadBack read = Read(Path("frame.png"));
  ASSERT_TRUE(read.ok) << "libpng cannot read the file (a chunk's length or CRC is wrong?)";
  EXPECT_EQ(read.width, width);
  EXPECT_EQ(read.height, height);
  EXPECT_EQ(read.rgba, rgba);
  for (const MetadataEntry& record : records) EXPECT_EQ(read.texts.at(record.key), record.value) << record.key;
  // Nothing else is left beside it: the file appeared whole under its name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// A module names its parameters freely; a name that is no valid PNG keyword
// is made into one instead of failing the save.
TEST_F(FrameFile, KeysThatAreNoPngKeywordAreMadeIntoOne) {
  const std::vector<uint8_t> rgba(4, 0);
  SaveFrame(Path("a.png"), 1, 1, rgba,
            {{"", "empty"}, {std::string(80, 'k'), "too long"}, {"line\nend", "control"}, {" two  spaces ", "spaces"}});
  const ReadBack read = Read(Path("a.png"));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.texts.at("Setting"), "empty");
  EXPECT_EQ(read.texts.at(std::string(79, 'k')), "too long");
  EXPECT_EQ(read.texts.at("lineend"), "control");
  EXPECT_EQ(read.texts.at("two spaces"), "spaces");
}

TEST_F(FrameFile, RefusesAFrameOfTheWrongSizeAndLeavesNothing) {
  const std::vector<uint8_t> rgba(4, 0);
  EXPECT_THROW(SaveFrame(Path("d.png"), 2, 1, rgba, {}), Error);  // fewer pixels than the size says
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 0)
      << "a refused frame leaves no file behind";
}

TEST_F(FrameFile, TakesTheFirstFreeNumber) {
  const std::string pattern = Path("play_%03d.png");
  EXPECT_EQ(NextFreeName(pattern), Path("play_001.png"));
  std::ofstream(Path("play_001.png")) << "taken";
  std::ofstream(Path("play_002.png")) << "taken";
  EXPECT_EQ(NextFreeName(pattern), Path("play_003.png"));
  EXPECT_THROW(NextFreeName(Path("play.png")), Error);
  EXPECT_THROW(NextFreeName(Path("play_%s.png")), Error);
}

}  // namespace
}  // namespace fxhost
