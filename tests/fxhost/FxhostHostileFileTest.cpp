// fxhost pointed at files people download: a library named as a picture is
// never loaded, what a file says is printed escaped, and file names are never
// read as ffmpeg protocols.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostMediaSupport.h"
#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Control bytes a terminal acts on; none may reach it from a file.
std::string FirstControlByte(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return "byte " + std::to_string(byte);
  }
  return {};
}

// --- A library named as anything but a module never runs -----------------

struct LibraryCase {
  const char* name;
  const char* fileName;                // the library copied under this name
  std::vector<std::string> arguments;  // "{file}" is replaced by fileName
  int exitCode;
  const char* mentions;                // a text standard output or error must hold
};

void PrintTo(const LibraryCase& c, std::ostream* out) { *out << c.name; }

const LibraryCase kLibraryCases[] = {
    {"InfoOnPng", "depth.png", {"info", "{file}"}, 0, "It was not loaded"},
    {"InfoOnExr", "depth.exr", {"info", "{file}"}, 0, "fxhost probe depth.exr"},
    {"InfoOnNameWithoutExtension", "notes", {"info", "{file}"}, 0, "no recorded settings"},
    {"RenderModuleArgumentPng", "depth.png", {"render", "{file}", "-o", "out.png"}, 1, "give it after -i"},
    {"RenderModuleArgumentWithoutExtension", "notes", {"render", "{file}", "-o", "out.png"}, 1,
     "not a loadable module"},
    {"RenderInputPng", "depth.png", {"render", "-i", "{file}", "-o", "out.png"}, 1, "not a PNG file"},
    {"SheetModuleArgumentExr", "depth.exr", {"sheet", "{file}", "-o", "sheet.png"}, 1, "give it after -i"},
    {"ValidatePng", "depth.png", {"validate", "{file}", "--strictness", "1"}, 1, "not a loadable module"},
    {"ValidateWithoutExtension", "notes", {"validate", "{file}", "--strictness", "1"}, 1, "named *.so"},
    // The script ends the window should it ever open (as it did when the library was loaded).
    {"PlayExr", "depth.exr", {"play", "{file}", "--window", "320x200", "--script", "quit.txt"}, 1,
     "not a loadable module"},
};

class FxhostForeignLibrary : public ::testing::TestWithParam<LibraryCase> {};

RunResult RunWithMarker(const WorkFolder& folder, const std::vector<std::string>& arguments) {
  setenv("QVX_MARKER_FILE", (folder / "marker").c_str(), 1);
  RunResult run = RunFxhost(arguments, folder.Path());
  unsetenv("QVX_MARKER_FILE");
  return run;
}

TEST_P(FxhostForeignLibrary, IsNeverLoaded) {
  const LibraryCase& c = GetParam();
  WorkFolder folder;
  std::filesystem::copy_file(QVX_MARKER_LIBRARY_PATH, folder / c.fileName);
  std::ofstream(folder / "quit.txt") << "quit\n";
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(argument == "{file}" ? c.fileName : argument);
  const RunResult run = RunWithMarker(folder, arguments);
  EXPECT_FALSE(std::filesystem::exists(folder / "marker")) << "the library's constructor ran\n" << run.out << run.err;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  EXPECT_NE((run.out + run.err).find(c.mentions), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostForeignLibrary, ::testing::ValuesIn(kLibraryCases),
                         [](const ::testing::TestParamInfo<LibraryCase>& c) { return std::string(c.param.name); });

// The same library named as a module is loaded, and its constructor runs:
// the marker's absence above means something.
TEST(FxhostForeignLibrary, NamedAsAModuleItIsLoaded) {
  WorkFolder folder;
  std::filesystem::copy_file(QVX_MARKER_LIBRARY_PATH, folder / "marker-module.so");
  const RunResult run = RunWithMarker(folder, {"info", "marker-module.so"});
  EXPECT_TRUE(std::filesystem::exists(folder / "marker")) << run.err;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.LastErrorLine().find("exports no plugMain"), std::string::npos) << run.err;
}

// --- What a file says is printed escaped, one entry a line ----------------

const char kForgedModule[] = "x\nTAG:Module=Evil";
const char kTerminalControls[] = "\x1B]0;owned\x07\x1B[2J";

