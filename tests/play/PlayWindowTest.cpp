// fxhost play, end to end, in a real window on the test's X server: a script
// works the panel's widgets and keys as a person would, the frames saved with
// S are compared with the CPU reference of the effect for the values the
// panel set, and a screenshot of the window (xdotool finds it, ImageMagick
// takes it) must show the panel and the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

constexpr int kTolerance = 2;  // as for render: 8-bit rounding and the GPU's own

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A parameter's recorded value: "0.75", or an option's "Viridis (1)".
std::string Value(const std::map<std::string, std::string>& records, const std::string& parameter) {
  const auto found = records.find("Parameter " + parameter);
  if (found == records.end()) {
    ADD_FAILURE() << "no record of " << parameter;
    return "0";
  }
  return found->second;
}

// The number a recorded value stands for (an option's number in brackets).
float Number(const std::map<std::string, std::string>& records, const std::string& parameter) {
  const std::string value = Value(records, parameter);
  const size_t bracket = value.find('(');
  return std::stof(bracket == std::string::npos ? value : value.substr(bracket + 1));
}

// The uniforms a saved frame was rendered with, from its own records.
DepthUniforms UniformsFromRecords(const std::map<std::string, std::string>& records) {
  DepthUniforms uniforms;
  uniforms.colormap = static_cast<int32_t>(Number(records, "Colormap"));
  uniforms.blend = Number(records, "Blend");
  uniforms.showEdges = Number(records, "Show Edges");
  uniforms.depthSweep = Number(records, "Depth Sweep");
  uniforms.lumaPulse = Number(records, "Luma Pulse");
  uniforms.colormapCycle = Number(records, "Colormap Cycle");
  uniforms.isolateBand = Number(records, "Isolate Band");
  uniforms.time = EffectTime(std::stoi(records.at("Frame")), Number(records, "Speed"));
  return uniforms;
}

std::string CompareFrame(const std::string& framePath, const Picture& input) {
  const std::map<std::string, std::string> records = ReadPngTexts(framePath);
  if (records.count("Parameter Colormap") == 0 || records.count("Frame") == 0) {
    return framePath + " records no parameters or frame";
  }
  DepthUniforms uniforms = UniformsFromRecords(records);
  const DepthReferenceResult expected =
      RenderDepthReference(GreyTexture(input.samples, input.width, input.height, input.width, input.height), uniforms);
  if (expected.texelBoundaryMargin <= 0.01 || expected.cycleWrapMargin <= 1e-4 || expected.edgeThresholdMargin <= 1e-4) {
    return "the reference sits too near a rounding threshold to compare";
  }
  const Picture output = ReadPicture(framePath);
  if (output.width != input.width || output.height != input.height) return "the frame is not the input's size";
  return CompareWithReference(output, expected, kTolerance);
}

// Whether any pixel is coloured rather than grey (the panel alone is grey).
bool HasColour(const Picture& picture) {
  if (picture.channels < 3) return false;
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const int red = picture.At(x, y, 0), green = picture.At(x, y, 1), blue = picture.At(x, y, 2);
      if (std::abs(red - green) > 40 || std::abs(green - blue) > 40) return true;
    }
  }
  return false;
}

// Runs fxhost play in the background; while the script awaits "done", takes
// a screenshot of its window once the script has touched "ready".
struct WindowRun {
  RunResult result;
  bool screenshotTaken = false;
};

