/*
 * Runs fxhost play: it checks the options, loads the module into a PlayHost, opens the window and
 * sizes the input texture and render target from the first picture, then loops once per displayed
 * frame. Each pass steps the script, draws the panel, and gathers the panel's buttons together
 * with the keys into one Requests value. It then applies those requests, renders when the clock
 * runs or a value changed, saves if asked, and shows the target beside the panel. Last it advances
 * the host clock and the frame-rate average. The host's Changes() count and FramesRendered()
 * decide whether a paused window redraws and which input picture is uploaded.
 */
#include "tools/fxhost/play/PlayCommand.h"

#include "tools/fxhost/gl/GLFunctions.h"  // GLEW before GLFW's own GL header

#include <CLI/CLI.hpp>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"
#include "tools/fxhost/gl/InputTexture.h"
#include "tools/fxhost/gl/RenderTarget.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/module/ModuleLocator.h"
#include "tools/fxhost/play/FrameFile.h"
#include "tools/fxhost/session/RenderRecord.h"
#include "tools/fxhost/session/TextureSide.h"
#include "tools/fxhost/play/ParameterPanel.h"
#include "tools/fxhost/base/PictureFit.h"
#include "tools/fxhost/play/PlayHost.h"
#include "tools/fxhost/play/PlayScript.h"
#include "tools/fxhost/play/PlayWindow.h"
#include "tools/fxhost/play/ScriptRunner.h"
#include "tools/fxhost/play/TargetView.h"
#include "tools/fxhost/input/InputSource.h"

namespace fxhost {
namespace {

// The panel's width in screen units, and the share of a narrow window it may take at most.
constexpr float kPanelWidth = 460.0f;
// For example, a window 600 units wide gets a panel of min(460, 0.6 × 600) = 360 units, leaving
// room for the picture.
constexpr float kPanelShare = 0.6f;
// Frames per second are averaged over this long.
constexpr double kRateInterval = 0.5;

// What the keys (and the panel's buttons) asked for, done once per frame.
struct Requests {
  // Set by the key callback during the window's event handling and by the panel's buttons, then
  // cleared at the end of every frame, so each press acts once.
  bool togglePause = false;
  bool reset = false;
  bool save = false;
  bool fullscreen = false;
  bool panel = false;
  bool quit = false;
};

// The script's way into the window: the panel's widgets, the window's input.
class WindowDriver : public ScriptDriver {
 public:
  // Holds references only: the window and panel must outlive the driver. FindWidget answers from
  // the panel's last Draw, so a script click lands where the widget was last drawn.
  WindowDriver(PlayWindow& playWindow, const ParameterPanel& playPanel) : window(playWindow), panel(playPanel) {}
  bool FindWidget(const std::string& label, WidgetRect* rect) override { return panel.FindWidget(label, rect); }
  void SetMouse(float x, float y, bool down) override { window.InjectMouse(x, y, down); }
  void Key(int key, bool press) override { window.InjectKey(key, press); }
  void Character(unsigned int character) override { window.InjectCharacter(character); }
  void Resize(int width, int height) override { window.Resize(width, height); }
  void Quit() override { window.Close(); }

 private:
  PlayWindow& window;
  const ParameterPanel& panel;
};

// Only presses count, not repeats or releases. While ImGui wants text input the keys go to the
// field, so typing "s" into a text parameter does not save a frame; the context check keeps this
// callback from touching ImGui's IO before a context exists.
void OnKey(Requests& requests, int key, int action) {
  if (action != GLFW_PRESS) return;
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) return;  // typing into a field
  switch (key) {
    case GLFW_KEY_SPACE: requests.togglePause = true; break;
    case GLFW_KEY_R: requests.reset = true; break;
    case GLFW_KEY_S: requests.save = true; break;
    case GLFW_KEY_F: requests.fullscreen = true; break;
    case GLFW_KEY_TAB: requests.panel = true; break;
    case GLFW_KEY_ESCAPE: requests.quit = true; break;
    default: break;
  }
}

// For example "Blur 1.2 from /path/to/module" for a module named Blur at plugin version 1.2.
std::string ModuleLine(const PlayHost& host) {
  const ModuleDescription& description = host.Description();
  return description.name + " " + std::to_string(description.pluginMajorVersion) + "." +
         std::to_string(description.pluginMinorVersion) + " from " + host.ModulePath();
}

// Saves the frame in the target with what made it. Answers the line to show.
// The record is the one a render writes (session/RenderRecord.h), so
// `fxhost info` reads it back.
std::string SaveCurrentFrame(const PlayOptions& options, const PlayHost& host, const InputSource& input,
                             const RenderTarget& target, double hostTime) {
  try {
    // Takes the first number in the -o pattern that names no existing file.
    const std::string path = NextFreeName(options.output);
    const Metadata record = DescribeRender(host.Description(), host.Instance(), input);
    SaveFrame(path, target.Width(), target.Height(), ReadTarget(target),
              FrameMetadata(record, host.FramesRendered() - 1, hostTime));
    Inform(options.shared, "saved " + path);
    return "saved " + path;
  } catch (const Error& error) {
    std::fprintf(stderr, "fxhost: play: cannot save the frame: %s\n", error.what());
    return std::string("cannot save the frame: ") + error.what();
  }
}

// Destroys the module's instance while the window's GL context still exists.
struct InstanceGuard {
  // The guard is declared after the window, so it is destroyed before the window and its context.
  // PlayHost's own destructor runs later, after the window is gone, and by then the instance is
  // already released.
  PlayHost& host;
  ~InstanceGuard() { host.DestroyInstance(); }
};

}  // namespace

