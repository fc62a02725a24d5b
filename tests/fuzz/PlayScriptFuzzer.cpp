// The play script parser: the input is a script. A parsed script's steps
// must hold what the player relies on without checking again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/play/PlayScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fxhost::ScriptStep> steps;
  try {
    steps = fxhost::ParsePlayScript(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const fxhost::Error&) {
    // A rejected script is acceptable; only accepted scripts are checked.
    return 0;
  }
  // Starting at 0 means the first step's line must be at least 1, and each later step's line must
  // exceed the one before, so no two steps share a line.
  int previousLine = 0;
  for (const fxhost::ScriptStep& step : steps) {
    QVX_FUZZ_REQUIRE(step.line > previousLine);
    previousLine = step.line;
    // Each command must carry a usable value for the field the player reads for it, for example at
    // least one frame for a wait, and a click position in 0..1 with non-empty text.
    switch (step.command) {
      case fxhost::ScriptCommand::kWait: QVX_FUZZ_REQUIRE(step.frames >= 1); break;
      case fxhost::ScriptCommand::kClick:
        QVX_FUZZ_REQUIRE(!step.text.empty() && step.at >= 0.0f && step.at <= 1.0f);
        break;
      case fxhost::ScriptCommand::kKey: QVX_FUZZ_REQUIRE(step.key > 0); break;
      case fxhost::ScriptCommand::kType:
      case fxhost::ScriptCommand::kTouch: QVX_FUZZ_REQUIRE(!step.text.empty()); break;
      case fxhost::ScriptCommand::kResize: QVX_FUZZ_REQUIRE(step.width >= 1 && step.height >= 1); break;
      case fxhost::ScriptCommand::kAwait: QVX_FUZZ_REQUIRE(!step.text.empty() && step.seconds > 0.0); break;
      case fxhost::ScriptCommand::kQuit: break;
    }
  }
  return 0;
}