WindowRun RunWithScreenshot(std::vector<std::string> arguments, const WorkFolder& folder,
                            const std::string& screenshot) {
  // A title of its own: other tests' windows may be open on the same server.
  const std::string title = "fxhost play test " + std::filesystem::path(folder.Path()).filename().string();
  arguments.insert(arguments.end(), {"--title", title});
  WindowRun run;
  std::thread player([&] { run.result = RunFxhost(arguments, folder.Path()); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (!std::filesystem::exists(folder / "ready") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (std::filesystem::exists(folder / "ready")) {
    // A bounded import (given no valid window, it would wait for a click),
    // always written as RGB. On a loaded machine the X server may list the
    // window late, or a capture may fall between a resize and the next
    // presented frame (a grey window): a few tries, a fifth of a second apart,
    // until the capture shows the picture's colours.
    const std::string command = "cd " + ShellQuote(folder.Path()) + " && id=$(xdotool search --name '^" + title +
                                "$' 2>/dev/null | head -n 1) && test -n \"$id\" && timeout 60 import -silent "
                                "-window \"$id\" PNG24:" + ShellQuote(screenshot) + " >import.log 2>&1";
    for (int attempt = 0; attempt < 50 && !run.screenshotTaken; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      run.screenshotTaken = std::system(command.c_str()) == 0 && std::filesystem::exists(screenshot) &&
                            HasColour(ReadPicture(screenshot));
    }
  }
  WriteText(folder / "done", "");
  player.join();
  return run;
}

TEST(FxhostPlay, PanelAndKeysDriveTheModuleAndSavedFramesMatchTheReference) {
  if (!HaveDisplay()) GTEST_SKIP() << "play needs an X server (run under xvfb-run)";
  WorkFolder folder;
  // The module's input, as render prepares it from the same options (render's own tests check that path).
  const std::vector<std::string> input = {"-i", DepthFixturePath(), "--range", "1000:4000"};
  std::vector<std::string> saveInput = {"render", QVX_MODULE_PATH, "--null", "--save-input", "input.png", "-q"};
  saveInput.insert(saveInput.end(), input.begin(), input.end());
  ASSERT_EQ(RunFxhost(saveInput, folder.Path()).exitCode, 0);
  const Picture picture = ReadPicture(folder / "input.png");
  ASSERT_EQ(picture.bitDepth, 16u);

  WriteText(folder / "script.txt",
            "wait 3\n"
            "click Colormap\n"                  // opens the list of colour maps
            "wait 2\n"
            "click Colormap/Viridis\n"          // and picks one
            "click \"Show Edges\"\n"
            "click \"Isolate Band\" 0.8\n"
            "click Blend 0.75\n"
            "wait 4\n"
            "key s\n"                           // frame 1: the values the panel set
            "key space\n"                       // pause
            "wait 8\n"
            "key s\n"                           // frame 2
            "wait 8\n"
            "key s\n"                           // frame 3: the same frame, the clock stood still
            "key r\n"                           // defaults, drawn once though paused
            "wait 3\n"
            "key s\n"                           // frame 4
            "resize 600 600\n"                  // the panel narrows, the picture keeps its aspect
            "wait 5\n"
            "touch ready\n"
            "await done 120\n");
  std::vector<std::string> arguments = {"play", QVX_MODULE_PATH, "--nearest", "--window", "960x540",
                                        "--script", "script.txt", "-o", "saved_%d.png"};
  arguments.insert(arguments.end(), input.begin(), input.end());
  const WindowRun run = RunWithScreenshot(arguments, folder, folder / "window.png");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  ASSERT_TRUE(std::filesystem::exists(folder / "saved_4.png")) << run.result.out << run.result.err;

  // Frame 1: what the panel set reached the module, and the module drew it.
  const std::map<std::string, std::string> first = ReadPngTexts(folder / "saved_1.png");
  EXPECT_EQ(Value(first, "Colormap"), "Viridis (1)");
  EXPECT_EQ(Value(first, "Show Edges"), "1");
  EXPECT_NEAR(Number(first, "Isolate Band"), 0.8f, 0.05f) << "the slider was clicked at 80% of its width";
  EXPECT_NEAR(Number(first, "Blend"), 0.75f, 0.05f);
  EXPECT_EQ(Value(first, "Depth Sweep"), "0");
  EXPECT_GT(std::stoi(first.at("Frame")), 5);
  EXPECT_NE(first.at("Input").find("depth16.png"), std::string::npos);
  EXPECT_EQ(CompareFrame(folder / "saved_1.png", picture), "");

  // Frames 2 and 3: paused, nothing moved.
  const std::map<std::string, std::string> second = ReadPngTexts(folder / "saved_2.png");
  const std::map<std::string, std::string> third = ReadPngTexts(folder / "saved_3.png");
  EXPECT_EQ(second.at("Frame"), third.at("Frame"));
  EXPECT_EQ(ReadPicture(folder / "saved_2.png").samples, ReadPicture(folder / "saved_3.png").samples);
  EXPECT_EQ(CompareFrame(folder / "saved_3.png", picture), "");

  // Frame 4: every parameter at the module's default, drawn once more while paused.
  const std::map<std::string, std::string> fourth = ReadPngTexts(folder / "saved_4.png");
  const std::map<std::string, std::string> defaults = {
      {"Colormap", "Grayscale (5)"}, {"Blend", "1"},          {"Show Edges", "0"},     {"Depth Sweep", "0"},
      {"Luma Pulse", "0"},           {"Colormap Cycle", "0"}, {"Isolate Band", "0"}, {"Speed", "0.5"}};
  for (const auto& [parameter, value] : defaults) EXPECT_EQ(Value(fourth, parameter), value) << parameter;
  EXPECT_EQ(std::stoi(fourth.at("Frame")), std::stoi(third.at("Frame")) + 1);
  EXPECT_EQ(CompareFrame(folder / "saved_4.png", picture), "");

  // The screenshot: the resized window, with the panel's text at the left
  // and the picture (the last frame, scaled) at the right.
  ASSERT_TRUE(run.screenshotTaken) << "xdotool or ImageMagick's import failed, or never showed the picture";
  const Picture shot = ReadPicture(folder / "window.png");
  ASSERT_EQ(shot.width, 600u);
  ASSERT_EQ(shot.height, 600u);
  const uint32_t channels = shot.channels;
  ASSERT_GE(channels, 3u);
  int brightPanelPixels = 0;
  for (uint32_t y = 0; y < shot.height; ++y) {
    for (uint32_t x = 0; x < 340; ++x) brightPanelPixels += shot.At(x, y, 0) > 200 && shot.At(x, y, 1) > 200;
  }
  EXPECT_GT(brightPanelPixels, 2000) << "no panel text in the screenshot";
  // The panel takes 60% of a narrow window (360 of 600), so the 96x48
  // picture fits the remaining 240x600 as 240x120 at (360, 240). Each quarter
  // of it must show the saved frame's quarter: the picture is upright,
  // unmirrored, its aspect kept.
  const Picture last = ReadPicture(folder / "saved_4.png");
  ASSERT_EQ(last.width, 96u);
  constexpr uint32_t kLeft = 360, kTop = 240, kQuarterWidth = 120, kQuarterHeight = 60, kInset = 3;
  for (uint32_t quarter = 0; quarter < 4; ++quarter) {
    const uint32_t column = quarter % 2;
    const uint32_t row = quarter / 2;
    for (uint32_t channel = 0; channel < 3; ++channel) {
      double shown = 0.0;
      double saved = 0.0;
      const uint32_t left = kLeft + column * kQuarterWidth + kInset;
      const uint32_t top = kTop + row * kQuarterHeight + kInset;
      const uint32_t width = kQuarterWidth - 2 * kInset;
      const uint32_t height = kQuarterHeight - 2 * kInset;
      for (uint32_t y = top; y < top + height; ++y) {
        for (uint32_t x = left; x < left + width; ++x) shown += shot.At(x, y, channel);
      }
      for (uint32_t y = row * 24; y < row * 24 + 24; ++y) {
        for (uint32_t x = column * 48; x < column * 48 + 48; ++x) saved += last.At(x, y, channel);
      }
      EXPECT_NEAR(shown / (width * height), saved / (24.0 * 48.0), 6.0)
          << "the window does not show the saved frame in quarter " << quarter << ", channel " << channel;
    }
  }
  // Nothing of the picture spills above or below its place: the border is the window's background.
  EXPECT_LT(shot.At(480, kTop - 10, 0), 40);
  EXPECT_LT(shot.At(480, kTop + 2 * kQuarterHeight + 10, 0), 40);
}

struct FailingModuleCase {
  const char* name;
  const char* module;
  const char* reported;  // on standard error, as in the panel
};

const FailingModuleCase kFailingModules[] = {
    {"RefusedInstance", QVX_REFUSING_MODULE_PATH, "fxhost: play: the module refused to create an instance"},
    {"NoPlugMain", QVX_NO_PLUGMAIN_MODULE_PATH, "fxhost: play: "},
};

void PrintTo(const FailingModuleCase& c, std::ostream* out) { *out << c.name; }

class FxhostPlayFailingModule : public ::testing::TestWithParam<FailingModuleCase> {};

// The window stays up with the failure in its panel; trying again, pressing
// S and quitting all work, and fxhost ends normally.
TEST_P(FxhostPlayFailingModule, IsReportedInTheWindowNotFatal) {
  if (!HaveDisplay()) GTEST_SKIP() << "play needs an X server (run under xvfb-run)";
  const FailingModuleCase& c = GetParam();
  WorkFolder folder;
  const bool retry = std::string(c.name) == "RefusedInstance";
  WriteText(folder / "script.txt", std::string("wait 3\n") + (retry ? "click \"Try again\"\nwait 2\n" : "") +
                                       "key s\nwait 2\nkey escape\nwait 100\n");
  const RunResult run = RunFxhost({"play", c.module, "--size", "64x36", "--window", "640x360", "--script", "script.txt"},
                                  folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find(c.reported), std::string::npos) << run.err;
  if (retry) {
    EXPECT_NE(run.err.find(c.reported, run.err.find(c.reported) + 1), std::string::npos)
        << "Try again made no second instance: " << run.err;
    EXPECT_NE(run.err.find("module log: "), std::string::npos) << "the module's log text is not shown";
  }
  EXPECT_EQ(run.out.find("saved"), std::string::npos) << "a frame was saved without a module frame";
  for (const std::string& file : folder.Files()) EXPECT_EQ(file.find(".png"), std::string::npos) << file;
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostPlayFailingModule, ::testing::ValuesIn(kFailingModules),
                         [](const ::testing::TestParamInfo<FailingModuleCase>& caseInfo) { return caseInfo.param.name; });

struct UsageErrorCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;
};

const UsageErrorCase kUsageErrors[] = {
    {"UnknownParameter", {"--param", "Brightness=1"}, "unknown parameter 'Brightness'"},
    {"UnnumberedOutput", {"-o", "frame.png"}, "must hold exactly one number"},
    {"BadWindowSize", {"--window", "wide"}, "--window must be WIDTHxHEIGHT"},
    {"HeadlessContextChoice", {"--glx"}, "--glx"},
    {"MissingScript", {"--script", "nowhere.txt"}, "cannot read the script 'nowhere.txt'"},
};

void PrintTo(const UsageErrorCase& c, std::ostream* out) { *out << c.name; }

class FxhostPlayUsage : public ::testing::TestWithParam<UsageErrorCase> {};

// Mistakes in the command line end fxhost with one error line before any window opens.
TEST_P(FxhostPlayUsage, FailsWithOneLine) {
  const UsageErrorCase& c = GetParam();
  WorkFolder folder;
  std::vector<std::string> arguments = {"play", QVX_MODULE_PATH};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const RunResult run = RunFxhost(arguments, folder.Path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.LastErrorLine().rfind("fxhost: error: ", 0), 0u) << run.err;
  EXPECT_NE(run.LastErrorLine().find(c.message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostPlayUsage, ::testing::ValuesIn(kUsageErrors),
                         [](const ::testing::TestParamInfo<UsageErrorCase>& caseInfo) { return caseInfo.param.name; });

TEST(FxhostPlay, AScriptClickOnNoWidgetFails) {
  if (!HaveDisplay()) GTEST_SKIP() << "play needs an X server (run under xvfb-run)";
  WorkFolder folder;
  WriteText(folder / "script.txt", "wait 2\nclick Brightness\n");
  const RunResult run =
      RunFxhost({"play", QVX_MODULE_PATH, "--size", "64x36", "--window", "640x360", "--script", "script.txt"},
                folder.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.LastErrorLine().find("script line 2: no widget 'Brightness' appeared"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qvx::test
