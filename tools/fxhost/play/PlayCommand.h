// fxhost play: the module live in a window, rendering every frame at the
// display's rate from the same inputs render takes, with a parameter panel
// built from what the module answers. Keys: space pauses the clock, R resets
// the parameters to their defaults, S saves the current frame as a PNG, F
// toggles full screen, Tab hides the panel, Esc quits.
#pragma once

#include <string>

#include "tools/fxhost/session/SharedOptions.h"

namespace CLI {
class App;
}

namespace fxhost {

struct PlayOptions {
  SharedOptions shared;
  std::string size;                           // empty: the input's own size
  std::string window = "1280x720";            // screen units
  std::string output = "fxhost-play-%04d.png";  // frames saved with S, the first free number
  std::string script;
  std::string title;  // empty: "fxhost play: " and the module's name
  bool fullscreen = false;
};

void RegisterPlayOptions(CLI::App& command, PlayOptions& options);
void RunPlay(const PlayOptions& options);

}  // namespace fxhost
