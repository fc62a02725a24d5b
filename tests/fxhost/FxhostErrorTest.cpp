// Bad input gets a one-line error and a non-zero exit, never a crash, and
// leaves no file behind that looks complete.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

// A PNG whose header claims a size far beyond what fxhost accepts; nothing
// follows the header, so a reader that trusted it would allocate gigabytes first.
void WriteHugeHeaderPng(const std::string& path) {
  auto big = [](uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
  };
  const std::string header = "IHDR" + big(40000) + big(40000) + std::string("\x08\x00\x00\x00\x00", 5);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
  std::ofstream file(path, std::ios::binary);
  file << "\x89PNG\r\n\x1a\n" << big(13) << header << big(static_cast<uint32_t>(crc));
}

// A picture bomb: a 74-byte PNG whose header declares 16384x16384 16-bit
// RGBA (2.1 GB of raw pixels) behind a few bytes of compressed data. A
// reader that believed the header would take gigabytes before noticing.
void WritePngBomb(const std::string& path) {
  auto big = [](uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big(static_cast<uint32_t>(data.size())) + body + big(static_cast<uint32_t>(crc));
  };
  const std::string zeros(1000, '\0');
  std::string compressed(compressBound(static_cast<uLong>(zeros.size())), '\0');
  uLongf compressedSize = static_cast<uLongf>(compressed.size());
  compress(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize, reinterpret_cast<const Bytef*>(zeros.data()),
           static_cast<uLong>(zeros.size()));
  compressed.resize(compressedSize);
  const std::string header = big(16384) + big(16384) + std::string("\x10\x06\x00\x00\x00", 5);
  std::ofstream file(path, std::ios::binary);
  file << "\x89PNG\r\n\x1a\n" << chunk("IHDR", header) << chunk("IDAT", compressed) << chunk("IEND", "");
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> arguments;  // "{fixture}", "{refusing}", "{noplugmain}" are replaced
  std::vector<std::string> mentions;   // texts the error line must hold
  std::string mustNotExist = {};       // an output that must not appear
};

const ErrorCase kCases[] = {
    {"MissingModule", {"info", "absent/Quorvalentix.so"}, {"does not exist"}},
    {"FileThatIsNoLibrary", {"info", "notes.so"}, {"not a loadable module"}},
    {"LibraryWithoutPlugMain", {"render", "{noplugmain}", "-o", "out.png"}, {"exports no plugMain"}, "out.png"},
    {"ModuleRefusingCode18ShowsItsLog",
     {"render", "{refusing}", "-o", "out.png"},
     {"code 18 failed", "Refusing: no instance today"},
     "out.png"},
    {"TruncatedPng", {"render", "-i", "truncated.png", "-o", "out.png"}, {"truncated or damaged"}, "out.png"},
    {"TextPretendingToBePng", {"render", "-i", "notes.png", "-o", "out.png"}, {"not a PNG file"}, "out.png"},
    {"PngClaimingHugeSize", {"render", "-i", "huge.png", "-o", "out.png"}, {"40000x40000", "16384"}, "out.png"},
    {"MissingInput", {"render", "-i", "absent.png", "-o", "out.png"}, {"absent.png", "does not exist"}, "out.png"},
    {"ZeroSize", {"render", "--size", "0x90", "-o", "out.png"}, {"zero"}, "out.png"},
    {"HugeSize", {"render", "--size", "100000x50", "-o", "out.png"}, {"too large"}, "out.png"},
    {"ZeroFrames", {"render", "--frames", "0", "-o", "out.png"}, {"--frames"}, "out.png"},
    {"OutputUnderAFile", {"render", "-o", "notes.so/out.png"}, {"not a folder"}},
    {"OutputFolderCannotBeMade", {"render", "-o", "/proc/fxhost-test/out.png"}, {"cannot make the output folder"}},
    {"UnknownParameterListsTheParameters",
     {"render", "--param", "Brightness=1", "-o", "out.png"},
     {"unknown parameter 'Brightness'", "Colormap, Blend, Show Edges, Depth Sweep, Luma Pulse, Colormap Cycle, "
                                        "Isolate Band, Speed"},
     "out.png"},
    {"UnknownOptionListsTheOptions",
     {"render", "--param", "Colormap=Rainbow", "-o", "out.png"},
     {"no option 'Rainbow'", "Inferno, Viridis, Magma, Plasma, Turbo, Grayscale"},
     "out.png"},
    {"ParameterWithoutValue", {"render", "--param", "Blend", "-o", "out.png"}, {"NAME=VALUE"}, "out.png"},
    {"UnknownOutputKind", {"render", "-o", "out.avi"}, {"out.avi"}, "out.avi"},
    {"VideoWithoutFfmpeg",
     {"render", "--ffmpeg", "/nonexistent/ffmpeg", "-o", "clip.mp4"},
     {"needs ffmpeg"},
     "clip.mp4"},
    {"FfmpegFailingLeavesNoVideo",
     {"render", "--frames", "40", "--size", "64x36", "--ffmpeg", "/bin/false", "-o", "clip.mp4"},
     {"ffmpeg"},
     "clip.mp4"},
    {"PngBombRefusedBeforeAllocating",
     {"render", "-i", "bomb.png", "-o", "out.png"},
     {"16384x16384", "compressed pixel data"},
     "out.png"},
    {"SheetWithoutOutput", {"sheet"}, {"--output"}},
    {"SheetUnderAVideoName", {"sheet", "-o", "s.mp4"}, {"s.mp4", ".png"}, "s.mp4"},
    {"SheetBeyondTheLargestPicture",
     {"sheet", "--tile", "8000x8000", "-o", "s.png"},
     {"32040x24124", "16384"},
     "s.png"},
    // The first argument names the module: an input given there is pointed at -i.
    {"InputGivenAsTheModule", {"render", "depth.png", "-o", "out.png"}, {"read as the module", "-i depth.png"}, "out.png"},
    {"SequenceGivenAsTheModule",
     {"sheet", "in/d_%04d.png", "-o", "s.png"},
     {"read as the module", "-i in/d_%04d.png"},
     "s.png"},
    // Option-parser failures: one line and status 1 like every other error.
    {"UnknownCommand", {"paint"}, {"paint"}},
    {"NoCommand", {}, {"subcommand"}},
    {"UnknownOption", {"render", "--colour", "red"}, {"--colour"}},
    {"OptionWithoutValue", {"render", "-o"}, {"-o"}},
    {"ValueOutOfRange", {"render", "--frames", "99999999999", "-o", "out.png"}, {"--frames"}, "out.png"},
};

