// fxhost never loses a user's file: no output may be one of the inputs, by
// whatever path it is named; an existing output is replaced only with -y;
// and a re-render into a sequence leaves no earlier frames mixed in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Every file in the folder (links followed) with its bytes.
std::map<std::string, std::string> Snapshot(const WorkFolder& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : folder.Files()) files[name] = Contents(folder / name);
  return files;
}

std::vector<std::string> WithModule(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin() + 1, QVX_MODULE_PATH);
  return arguments;
}

struct SameFileCase {
  const char* name;
  std::vector<std::string> arguments;  // every case passes -y: not even that lets an input be replaced
};

const SameFileCase kSameFileCases[] = {
    {"SamePath", {"render", "-i", "depth.png", "-o", "depth.png"}},
    {"DotSlashPath", {"render", "-i", "depth.png", "-o", "./depth.png"}},
    {"OutputIsASymbolicLinkToTheInput", {"render", "-i", "depth.png", "-o", "link.png"}},
    {"InputIsASymbolicLinkToTheOutput", {"render", "-i", "link.png", "-o", "depth.png"}},
    {"OutputIsAHardLinkOfTheInput", {"render", "-i", "depth.png", "-o", "hard.png"}},
    {"SequenceRenderedInPlace", {"render", "-i", "in/d_%d.png", "-o", "in/d_%d.png"}},
    {"FolderInputAndASequenceInIt", {"render", "-i", "in", "-o", "in/d_%d.png"}},
    {"SavedInputOverTheInput", {"render", "-i", "depth.png", "--save-input", "hard.png", "-o", "out.png"}},
    {"SheetOverItsInput", {"sheet", "-i", "depth.png", "--tile", "32x18", "-o", "hard.png"}},
};

void PrintTo(const SameFileCase& c, std::ostream* out) { *out << c.name; }

class FxhostSameFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(FxhostSameFile, IsRefusedAndTheInputStaysUntouched) {
  WorkFolder folder;
  std::filesystem::copy_file(DepthFixturePath(), folder / "depth.png");
  std::filesystem::create_symlink("depth.png", folder / "link.png");
  std::filesystem::create_hard_link(folder / "depth.png", folder / "hard.png");
  std::filesystem::create_directories(folder / "in");
  for (int i = 1; i <= 3; ++i) {
    WriteGrey8(folder / ("in/d_" + std::to_string(i) + ".png"), 8, 6, std::vector<uint8_t>(48, static_cast<uint8_t>(40 * i)));
  }
  const std::map<std::string, std::string> before = Snapshot(folder);

  std::vector<std::string> arguments = WithModule(GetParam().arguments);
  arguments.push_back("-y");
  const RunResult run = RunFxhost(arguments, folder.Path());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.LastErrorLine().find("(the same file)"), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(folder), before) << "every file keeps its bytes, and none is added";
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.png"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostSameFile, ::testing::ValuesIn(kSameFileCases),
                         [](const ::testing::TestParamInfo<SameFileCase>& caseInfo) { return caseInfo.param.name; });

// The module file is an input too: a thumbnail may not be written over it.
TEST(FxhostSameFile, ThumbnailOverTheModuleIsRefused) {
  WorkFolder folder;
  std::filesystem::copy_file(QVX_MODULE_PATH, folder / "module.so");
  std::filesystem::create_hard_link(folder / "module.so", folder / "thumb.png");
  const std::string module = Contents(folder / "module.so");
  const RunResult run = RunFxhost({"info", "module.so", "--thumbnail", "thumb.png", "-y"}, folder.Path());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.LastErrorLine().find("(the same file)"), std::string::npos) << run.err;
  EXPECT_EQ(Contents(folder / "module.so"), module);
}

struct OverwriteCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* output;  // made beforehand, holding a text
};