void RegisterPlayOptions(CLI::App& command, PlayOptions& options) {
  RegisterSharedOptions(command, options.shared);
  // The window makes the GL context: the headless choices do not apply.
  command.remove_option(command.get_option("--gl"));
  command.remove_option(command.get_option("--glx"));
  command.add_option("-s,--size", options.size,
                     "Picture size WIDTHxHEIGHT: scales the built-in scene (default 1280x720) or resamples the input");
  command.add_option("--window", options.window, "The window's size WIDTHxHEIGHT (default 1280x720)");
  command.add_option("--title", options.title, "The window's title (default: fxhost play: and the module's name)");
  command.add_flag("--fullscreen", options.fullscreen, "Start full screen (F toggles)");
  command.add_option("-o,--output", options.output,
                     "Where S saves frames: a numbered name, the first free number taken (default "
                     "fxhost-play-%04d.png); the PNG records module, input, parameter values and frame");
  command.add_option("--script", options.script,
                     "Play input events from FILE (wait, click, key, type, resize, touch, await, quit; one a line) "
                     "and quit at its end: for tests and demonstrations");
}

void RunPlay(const PlayOptions& options) {
  // Everything that needs neither module nor window is checked first.
  uint32_t width = 0;
  uint32_t height = 0;
  // Without --size the width and height stay 0.
  if (!options.size.empty()) ParseSize(options.size, "--size", &width, &height);
  uint32_t windowWidth = 0;
  uint32_t windowHeight = 0;
  ParseSize(options.window, "--window", &windowWidth, &windowHeight);
  // Checked before the module loads or a window opens, so a bad -o fails at once.
  if (!IsNumberPattern(options.output)) {
    throw Error("-o " + options.output + " must hold exactly one number like %04d (frames are numbered)");
  }
  std::unique_ptr<ScriptRunner> script;
  // The script is parsed up front, so a syntax error stops the command before any window appears.
  if (!options.script.empty()) script = std::make_unique<ScriptRunner>(LoadPlayScript(options.script));
  InputSource input(MakeInputOptions(options.shared, width, height));

  HostLog::SetEcho(!options.shared.quiet);
  // A module that fails to load does not throw here: the failure becomes the host's problem, and
  // the window still opens to show it. A malformed setting does throw.
  PlayHost host(ResolveModulePath(options.shared.module), options.shared.parameters, options.shared.quiet);
  Requests requests;
  const std::string title = !options.title.empty() ? options.title
                            : "fxhost play: " + (host.Loaded() ? host.Description().name : host.ModulePath());
  PlayWindow window(title, static_cast<int>(windowWidth), static_cast<int>(windowHeight),
                    [&requests](int key, int action) { OnKey(requests, key, action); });
  // Picture 0 fixes the texture's size, and the render target follows the texture's hardware size.
  const Image& first = input.Picture(0);
  CheckTextureSide(first.width, first.height, MaximumTextureSide(),
                   "the picture " + std::to_string(first.width) + "x" + std::to_string(first.height));
  InputTexture texture(first, false, options.shared.nearest);
  RenderTarget target(texture.HardwareWidth(), texture.HardwareHeight());
  const std::string renderer = DescribeRenderer();
  Inform(options.shared, "module: " + (host.Loaded() ? ModuleLine(host) : host.ModulePath() + " (not loaded)"));
  Inform(options.shared, "input: " + input.Describe());
  Inform(options.shared, "OpenGL: " + renderer + " through GLFW");

  // Placed before the first CreateInstance so that any instance made from here on is released
  // while the context exists.
  InstanceGuard guard{host};
  // A failure here becomes the problem shown in the panel; the loop then draws nothing until Try
  // again.
  host.CreateInstance(target.Width(), target.Height());
  if (options.fullscreen) window.ToggleFullscreen();

  ParameterPanel panel;
  WindowDriver driver(window, panel);
  PanelFacts facts;
  facts.renderer = renderer;
  facts.input = input.Describe();
  bool panelShown = true;
  bool haveFrame = false;
  // Taken after CreateInstance has applied the command-line settings, so those settings alone do
  // not count as an unseen change.
  uint64_t changesDrawn = host.Changes();
  // No picture index equals this, so the first frame that draws always uploads.
  uint64_t uploadedPicture = UINT64_MAX;
  double clock = 0.0;  // host time, seconds, standing still while paused
  double renderedAt = 0.0;  // the host time of the frame shown
  double last = glfwGetTime();
  double rateStart = last;
  int rateFrames = 0;

  while (!window.ShouldClose()) {
    window.BeginFrame();
    // The script runs before NewFrame, so the mouse, keys and characters it injects reach ImGui in
    // this same frame.
    if (script) script->Step(driver);
    ImGui::NewFrame();
    const float unitsWide = ImGui::GetIO().DisplaySize.x;
    const float panelWidth = panelShown ? std::min(kPanelWidth, kPanelShare * unitsWide) : 0.0f;
    if (panelShown) {
      const PanelRequests pressed = panel.Draw(host, facts, panelWidth);
      requests.togglePause |= pressed.togglePause;
      requests.reset |= pressed.reset;
      requests.save |= pressed.save;
      // A fresh instance is made at the target's size. Clearing haveFrame makes even a paused
      // window render it once.
      if (pressed.tryAgain) {
        host.CreateInstance(target.Width(), target.Height());
        haveFrame = false;
      }
    }

    if (requests.quit) window.Close();
    if (requests.fullscreen) window.ToggleFullscreen();
    if (requests.panel) panelShown = !panelShown;
    if (requests.togglePause) facts.paused = !facts.paused;
    // ResetToDefaults sets every parameter, which moves Changes(), so a paused window redraws with
    // the defaults.
    if (requests.reset) host.ResetToDefaults();

    // A paused window draws again only when a value changed (a module that
    // steps its clock per frame steps once for that frame).
    const bool draw = host.HasInstance() && (!facts.paused || !haveFrame || host.Changes() != changesDrawn);
    if (draw) {
      const uint64_t frame = host.FramesRendered();
      // A stream (no known length) is not looped: its last picture stays once it ends.
      const uint64_t count = input.PictureCount();
      // For example a still input always uses picture 0. A ten-picture sequence at frame 23 uses
      // picture 3. A stream, with count 0, uses the frame number itself, and once HasPicture fails
      // the last uploaded picture stays.
      const uint64_t picture = input.IsStill() ? 0 : count != 0 ? frame % count : frame;
      if (picture != uploadedPicture && input.HasPicture(frame)) {
        texture.Upload(input.Picture(frame));
        uploadedPicture = picture;
      }
      // A failed render destroys the instance, so haveFrame goes false and the draw condition
      // stays false until Try again.
      haveFrame = host.Render(clock, texture.Descriptor(), target.Framebuffer());
      renderedAt = clock;
      changesDrawn = host.Changes();
    }
    // Saving comes after rendering, so the saved file holds the frame drawn in this pass, stamped
    // with its host time.
    if (requests.save) {
      facts.lastSaved = haveFrame ? SaveCurrentFrame(options, host, input, target, renderedAt)
                                  : "nothing to save: the module has no frame";
    }
    requests = Requests{};

    const float pixelsPerUnit = window.PixelsPerUnit();
    // The panel is measured in screen units but the framebuffer in pixels: 460 units at 2 pixels a
    // unit leave the picture everything right of pixel 920.
    const int panelPixels = static_cast<int>(panelWidth * pixelsPerUnit);
    const PixelRect area{panelPixels, 0, window.FramebufferWidth() - panelPixels, window.FramebufferHeight()};
    // With no frame the area is passed no target.
    ShowTarget(haveFrame ? &target : nullptr, area);
    window.EndFrame();

    const double now = glfwGetTime();
    // The time taken by this pass is added only while running, so pausing freezes the module's
    // clock.
    if (!facts.paused) clock += now - last;
    last = now;
    ++rateFrames;
    if (now - rateStart >= kRateInterval) {
      // For example 30 frames over 0.5 seconds shows 60 frames per second.
      facts.framesPerSecond = rateFrames / (now - rateStart);
      rateStart = now;
      rateFrames = 0;
    }
  }
}

}  // namespace fxhost
