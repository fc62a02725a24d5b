// Plays a script (PlayScript) into the window, one frame at a time, through
// the same paths a person's input takes: mouse positions and buttons go to
// the panel's widgets as the mouse's state of that frame, keys through the
// window's key handling, characters to the focused text field.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tools/fxhost/play/PlayScript.h"

namespace fxhost {

struct WidgetRect {
  float left = 0.0f;  // window coordinates (screen units), top left origin
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// What a script acts on.
class ScriptDriver {
 public:
  virtual ~ScriptDriver() = default;
  // Where the panel drew LABEL last frame; false when it drew no such widget.
  virtual bool FindWidget(const std::string& label, WidgetRect* rect) = 0;
  // The mouse's position and left button for this frame.
  virtual void SetMouse(float x, float y, bool down) = 0;
  virtual void Key(int key, bool press) = 0;
  virtual void Character(unsigned int character) = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void Quit() = 0;
};

class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<ScriptStep> steps);

  // Does this frame's part of the script. Throws Error when a widget does
  // not appear in time, an awaited file does not either, or a file cannot be made.
  void Step(ScriptDriver& driver);
  bool Finished() const { return finished; }

 private:
  void Next();
  void StepClick(const ScriptStep& step, ScriptDriver& driver);

  std::vector<ScriptStep> steps;
  size_t current = 0;
  int phase = 0;  // frames spent on the current step
  bool finished = false;
  bool mouseHeld = false;  // the script owns the mouse from its first click on
  float mouseX = 0.0f;
  float mouseY = 0.0f;
  std::chrono::steady_clock::time_point awaitStart;
};

}  // namespace fxhost
