#include "tools/fxhost/play/ScriptRunner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// Frames a click waits for its widget: a list opened by the previous click
// shows its elements a frame or two later.
constexpr int kWidgetPatience = 120;
// Frames the mouse rests on a widget before pressing, so it is hovered first
// as under a person's hand.
constexpr int kHoverFrames = 2;

[[noreturn]] void Fail(const ScriptStep& step, const std::string& message) {
  throw Error("script line " + std::to_string(step.line) + ": " + message);
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptStep> scriptSteps) : steps(std::move(scriptSteps)) {}

void ScriptRunner::Next() {
  ++current;
  phase = 0;
}

void ScriptRunner::StepClick(const ScriptStep& step, ScriptDriver& driver) {
  WidgetRect rect;
  if (!driver.FindWidget(step.text, &rect)) {
    if (phase >= kWidgetPatience) Fail(step, "no widget '" + step.text + "' appeared in the panel");
    ++phase;
    return;
  }
  // The place is looked up anew each frame: the panel may still be settling.
  mouseX = rect.left + step.at * (rect.right - rect.left);
  mouseY = 0.5f * (rect.top + rect.bottom);
  mouseHeld = true;
  if (phase < kWidgetPatience) phase = kWidgetPatience;  // found: the hover, press and release phases follow
  const int moment = phase - kWidgetPatience;
  driver.SetMouse(mouseX, mouseY, moment == kHoverFrames);
  ++phase;
  if (moment > kHoverFrames) Next();  // this frame released the button
}

void ScriptRunner::Step(ScriptDriver& driver) {
  if (finished) return;
  // Every frame has the mouse somewhere; after the first click it stays where the script left it.
  if (mouseHeld) driver.SetMouse(mouseX, mouseY, false);
  while (current < steps.size()) {
    const ScriptStep& step = steps[current];
    switch (step.command) {
      case ScriptCommand::kWait:
        if (++phase >= step.frames) Next();
        return;
      case ScriptCommand::kClick:
        StepClick(step, driver);
        return;
      case ScriptCommand::kKey:
        driver.Key(step.key, phase == 0);
        if (++phase == 2) Next();
        return;
      case ScriptCommand::kType:
        driver.Character(static_cast<unsigned char>(step.text[static_cast<size_t>(phase)]));
        if (++phase == static_cast<int>(step.text.size())) Next();
        return;
      case ScriptCommand::kResize:
        driver.Resize(step.width, step.height);
        Next();
        return;
      case ScriptCommand::kTouch: {
        std::ofstream file(step.text, std::ios::binary | std::ios::app);
        if (!file) Fail(step, "cannot create '" + step.text + "'");
        Next();
        continue;  // takes no frame
      }
      case ScriptCommand::kAwait: {
        const auto now = std::chrono::steady_clock::now();
        if (phase++ == 0) awaitStart = now;
        std::error_code error;
        if (std::filesystem::exists(step.text, error)) {
          Next();
          continue;
        }
        if (std::chrono::duration<double>(now - awaitStart).count() > step.seconds) {
          Fail(step, "'" + step.text + "' did not appear within " + std::to_string(step.seconds) + " s");
        }
        return;
      }
      case ScriptCommand::kQuit:
        current = steps.size();
        break;
    }
  }
  finished = true;
  driver.Quit();
}

}  // namespace fxhost