const OverwriteCase kOverwriteCases[] = {
    {"Picture", WithModule({"render", "--size", "32x18", "-o", "out.png"}), "out.png"},
    {"Video", WithModule({"render", "--size", "32x18", "--frames", "3", "-o", "clip.mp4"}), "clip.mp4"},
    {"SavedInput", WithModule({"render", "--size", "32x18", "--save-input", "in.png", "--null"}), "in.png"},
    {"Sheet", WithModule({"sheet", "--tile", "32x18", "--frame", "1", "-o", "sheet.png"}), "sheet.png"},
    {"Thumbnail", {"info", QVX_MODULE_PATH, "--thumbnail", "thumb.png"}, "thumb.png"},
    {"SequenceFrame", WithModule({"render", "--size", "32x18", "--frames", "2", "-o", "f_%02d.png"}), "f_02.png"},
};

void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }

class FxhostOverwrite : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(FxhostOverwrite, AnExistingOutputIsReplacedOnlyWithY) {
  const OverwriteCase& c = GetParam();
  WorkFolder folder;
  const std::string earlier = "earlier work, not to be lost\n";
  std::ofstream(folder / c.output, std::ios::binary) << earlier;

  const RunResult refused = RunFxhost(c.arguments, folder.Path());
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.LastErrorLine().find("-y (--overwrite)"), std::string::npos) << refused.err;
  EXPECT_EQ(Contents(folder / c.output), earlier);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{c.output});

  std::vector<std::string> arguments = c.arguments;
  arguments.push_back("-y");
  const RunResult replaced = RunFxhost(arguments, folder.Path());
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_NE(Contents(folder / c.output), earlier);
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostOverwrite, ::testing::ValuesIn(kOverwriteCases),
                         [](const ::testing::TestParamInfo<OverwriteCase>& caseInfo) { return caseInfo.param.name; });

// Six frames, then a render of three: without -y nothing changes; with -y
// the sequence holds exactly the new three, and fxhost says what it removed.
TEST(FxhostOverwrite, ReRenderingAShorterSequenceLeavesNoEarlierFrames) {
  WorkFolder folder;
  auto render = [&](const char* frames, const char* colormap, bool overwrite) {
    std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "--size", "16x9", "--frames", frames,
                                          "--param", colormap, "-o", "seq/f_%03d.png"};
    if (overwrite) arguments.push_back("-y");
    return RunFxhost(arguments, folder.Path());
  };
  ASSERT_EQ(render("6", "Colormap=Turbo", false).exitCode, 0);
  // A frame numbered 0 belongs to the sequence as a reader sees it, and a
  // name the pattern does not make (other padding) does not.
  std::filesystem::copy_file(folder / "seq/f_006.png", folder / "seq/f_000.png");
  std::filesystem::copy_file(folder / "seq/f_006.png", folder / "seq/f_6.png");
  const std::map<std::string, std::string> earlier = Snapshot(folder);

  const RunResult refused = render("3", "Colormap=Grayscale", false);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.LastErrorLine().find("already holds 7 frames"), std::string::npos) << refused.err;
  EXPECT_EQ(Snapshot(folder), earlier);

  const RunResult replaced = render("3", "Colormap=Grayscale", true);
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"seq/f_001.png", "seq/f_002.png", "seq/f_003.png", "seq/f_6.png"}));
  EXPECT_NE(replaced.out.find("removed 4 earlier frames outside this render's 3 (seq/f_000.png to seq/f_006.png)"),
            std::string::npos)
      << replaced.out;
  // Grey now: the new frames replaced the Turbo ones.
  const Picture first = ReadPicture(folder / "seq/f_001.png");
  ASSERT_EQ(first.width, 16u);
  EXPECT_EQ(first.At(8, 4, 0), first.At(8, 4, 1));
  EXPECT_EQ(first.At(8, 4, 1), first.At(8, 4, 2));
  EXPECT_NE(Contents(folder / "seq/f_001.png"), earlier.at("seq/f_001.png"));
}

}  // namespace
}  // namespace qvx::test