struct TaggedVideoCase {
  const char* container;
  bool metadataTags;  // mp4 and mov keep free-form keys only with use_metadata_tags
};

void PrintTo(const TaggedVideoCase& c, std::ostream* out) { *out << c.container; }

class FxhostInfoTags : public ::testing::TestWithParam<TaggedVideoCase> {};

TEST_P(FxhostInfoTags, ForgedValuesStayOnTheirLineAndAreEscaped) {
  WorkFolder folder;
  const std::string file = std::string("tagged.") + GetParam().container;
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "color=c=gray:s=16x16:d=0.1", "-c:v", "mpeg4",
                                        "-metadata", std::string("Module=") + kForgedModule,
                                        "-metadata", std::string("Comment=") + kTerminalControls};
  if (GetParam().metadataTags) arguments.insert(arguments.end(), {"-movflags", "use_metadata_tags"});
  arguments.push_back(file);
  ASSERT_EQ(RunFfmpeg(arguments, folder.Path()), "");

  const RunResult run = RunFxhost({"info", file}, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FirstControlByte(run.out), "") << run.out;
  int moduleLines = 0;
  for (const std::string& line : Lines(run.out)) {
    EXPECT_NE(line.rfind("TAG:", 0), 0u) << "a forged entry: " << line;
    if (line.rfind("Module: ", 0) == 0 || line.rfind("MODULE: ", 0) == 0) {
      ++moduleLines;
      EXPECT_EQ(line.substr(8), "x\\nTAG:Module=Evil");
    }
  }
  EXPECT_EQ(moduleLines, 1) << run.out;
  EXPECT_NE(run.out.find(": \\e]0;owned\\x07\\e[2J\n"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Containers, FxhostInfoTags,
                         ::testing::Values(TaggedVideoCase{"mp4", true}, TaggedVideoCase{"mkv", false},
                                           TaggedVideoCase{"mov", true}, TaggedVideoCase{"nut", false}),
                         [](const ::testing::TestParamInfo<TaggedVideoCase>& c) {
                           return std::string(c.param.container);
                         });

// A PNG whose text chunks hold newlines and terminal controls, in tEXt, zTXt
// and iTXt chunks alike.
void WritePngWithTexts(const std::string& path, const std::vector<png_text>& texts) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  png_byte rows[2][2] = {{0, 64}, {128, 255}};
  for (auto& row : rows) png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(FxhostInfoTexts, PngTextChunksArePrintedEscaped) {
  WorkFolder folder;
  std::string forged = kForgedModule;
  std::string controls = kTerminalControls;
  std::string multiLine = "first\r\nsecond\tthird\\";
  std::vector<png_text> texts(3);
  texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[0].key = const_cast<char*>("Module");
  texts[0].text = forged.data();
  texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
  texts[1].key = const_cast<char*>("Comment");
  texts[1].text = controls.data();
  texts[2].compression = PNG_ITXT_COMPRESSION_NONE;
  texts[2].key = const_cast<char*>("Input");
  texts[2].text = multiLine.data();
  WritePngWithTexts(folder / "texts.png", texts);

  const RunResult run = RunFxhost({"info", "texts.png"}, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FirstControlByte(run.out), "") << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  const std::vector<std::string> expected = {"File:         texts.png", "Module: x\\nTAG:Module=Evil",
                                             "Comment: \\e]0;owned\\x07\\e[2J",
                                             "Input: first\\r\\nsecond\\tthird\\\\"};
  EXPECT_EQ(lines, expected);
}

// An international text chunk holding a NUL in its value (made by hand:
// libpng writes texts only up to their first NUL): nothing after it is lost.
TEST(FxhostInfoTexts, ANulInsideAValueDoesNotCutIt) {
  WorkFolder folder;
  auto big = [](uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    return std::string(bytes, 4);
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big(static_cast<uint32_t>(data.size())) + body + big(static_cast<uint32_t>(crc));
  };
  // keyword, NUL, uncompressed (0, 0), empty language and translated keyword, the text
  const std::string itxt = std::string("Input\0\0\0\0\0", 10) + std::string("before\0after", 12);
  const std::string row = std::string("\0\x40", 2);  // filter byte 0, one grey sample
  std::string compressed(64, '\0');
  uLongf compressedSize = static_cast<uLongf>(compressed.size());
  const std::string rows = row + row;
  compress(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  compressed.resize(compressedSize);
  {
    std::ofstream file(folder / "nul.png", std::ios::binary);
    file << "\x89PNG\r\n\x1a\n" << chunk("IHDR", big(1) + big(2) + std::string("\x08\x00\x00\x00\x00", 5))
         << chunk("iTXt", itxt) << chunk("IDAT", compressed) << chunk("IEND", "");
  }
  const RunResult run = RunFxhost({"info", "nul.png"}, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Input: before\\x00after\n"), std::string::npos) << run.out;
}

// fxhost's own lines quote names and words it was given: an error about a
// file named with a terminal sequence shows the sequence, escaped.
TEST(FxhostErrorLine, QuotesControlCharactersEscaped) {
  WorkFolder folder;
  const RunResult run = RunFxhost({"render", "-i", "\x1B]0;owned\x07\x1B[2J.png", "-o", "out.png"}, folder.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FirstControlByte(run.err), "") << run.err;
  EXPECT_NE(run.LastErrorLine().find("\\e]0;owned\\x07\\e[2J.png"), std::string::npos) << run.err;
}

// --- File names are files, never ffmpeg protocols --------------------------

struct FileNameCase {
  const char* name;
  const char* video;  // a file name or a path in a folder with a protocol-like name
};

void PrintTo(const FileNameCase& c, std::ostream* out) { *out << c.name; }

class FxhostProtocolNames : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FxhostProtocolNames, AreReadAndWrittenAsPlainFiles) {
  WorkFolder folder;
  const std::string video = GetParam().video;
  std::filesystem::create_directories(std::filesystem::path(folder / video).parent_path());
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "color=c=gray:s=16x16:d=0.1", "-c:v", "ffv1", "-pix_fmt", "gray16le",
                       "-metadata", "Module=Named", "file:" + video},
                      folder.Path()),
            "");
  const RunResult info = RunFxhost({"info", video}, folder.Path());
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find(": Named\n"), std::string::npos) << info.out;  // Matroska writes MODULE

  const std::string output = std::filesystem::path(video).parent_path().empty()
                                 ? "out.mkv"
                                 : (std::filesystem::path(video).parent_path() / "out.mkv").string();
  const RunResult render = RunFxhost({"render", "-i", video, "--frames", "2", "-o", output}, folder.Path());
  EXPECT_EQ(render.exitCode, 0) << render.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / output)) << render.err;
  const RunResult outputInfo = RunFxhost({"info", output}, folder.Path());
  EXPECT_EQ(outputInfo.exitCode, 0) << outputInfo.err;
  EXPECT_NE(outputInfo.out.find("Quorvalentix"), std::string::npos) << outputInfo.out;
}

