/*
 * Implements `fxhost sheet`: renders the module once per variation of its parameters and writes
 * all the results as tiles of one PNG contact sheet. RunSheet checks the options and sizes first,
 * opens a HostSession, plans the tiles from the module's description, and uploads the input's
 * first picture once into a texture every tile samples. For each plan it renders on a fresh
 * PluginInstance into one shared RenderTarget, reads the last frame back and lays it out with
 * FrameLayout; ContactSheet then composes the tiles under a title. The host-drawn input tile comes
 * first, then one tile per plan in plan order.
 */
#include "tools/fxhost/sheet/SheetCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "interface/FunctionCodes.h"
#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/OutputGuard.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/gl/GLFunctions.h"
#include "tools/fxhost/session/HostSession.h"
#include "tools/fxhost/gl/InputTexture.h"
#include "tools/fxhost/gl/RenderTarget.h"
#include "tools/fxhost/input/InputSource.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/module/ModuleLocator.h"
#include "tools/fxhost/module/PluginInstance.h"
#include "tools/fxhost/session/FrameLayout.h"
#include "tools/fxhost/session/Legend.h"
#include "tools/fxhost/session/TextureSide.h"
#include "tools/fxhost/sheet/ContactSheet.h"

namespace fxhost {
namespace {

// The upper bounds for --frame, --columns and the tile count; RunSheet's error messages spell
// these numbers out, so they must change together.
constexpr uint64_t kLatestFrame = 100000;
constexpr uint32_t kMostTiles = 256;

// One tile: the settings it applies on top of the user's, and its label.
struct TilePlan {
  std::string label;
  std::vector<ParameterSetting> settings;
};

// Every element of every option parameter, then every boolean or standard
// parameter that is off (0) by default, switched to its maximum.
std::vector<TilePlan> PlanTiles(const ModuleDescription& description) {
  // Two passes, so every option tile comes before every switched-on tile, each in the module's
  // parameter order.
  std::vector<TilePlan> plans;
  for (const ParameterDescription& parameter : description.parameters) {
    if (!parameter.IsOption()) continue;
    for (const OptionElement& element : parameter.elements) {
      // The tile's label reads "Name: Element"; the setting's own text is written as a --param
      // would be, "Name=Element".
      plans.push_back({parameter.name + ": " + element.name,
                       {MakeNumericSetting(parameter, element.value, parameter.name + "=" + element.name)}});
    }
  }
  for (const ParameterDescription& parameter : description.parameters) {
    const bool numeric = parameter.type == qvx::kTypeBoolean || parameter.type == qvx::kTypeStandard;
    // Only boolean and standard parameters whose default is exactly 0 and whose maximum is above 0
    // get a tile; the negated test also skips a NaN maximum. A boolean with default 0 and maximum
    // 1 becomes the tile "Show Edges on" with value 1.
    if (!numeric || parameter.defaultValue != 0.0f || !(parameter.maximum > 0.0f)) continue;
    char value[32];
    // %g gives the shortest text: a maximum of 1 prints "1", 0.5 prints "0.5"; the same text feeds
    // the label and the setting.
    std::snprintf(value, sizeof value, "%g", static_cast<double>(parameter.maximum));
    plans.push_back({parameter.name + " " + (parameter.type == qvx::kTypeBoolean ? std::string("on") : value),
                     {MakeNumericSetting(parameter, parameter.maximum, parameter.name + "=" + value)}});
  }
  return plans;
}

// The input itself, as grey (or its colours), drawn by the host: the first tile.
std::vector<uint8_t> InputTile(const Image& picture) {
  std::vector<uint8_t> rgba(static_cast<size_t>(picture.width) * picture.height * 4);
  // 16-bit samples keep their high byte, so 65535 >> 8 gives 255 and 4096 >> 8 gives 16.
  const uint32_t shift = picture.bitDepth == 16 ? 8 : 0;
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      uint8_t* pixel = &rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
      // With one or two channels, channel 0 goes to red, green and blue alike, giving grey; with
      // three or more the first three are copied; alpha is set opaque.
      const bool colour = picture.channels >= 3;
      for (uint32_t c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(picture.At(x, y, colour ? c : 0) >> shift);
      pixel[3] = 255;
    }
  }
  return rgba;
}

// Renders frameCount frames on a fresh instance (so every tile's clock starts
// at zero) and reads the last one back.
std::vector<uint8_t> RenderTile(const HostSession& session, InputTexture& texture, RenderTarget& target,
                                const std::vector<ParameterSetting>& baseSettings, const TilePlan& plan,
                                uint64_t frameCount) {
  const Viewport viewport{0, 0, target.Width(), target.Height()};
  // A fresh instance per tile, so its clock starts at zero and nothing the previous tile's
  // instance held carries over.
  PluginInstance instance(session.Module(), viewport);
  instance.SetHostInfo("fxhost", QVX_VERSION);
  // The user's --param settings first, then the plan's, so the plan's value for a parameter is the
  // one set last.
  for (const ParameterSetting& setting : baseSettings) instance.SetParameter(setting);
  for (const ParameterSetting& setting : plan.settings) instance.SetParameter(setting);
  for (uint64_t frame = 0; frame < frameCount; ++frame) {
    ThrowIfInterrupted();
    // Frames advance at 60 per second: frame 0 is at 0 s and the last of the default 90 frames at
    // 89 / 60, about 1.48 s.
    instance.SetHostTime(static_cast<double>(frame) / 60.0);
    // Every frame draws into the same framebuffer; only the last one is read back.
    instance.Render(texture.Descriptor(), target.Framebuffer());
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(target.Width()) * target.Height() * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Alignment 4 matches RGBA8 rows exactly, so the rows arrive packed with no padding;
  // glReadPixels returns them starting at the bottom row.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()), GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  // Unbinding leaves later GL reads off this target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  CheckGLError("reading a tile back");
  return rgba;
}

bool IsPngName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Compared lower-cased, so "SHEET.PNG" passes too.
  return extension == ".png";
}

}  // namespace