// Test names say which case it is; the raw bytes gtest would print say nothing.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class FxhostErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FxhostErrors, AnswerWithOneLineAndNoOutput) {
  const ErrorCase& c = GetParam();
  WorkFolder folder;
  { std::ofstream(folder / "notes.so") << "not a module\n"; }
  { std::ofstream(folder / "notes.png") << "not a picture\n"; }
  {
    std::ifstream fixture(DepthFixturePath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
    std::ofstream(folder / "truncated.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  WriteHugeHeaderPng(folder / "huge.png");
  WritePngBomb(folder / "bomb.png");
  std::filesystem::copy_file(DepthFixturePath(), folder / "depth.png");
  const std::vector<std::string> before = folder.Files();

  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) {
    if (argument == "{refusing}") arguments.push_back(QVX_REFUSING_MODULE_PATH);
    else if (argument == "{noplugmain}") arguments.push_back(QVX_NO_PLUGMAIN_MODULE_PATH);
    else arguments.push_back(argument);
  }
  const RunResult run = RunFxhost(arguments, folder.Path());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string line = run.LastErrorLine();
  EXPECT_EQ(line.rfind("fxhost: error: ", 0), 0u) << run.err;
  // One error line; only a module's own log may come before it.
  size_t errorLines = 0;
  for (size_t at = run.err.find("fxhost: error: "); at != std::string::npos; at = run.err.find("fxhost: error: ", at + 1)) {
    ++errorLines;
  }
  EXPECT_EQ(errorLines, 1u) << run.err;
  if (run.err.find("module") == std::string::npos) {
    EXPECT_EQ(run.err, line + "\n");
  }
  for (const std::string& mention : c.mentions) EXPECT_NE(line.find(mention), std::string::npos) << line;
  if (!c.mustNotExist.empty()) {
    EXPECT_FALSE(std::filesystem::exists(folder / c.mustNotExist));
  }
  EXPECT_EQ(folder.Files(), before) << "nothing may be left behind, not even a temporary file";
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& caseInfo) { return caseInfo.param.name; });

// Sets one environment variable (or removes it, for a null value) for the
// fxhost runs of a scope, and puts the old value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* variableName, const char* value) : name(variableName) {
    const char* old = std::getenv(name);
    hadValue = old != nullptr;
    if (hadValue) oldValue = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (hadValue) setenv(name, oldValue.c_str(), 1);
    else unsetenv(name);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name;
  bool hadValue = false;
  std::string oldValue;
};

// The context library's failures reach the user naming the option that chose
// the context, and, when no headless way worked, the option to try instead.
struct ContextErrorCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* variable;
  const char* value;  // null: the variable is removed
  std::string lineStart;
  std::string lineEnd;
};

const ContextErrorCase kContextCases[] = {
    {"GlxWithoutDisplay", {"render", "--glx", "-o", "out.png"}, "DISPLAY", nullptr,
     "fxhost: error: --glx: cannot open the X display (DISPLAY is not set)", ""},
    // With no EGL vendor library the loader offers no platform at all.
    {"EglWithoutAnyDriver", {"render", "-o", "out.png"}, "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl.json",
     "fxhost: error: no headless OpenGL 4.1 core context through EGL (", "); try --glx with an X display"},
};

void PrintTo(const ContextErrorCase& c, std::ostream* out) { *out << c.name; }

class FxhostContextErrors : public ::testing::TestWithParam<ContextErrorCase> {};

TEST_P(FxhostContextErrors, NameTheOptionAndLeaveNoOutput) {
  const ContextErrorCase& c = GetParam();
  WorkFolder folder;
  ScopedVariable variable(c.variable, c.value);
  const RunResult run = RunFxhost(c.arguments, folder.Path());
  EXPECT_NE(run.exitCode, 0) << run.err;
  EXPECT_LT(run.exitCode, 128) << "ended by a signal: " << run.err;
  const std::string line = run.LastErrorLine();
  EXPECT_EQ(line.rfind(c.lineStart, 0), 0u) << line;
  EXPECT_TRUE(line.size() >= c.lineEnd.size() && line.compare(line.size() - c.lineEnd.size(), c.lineEnd.size(),
                                                              c.lineEnd) == 0)
      << line;
  EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostContextErrors, ::testing::ValuesIn(kContextCases),
                         [](const ::testing::TestParamInfo<ContextErrorCase>& caseInfo) { return caseInfo.param.name; });

// The refusing module's shader-error log (its standard output) reaches the
// user on standard error, before the error line.
TEST(FxhostErrorLog, ShaderLogOfARefusingModuleIsShown) {
  WorkFolder folder;
  const RunResult run = RunFxhost({"render", QVX_REFUSING_MODULE_PATH, "-o", "out.png"}, folder.Path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("Vertex Shader error: 0:3: refusing module's made-up compile error"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("module log: Refusing: no instance today"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qvx::test
