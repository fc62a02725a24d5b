// Which files fxhost may load as modules, decided from the name and the
// first bytes only.
#include <gtest/gtest.h>

#include <string>

#include "tools/fxhost/module/ModuleFile.h"

namespace fxhost {
namespace {

// Each start is built with an explicit length of 4 because some contain a NUL byte that a plain C
// string would stop at.
const std::string kElf("\x7F" "ELF", 4);
const std::string kPe("MZ\x90\x00", 4);
const std::string kMachO64("\xCF\xFA\xED\xFE", 4);
const std::string kMachOUniversal("\xCA\xFE\xBA\xBE", 4);
const std::string kPng("\x89PNG", 4);

// A path and the first bytes of a file, judged for one platform. refusalMentions is checked only
// when loadable is false.
struct ModuleFileCase {
  const char* name;
  std::string path;
  std::string start;
  ModulePlatform platform;
  bool loadable;
  const char* refusalMentions;  // a piece of the reason when refused
};

void PrintTo(const ModuleFileCase& c, std::ostream* out) { *out << c.name; }

// Both the name and the header must suit the platform. The extension is compared without regard to
// case, but it must be the last one in the path, so "libx.so.1" is refused. A file named just
// ".so" and a folder whose name ends in ".so" are refused too. A header that is empty, too short
// or from another platform is refused, and the reason names the header that was expected. On macOS
// both Mach-O starts are accepted, while a ".dylib" name is not.
const ModuleFileCase kCases[] = {
    {"LinuxModule", "build/Quorvalentix.so", kElf, ModulePlatform::kLinux, true, ""},
    {"LinuxModuleUpperCase", "Effect.SO", kElf, ModulePlatform::kLinux, true, ""},
    {"LibraryNamedAsPicture", "depth.png", kElf, ModulePlatform::kLinux, false, "named *.so"},
    {"LibraryNamedAsExr", "depth.exr", kElf, ModulePlatform::kLinux, false, "named *.so"},
    {"LibraryWithoutExtension", "notes", kElf, ModulePlatform::kLinux, false, "named *.so"},
    {"VersionedLibraryName", "libx.so.1", kElf, ModulePlatform::kLinux, false, "named *.so"},
    {"HiddenFileNamedSo", "folder/.so", kElf, ModulePlatform::kLinux, false, "named *.so"},
    {"FolderNamedSo", "mods.so/depth.png", kElf, ModulePlatform::kLinux, false, "named *.so"},
    {"TextNamedSo", "notes.so", "just", ModulePlatform::kLinux, false, "ELF header"},
    {"PictureNamedSo", "depth.so", kPng, ModulePlatform::kLinux, false, "ELF header"},
    {"EmptyFileNamedSo", "empty.so", "", ModulePlatform::kLinux, false, "ELF header"},
    {"ShortFileNamedSo", "short.so", "\x7F" "E", ModulePlatform::kLinux, false, "ELF header"},
    {"WindowsLibraryOnLinux", "effect.so", kPe, ModulePlatform::kLinux, false, "ELF header"},
    {"WindowsModule", "C:\\hosts\\Quorvalentix.dll", kPe, ModulePlatform::kWindows, true, ""},
    {"WindowsModuleUpperCase", "EFFECT.DLL", kPe, ModulePlatform::kWindows, true, ""},
    {"LinuxLibraryOnWindows", "effect.dll", kElf, ModulePlatform::kWindows, false, "PE (MZ) header"},
    {"SoNameOnWindows", "effect.so", kPe, ModulePlatform::kWindows, false, "named *.dll"},
    {"MacModule", "Effect.bundle", kMachO64, ModulePlatform::kMacOS, true, ""},
    {"MacUniversalModule", "Effect.bundle", kMachOUniversal, ModulePlatform::kMacOS, true, ""},
    {"ElfBundleOnMac", "Effect.bundle", kElf, ModulePlatform::kMacOS, false, "Mach-O header"},
    {"DylibNameOnMac", "Effect.dylib", kMachO64, ModulePlatform::kMacOS, false, "named *.bundle"},
};

class ModuleFileRule : public ::testing::TestWithParam<ModuleFileCase> {};

TEST_P(ModuleFileRule, LoadsOnlyModuleNamesWithTheSystemsHeader) {
  const ModuleFileCase& c = GetParam();
  // ModuleRefusal takes the start as unsigned bytes plus a length, so the string's bytes are
  // reinterpreted in place.
  const auto* start = reinterpret_cast<const unsigned char*>(c.start.data());
  const std::string refusal = ModuleRefusal(c.path, start, c.start.size(), c.platform);
  // An empty refusal means the file may be loaded. Otherwise the refusal text must contain the
  // expected piece.
  if (c.loadable) {
    EXPECT_EQ(refusal, "");
  } else {
    EXPECT_NE(refusal.find(c.refusalMentions), std::string::npos) << refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleFileRule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModuleFileCase>& c) { return std::string(c.param.name); });

TEST(ModuleFileRule, AnyLibraryHeaderIsRecognisedWhateverThePlatform) {
  for (const std::string& start : {kElf, kPe, kMachO64, kMachOUniversal}) {
    EXPECT_TRUE(HasAnyLibraryHeader(reinterpret_cast<const unsigned char*>(start.data()), start.size()));
  }
  // Unlike ModuleRefusal, HasAnyLibraryHeader ignores the platform and the name. Still, the ELF
  // bytes in another order, a one-byte prefix of a header and an empty start are all rejected.
  for (const std::string& start : {kPng, std::string("ELF\x7F", 4), std::string("M"), std::string()}) {
    EXPECT_FALSE(HasAnyLibraryHeader(reinterpret_cast<const unsigned char*>(start.data()), start.size())) << start;
  }
}

}  // namespace
}  // namespace fxhost
