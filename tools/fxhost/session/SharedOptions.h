// Options that render, sheet and play share: the module, the input and its
// depth mapping, parameter values and the kind of GL context; and the layout
// options of the two that write frames.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/fxhost/input/InputSource.h"
#include "tools/fxhost/module/ModuleDescription.h"
#include "tools/fxhost/module/ParameterSettings.h"

namespace CLI {
class App;
}

namespace fxhost {

struct SharedOptions {
  std::string module;
  std::string input;
  std::vector<std::string> parameters;
  std::string range;
  std::string mapping;  // --mapping: linear or inverse
  std::string valid;    // --valid MIN:MAX
  double scale = 1.0;   // --scale: units per raw unit
  std::string unit;     // --unit
  bool invert = false;
  bool skipGaps = false;
  int64_t startNumber = -1;  // -1: not given
  std::string channel;       // OpenEXR
  std::string layer;
  int64_t stream = -1;       // a video's Nth video stream; -1: the one that looks like depth
  double noDepthValue = std::numeric_limits<double>::quiet_NaN();  // NaN: not given
  std::string gl;  // a context kind; empty: the default (headless EGL)
  bool glx = false;
  bool nearest = false;
  bool quiet = false;
  bool overwrite = false;  // -y: existing outputs may be replaced
  // How the written frames are laid out (render and sheet; see FrameLayout.h).
  bool stretch = false;    // fill --size exactly instead of keeping the input's shape
  bool legend = false;
  std::string holeColour;  // empty: holes keep what the module drew
};

void RegisterSharedOptions(CLI::App& command, SharedOptions& options);
// --stretch, --legend and --hole-color, for the commands that write frames.
void RegisterLayoutOptions(CLI::App& command, SharedOptions& options);

// "640x360" -> 640, 360. Throws Error for anything else, a zero side or a
// side beyond the largest fxhost accepts.
void ParseSize(const std::string& text, const char* option, uint32_t* width, uint32_t* height);

// The input options for a picture size (0 x 0: the input's own).
InputOptions MakeInputOptions(const SharedOptions& options, uint32_t width, uint32_t height);

// Every --param, checked against the module. Prints range warnings unless quiet.
std::vector<ParameterSetting> ParseParameterSettings(const SharedOptions& options,
                                                     const ModuleDescription& description);

// The module to load: the module argument, or the default one. A module
// argument that is no library but looks like an input (a picture, a video,
// a folder or a numbered pattern) is refused with the hint that the first
// argument names the module and the input goes after -i. Throws Error.
std::string ModulePath(const SharedOptions& options, const std::string& command);

// The context kind: --gl's, "glx" with --glx, else the default ("egl").
// Throws Error when --gl and --glx disagree.
std::string ContextKind(const SharedOptions& options);

// Prints an information line on standard output unless quiet.
void Inform(const SharedOptions& options, const std::string& line);

}  // namespace fxhost
