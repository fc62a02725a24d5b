// The panel at the window's left: what is playing (module, input, GL
// renderer, frames per second), any module failure, one widget per parameter
// built from what the module answers (a slider over a standard parameter's
// range, a checkbox for a boolean, a list of an option parameter's elements,
// a text field for text and file parameters) with the module's own display
// text beside it, the buttons the keys also reach, and the module's log.
#pragma once

#include <map>
#include <string>

#include "tools/fxhost/play/ScriptRunner.h"

namespace fxhost {

class PlayHost;

struct PanelFacts {
  std::string input;
  std::string renderer;
  double framesPerSecond = 0.0;
  bool paused = false;
  std::string lastSaved;  // the last frame saved, or why saving failed
};

struct PanelRequests {
  bool togglePause = false;
  bool reset = false;
  bool save = false;
  bool tryAgain = false;
};

class ParameterPanel {
 public:
  // Draws the panel (between ImGui::NewFrame and the frame's end), width in
  // screen units, the full height of the window. Parameter changes go to the
  // host at once; buttons come back as requests.
  PanelRequests Draw(PlayHost& host, const PanelFacts& facts, float width);

  // Where the last Draw put the widget with this label (see PlayScript).
  bool FindWidget(const std::string& label, WidgetRect* rect) const;

 private:
  void Remember(const std::string& label);
  void DrawParameters(PlayHost& host);

  std::map<std::string, WidgetRect> widgets;
};

}  // namespace fxhost
