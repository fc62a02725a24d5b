// The Linux release archive as a user gets it: made by CPack from the build,
// unpacked into a fresh folder, holding exactly the files the README lists
// with matching checksums, and rendering with the fxhost inside it, which
// must load the module inside it (not the one in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"
#include "tests/release/ReleaseTestSupport.h"

namespace qvx::test {
namespace {

TEST(LinuxArchive, UnpacksAndRendersWithItsOwnFxhost) {
  WorkFolder folder;
  const std::string packages = folder / "packages";
  const CommandResult pack =
      RunCommand({QVX_CPACK, "--config", std::string(QVX_BUILD_DIR) + "/CPackConfig.cmake", "-B", packages});
  ASSERT_EQ(pack.exitCode, 0) << pack.output;

  const std::string top = std::string("Quorvalentix-") + QVX_PACKAGE_VERSION + "-Linux-x86_64";
  const std::string archive = packages + "/" + top + ".tar.gz";
  ASSERT_TRUE(std::filesystem::is_regular_file(archive)) << pack.output;

  const CommandResult listing = RunCommand({"tar", "-tzf", archive});
  ASSERT_EQ(listing.exitCode, 0) << listing.output;
  std::set<std::string> files;
  std::istringstream lines(listing.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.back() != '/') files.insert(line);
  const std::set<std::string> expected = {
      top + "/SHA256SUMS", top + "/bin/fxhost", top + "/lib/quorvalentix/Quorvalentix.so",
      top + "/share/doc/Quorvalentix/LICENSE", top + "/share/doc/Quorvalentix/README.txt"};
  EXPECT_EQ(files, expected);

  const std::string unpacked = folder / "unpacked";
  std::filesystem::create_directories(unpacked);
  const CommandResult untar = RunCommand({"tar", "-xzf", archive, "-C", unpacked});
  ASSERT_EQ(untar.exitCode, 0) << untar.output;
  const std::string root = unpacked + "/" + top;

  const CommandResult sums = RunCommand({"sh", "-c", "cd \"$1\" && sha256sum -c SHA256SUMS", "sh", root});
  EXPECT_EQ(sums.exitCode, 0) << sums.output;
  EXPECT_EQ(ReadText(root + "/SHA256SUMS").find("SHA256SUMS"), std::string::npos) << "it lists itself";
  EXPECT_NE(ReadText(root + "/SHA256SUMS").find("bin/fxhost"), std::string::npos);

  const std::string fxhost = root + "/bin/fxhost";
  const CommandResult info = RunCommand({fxhost, "info"});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find("Module:       " + root + "/lib/quorvalentix/Quorvalentix.so"), std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find(std::string("Version:      ") + QVX_PACKAGE_VERSION), std::string::npos)
      << "the module's version is the project's\n" << info.output;

  // At its defaults the module shows the input's luminance as grey: an 8-bit
  // grey picture comes back as itself.
  constexpr uint32_t kWidth = 32;
  constexpr uint32_t kHeight = 16;
  std::vector<uint8_t> levels;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) levels.push_back(static_cast<uint8_t>(i * 13 % 256));
  WriteGrey8(folder / "input.png", kWidth, kHeight, levels);
  const CommandResult render = RunCommand({fxhost, "render", "-i", folder / "input.png", "-o", folder / "out.png"});
  ASSERT_EQ(render.exitCode, 0) << render.output;
  const Picture out = ReadPicture(folder / "out.png");
  ASSERT_EQ(out.width, kWidth);
  ASSERT_EQ(out.height, kHeight);
  ASSERT_EQ(out.channels, 4u);
  int worst = 0;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(static_cast<int>(out.At(x, y, c)) - levels[y * kWidth + x]));
  EXPECT_LE(worst, 1) << "the grey that came back differs from the input";
}

}  // namespace
}  // namespace qvx::test
