// Scripts of input for `fxhost play --script FILE`: what a person would do at
// the window, written down so a test (or a demonstration) can do it without
// one. One command a line; '#' starts a comment; a label with blanks is
// written in double quotes.
//
//   wait N              let N frames pass
//   click LABEL [AT]    move the mouse onto the panel widget LABEL, press and
//                       release the left button; AT (0..1, default 0.5) is
//                       where across the widget, which sets a slider's value.
//                       Labels: a parameter's name, an option list's element
//                       as "PARAMETER/ELEMENT" (the list must be open), or a
//                       button's text
//   key NAME            press and release a key: space, r, s, f, tab,
//                       escape, enter, backspace, a letter or a digit
//   type TEXT           type the characters into the widget that has focus
//   resize W H          resize the window to W x H screen units
//   touch FILE          create FILE (empty), e.g. to tell a test "ready"
//   await FILE [S]      go on rendering until FILE exists (S seconds at
//                       most, default 60; longer is an error)
//   quit                close the window; the end of the script does too
#pragma once

#include <string>
#include <vector>

namespace fxhost {

enum class ScriptCommand { kWait, kClick, kKey, kType, kResize, kTouch, kAwait, kQuit };

struct ScriptStep {
  ScriptCommand command = ScriptCommand::kWait;
  int line = 0;          // in the script, for messages
  int frames = 0;        // wait
  std::string text;      // click: the label; type: the characters; touch, await: the file; key: the name
  float at = 0.5f;       // click
  int key = 0;           // key: the GLFW key code
  int width = 0;         // resize
  int height = 0;
  double seconds = 60.0;  // await
};

// Throws Error "script line N: ..." for an unknown command, a missing or
// surplus argument, a number out of range or an unknown key.
std::vector<ScriptStep> ParsePlayScript(const std::string& text);

// Reads and parses the file. Throws Error.
std::vector<ScriptStep> LoadPlayScript(const std::string& path);

}  // namespace fxhost