INSTANTIATE_TEST_SUITE_P(Names, FxhostProtocolNames,
                         ::testing::Values(FileNameCase{"ClockTime", "12:30.mkv"},
                                           FileNameCase{"ConcatFolder", "concat:a|b/depth.mkv"},
                                           FileNameCase{"SubfileFolder", "subfile:x/depth.mkv"}),
                         [](const ::testing::TestParamInfo<FileNameCase>& c) { return std::string(c.param.name); });

// --- A header that declares more than the data holds -----------------------

// Runs fxhost in the folder and returns its peak resident bytes (from the
// kernel, once it has ended); its exit status in *exitCode.
long long PeakResidentBytesOfFxhost(const std::vector<std::string>& arguments, const std::string& folder,
                                    int* exitCode) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(QVX_FXHOST_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// 16384x16384 RGBA at 16 bits declares 2.1 GB of pixels; its 2.2 MB of
// compressed data (incompressible bytes) pass the deflate-ratio check but
// hold only the first few rows (interlaced: rows of the first pass, until a
// filter byte is out of range).
std::string WriteDamagedHugePng(const std::string& path, bool interlaced) {
  auto big = [](uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    return std::string(bytes, 4);
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big(static_cast<uint32_t>(data.size())) + body + big(static_cast<uint32_t>(crc));
  };
  const size_t rowBytes = 1 + 16384 * 8;
  std::string rows(17 * rowBytes, '\0');
  uint32_t state = 12345;
  for (size_t i = 0; i < rows.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    rows[i] = i % rowBytes == 0 ? '\0' : static_cast<char>(state >> 24);  // filter byte 0, then noise
  }
  std::string compressed(compressBound(static_cast<uLong>(rows.size())), '\0');
  uLongf compressedSize = static_cast<uLongf>(compressed.size());
  compress(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  compressed.resize(compressedSize);
  const std::string header =
      big(16384) + big(16384) + std::string(interlaced ? "\x10\x06\x00\x00\x01" : "\x10\x06\x00\x00\x00", 5);
  std::ofstream file(path, std::ios::binary);
  file << "\x89PNG\r\n\x1a\n" << chunk("IHDR", header) << chunk("IDAT", compressed) << chunk("IEND", "");
  return compressed;
}

class FxhostDamagedPng : public ::testing::TestWithParam<bool> {};

TEST_P(FxhostDamagedPng, FailsBeforeTakingMoreThanAFewTimesItsSize) {
  WorkFolder folder;
  WriteDamagedHugePng(folder / "damaged.png", GetParam());
  const auto fileBytes = static_cast<long long>(std::filesystem::file_size(folder / "damaged.png"));
  ASSERT_GT(fileBytes, 2'080'000);  // enough to pass the deflate-ratio check: libpng gets to read it
  int exitCode = -1;
  const long long peak = PeakResidentBytesOfFxhost({"render", "-i", "damaged.png", "-o", "out.png"}, folder.Path(),
                                                   &exitCode);
  EXPECT_EQ(exitCode, 1);
  const RunResult run = RunFxhost({"render", "-i", "damaged.png", "-o", "out.png"}, folder.Path());
  EXPECT_NE(run.LastErrorLine().find("truncated or damaged PNG"), std::string::npos) << run.err;
  // fxhost itself takes some tens of megabytes before any picture (its
  // libraries, the GL driver's code mapped in); the picture may add a few
  // times the file's size, never the 2.1 GB its header declares.
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's shadow memory and quarantine take a few hundred MB of
  // their own (378 MB seen); the header's 2.1 GB still lies far above.
  constexpr long long kFixedCost = 512'000'000;
#else
  constexpr long long kFixedCost = 64'000'000;
#endif
  const long long bound = kFixedCost + 4 * fileBytes;
  EXPECT_LT(peak, bound) << "peak " << peak / 1000000 << " MB for a " << fileBytes / 1000 << " kB file";
  EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FxhostDamagedPng, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& interlaced) {
                           return std::string(interlaced.param ? "Interlaced" : "NotInterlaced");
                         });

// The interlaced path decodes into a whole-picture buffer left unfilled:
// every pixel must still come from the file. The same 16-bit depth, stored
// interlaced and not, renders to the same pixels.
TEST(FxhostInterlacedPng, RendersAsTheSamePictureNotInterlaced) {
  WorkFolder folder;
  const uint32_t width = 37;  // odd sizes: every Adam7 pass has partial blocks
  const uint32_t height = 23;
  std::vector<png_uint_16> values(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<png_uint_16>(1000 + (i * 7919) % 60000);
  for (const bool interlaced : {false, true}) {
    const std::string path = folder / (interlaced ? "adam7.png" : "plain.png");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> bytes(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) {
      bytes[2 * i] = static_cast<png_byte>(values[i] >> 8);
      bytes[2 * i + 1] = static_cast<png_byte>(values[i] & 0xFF);
    }
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = bytes.data() + static_cast<size_t>(y) * width * 2;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
  for (const char* name : {"plain", "adam7"}) {
    const RunResult run = RunFxhost({"render", "-i", std::string(name) + ".png", "--range", "1000:61000", "--param",
                                     "Colormap=Turbo", "-o", std::string(name) + "-out.png"},
                                    folder.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  const Picture plain = ReadPicture(folder / "plain-out.png");
  const Picture adam7 = ReadPicture(folder / "adam7-out.png");
  ASSERT_EQ(plain.width, width);
  ASSERT_EQ(plain.height, height);
  EXPECT_EQ(adam7.samples, plain.samples);
  // Turbo spreads the depths over many colours: equal outputs mean equal inputs here.
  std::vector<uint16_t> distinct(plain.samples.begin(), plain.samples.end());
  std::sort(distinct.begin(), distinct.end());
  EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 50);
}

}  // namespace
}  // namespace qvx::test