void RegisterSheetOptions(CLI::App& command, SheetOptions& options) {
  RegisterSharedOptions(command, options.shared);
  RegisterLayoutOptions(command, options.shared);
  command.add_option("-o,--output", options.output, "The sheet's PNG file (an existing one needs -y)")->required();
  command.add_option("--tile", options.tile, "Size of each tile, WIDTHxHEIGHT (default 320x180)");
  command.add_option("--columns", options.columns, "Tiles per row (default 4)");
  command.add_option("--frame", options.frame,
                     "Show every tile as it is after this many rendered frames (default 90: 1.5 s at 60 fps), "
                     "so the animations have moved");
}

void RunSheet(const SheetOptions& options) {
  // Lives through the whole run; ThrowIfInterrupted in RenderTile turns an interrupt into an
  // exception between frames.
  InterruptWatch interrupts;
  uint32_t tileWidth = 0;
  uint32_t tileHeight = 0;
  // The tile size, columns, frame count, output name and hole colour are all checked before the
  // module is loaded or any GL work starts.
  ParseSize(options.tile, "--tile", &tileWidth, &tileHeight);
  if (options.columns == 0 || options.columns > kMostTiles) throw Error("--columns must lie between 1 and 256");
  if (options.frame == 0 || options.frame > kLatestFrame) throw Error("--frame must lie between 1 and 100000");
  if (options.output.empty()) throw Error("the sheet needs an output file: -o sheet.png");
  const HoleStyle holeStyle =
      options.shared.holeColour.empty() ? HoleStyle{} : ParseHoleStyle(options.shared.holeColour);
  if (!IsPngName(options.output)) {
    throw Error("the sheet is one PNG picture: name it NAME.png, not '" + options.output + "'");
  }
  PrepareOutputFolder(options.output);
  const std::string modulePath = ModulePath(options.shared, "sheet");

  HostLog::SetEcho(!options.shared.quiet);
  // The session makes the GL context and loads the module; every texture, target and instance
  // below needs it alive.
  HostSession session(modulePath, ContextKind(options.shared));
  const ModuleDescription& description = session.Description();
  const std::vector<ParameterSetting> baseSettings = ParseParameterSettings(options.shared, description);
  const std::vector<TilePlan> plans = PlanTiles(description);
  // One tile more than the plans for the input itself.
  if (plans.size() + 1 > kMostTiles) throw Error("the module has too many variations for one sheet");
  // The same bounds as a render's: a sheet no larger than fxhost's largest
  // picture, tiles the GL can draw. Checked before anything is allocated.
  const ContactSheet sheet(tileWidth, tileHeight, options.columns, static_cast<uint32_t>(plans.size() + 1));
  // A first bound from the bare tile size, before the input is read: 320x180 tiles in 4 columns
  // come to 1320 pixels wide.
  if (sheet.Width() > kLargestSide || sheet.Height() > kLargestSide) {
    throw Error("the sheet would be " + std::to_string(sheet.Width()) + "x" + std::to_string(sheet.Height()) +
                ", beyond " + std::to_string(kLargestSide) + " pixels a side; choose a smaller --tile or other --columns");
  }
  // Checked once the session's context is current, since MaximumSide is asked of it.
  CheckTextureSide(tileWidth, tileHeight, session.MaximumSide(), "--tile " + options.tile);
  InputSource input(MakeInputOptions(options.shared, tileWidth, tileHeight));
  // The input's files and the module file are guarded, so -o may not name any of them even with
  // -y.
  GuardedInputs inputs;
  inputs.Add(input.Files());
  inputs.Add(modulePath);
  CheckOutputFile(options.output, inputs, options.shared.overwrite, "-o");

  Inform(options.shared, "module: " + description.name + " from " + session.Module().Path());
  Inform(options.shared, "input: " + input.Describe());
  Inform(options.shared, "OpenGL: " + session.DescribeGL());

  // Every tile is laid out like a render's frame: the picture with its shape
  // kept inside the tile, holes coloured, the legend under it.
  const Image& picture = input.Picture(0);
  std::unique_ptr<Legend> legend;
  // With --legend the bar's source is composed into the input picture, so the module renders the
  // bar in the same frame as the picture.
  if (options.shared.legend) legend = std::make_unique<Legend>(picture.width, picture.height, input.Mapping());
  const Image& composed = legend ? legend->ComposeInput(picture) : picture;
  // Uploaded once; every tile's render samples this same texture.
  InputTexture texture(composed, false, options.shared.nearest);
  texture.Upload(composed);
  RenderTarget target(texture.HardwareWidth(), texture.HardwareHeight());
  // The layout fits the picture's own size into the tile size and adds the legend, so each
  // laid-out tile can be larger than --tile.
  const FrameLayout layout(picture.width, picture.height, tileWidth, tileHeight, legend.get(), holeStyle);
  // Re-sized from the laid-out tiles; this sheet, not the first one, is composed and written, so
  // its size is checked against kLargestSide again.
  const ContactSheet laidOut(layout.Width(), layout.Height(), options.columns, static_cast<uint32_t>(plans.size() + 1));
  if (laidOut.Width() > kLargestSide || laidOut.Height() > kLargestSide) {
    throw Error("the sheet with its legends would be " + std::to_string(laidOut.Width()) + "x" +
                std::to_string(laidOut.Height()) + ", beyond " + std::to_string(kLargestSide) + " pixels a side");
  }
  auto layOut = [&](const std::vector<uint8_t>& rendered, bool showLegendBar) {
    std::vector<uint8_t> tile(static_cast<size_t>(layout.Width()) * layout.Height() * 4);
    // Holes are found from picture.holes, the input's own mask, whatever the module drew; the
    // input tile passes false so it shows no legend bar.
    layout.Compose(rendered.data(), picture.holes, tile.data(), showLegendBar);
    return tile;
  };

  std::vector<SheetTile> tiles;
  std::vector<uint8_t> inputTile = InputTile(picture);
  // The input tile has the picture's size; zero-padding it to the target's size gives Compose a
  // buffer as large as a rendered frame.
  inputTile.resize(static_cast<size_t>(target.Width()) * target.Height() * 4, 0);  // no legend bar for the input
  tiles.push_back({"Input", layOut(inputTile, false)});
  // Tiles are rendered one after another on the one target, so each read-back finishes before the
  // next tile draws over it.
  for (const TilePlan& plan : plans) {
    tiles.push_back(
        {plan.label, layOut(RenderTile(session, texture, target, baseSettings, plan, options.frame), true)});
  }

  // The title names the module, its version and the frame, then each --param as given: "Name 1.2 -
  // frame 90, Speed=0.8".
  std::string title = description.name + " " + std::to_string(description.pluginMajorVersion) + "." +
                      std::to_string(description.pluginMinorVersion) + " - frame " + std::to_string(options.frame);
  for (const ParameterSetting& setting : baseSettings) title += ", " + setting.label;
  const std::vector<uint8_t> pixels = laidOut.Compose(title, tiles);
  // The PNG goes to the temporary path, and only Commit makes it the output file.
  AtomicFile file(options.output);
  WritePng(file.TemporaryPath(), laidOut.Width(), laidOut.Height(), 4, 8, pixels.data(),
           static_cast<size_t>(laidOut.Width()) * 4, 9);
  file.Commit();
  Inform(options.shared, "wrote " + options.output + ": " + std::to_string(tiles.size()) + " tiles, " +
                             std::to_string(laidOut.Width()) + "x" + std::to_string(laidOut.Height()));
}

}  // namespace fxhost
