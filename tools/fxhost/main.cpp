// fxhost: the stand-alone host. See `fxhost --help` and each command's --help.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tools/fxhost/base/TerminalText.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/info/InfoCommand.h"
#include "tools/fxhost/play/PlayCommand.h"
#include "tools/fxhost/render/DepthModelHelp.h"
#include "tools/fxhost/probe/ProbeCommand.h"
#include "tools/fxhost/render/RenderCommand.h"
#include "tools/fxhost/sheet/SheetCommand.h"
#include "tools/fxhost/validate/Command.h"

namespace {

// Every failure: one line, and exit status 1; a run the user interrupted
// exits with 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM),
// whatever error the interruption caused on its way out.
constexpr const char* kExitStatusHelp =
    "Outputs: an existing output is replaced only with -y (--overwrite); an output that is one of the inputs "
    "(by any path, links included) is always refused; files appear whole or not at all.\n"
    "Exit status: 0 done; 1 failed (one line 'fxhost: error: ...' on standard error); 130 interrupted by Ctrl-C "
    "(SIGINT), 143 by SIGTERM, 129 by SIGHUP (unfinished files are removed).";

// What runs a command once its options are parsed; answers the exit status.
using RunCommand = std::function<int()>;

// Registers a command's options (an Options of its own, kept alive by the
// answer) on its sub-command, and answers what runs the command with them.
template <typename Options, void (*Register)(CLI::App&, Options&), auto Run>
RunCommand SetUp(CLI::App& command) {
  auto options = std::make_shared<Options>();
  Register(command, *options);
  return [options]() -> int {
    if constexpr (std::is_void_v<decltype(Run(*options))>) {
      Run(*options);
      return 0;
    } else {
      return Run(*options);
    }
  };
}

// fxhost's commands, in the order the help lists them. Adding a command is
// its folder and one row here.
struct CommandRow {
  const char* name;
  const char* summary;  // the command's line in fxhost --help
  bool exitStatusInHelp;  // its --help ends with what outputs and exit statuses mean
  std::string (*moreHelp)();  // what its --help says after the options, or null
  RunCommand (*setUp)(CLI::App& command);
};

const CommandRow kCommands[] = {
    {"info", "Show a module's identity, versions, texts, capabilities and parameters", false,
     nullptr, SetUp<fxhost::InfoOptions, fxhost::RegisterInfoOptions, fxhost::RunInfo>},
    {"render", "Render frames of the module's effect on an input and write PNGs or a video", true,
     fxhost::DepthModelHelp, SetUp<fxhost::RenderOptions, fxhost::RegisterRenderOptions, fxhost::RunRender>},
    {"sheet",
     "Write one labelled picture of the input through every colour map and with each animation and the edges on",
     true, nullptr, SetUp<fxhost::SheetOptions, fxhost::RegisterSheetOptions, fxhost::RunSheet>},
    {"validate",
     "Check that a module is safe to host: definitions, lifecycles, extreme values, bad input and GL state, each "
     "group in a child process; exit status 1 on any failed check",
     false, nullptr, SetUp<fxhost::ValidateOptions, fxhost::RegisterValidateOptions, fxhost::RunValidate>},
    {"play",
     "Run the module live in a window with a panel of its parameters (space pause, R reset, S save the frame, F "
     "full screen, Tab panel, Esc quit)",
     false, nullptr, SetUp<fxhost::PlayOptions, fxhost::RegisterPlayOptions, fxhost::RunPlay>},
    {"probe",
     "Show what fxhost sees in an input: format, size, frames, streams or channels (and which it takes), sample "
     "type, the valid rule, no-depth pixels, and the raw range and percentiles of the depth",
     false, nullptr, SetUp<fxhost::ProbeOptions, fxhost::RegisterProbeOptions, fxhost::RunProbe>},
};

const CommandRow* FindCommand(const std::string& name) {
  for (const CommandRow& row : kCommands)
    if (name == row.name) return &row;
  return nullptr;
}

// "info, render, sheet, validate or play"
std::string CommandNames() {
  std::string names;
  const size_t count = std::size(kCommands);
  for (size_t index = 0; index < count; ++index) {
    if (index > 0) names += index + 1 == count ? " or " : ", ";
    names += kCommands[index].name;
  }
  return names;
}

int Fail(const std::string& message) {
  std::fflush(stdout);
  const int signal = fxhost::InterruptSignal();
  if (signal != 0) {
    std::fprintf(stderr, "fxhost: error: %s\n", fxhost::Interrupted(signal).what());
    return 128 + signal;
  }
  // A message may quote a file's name or words: no control character of it reaches the terminal.
  std::fprintf(stderr, "fxhost: error: %s\n",
               fxhost::EscapeControlCharacters(fxhost::Error::OneLine(message)).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fxhost::IgnoreBrokenPipes();

  CLI::App app{
      "fxhost " QVX_VERSION " - a stand-alone host for video-effect modules: it loads a module, shows what it "
      "offers, and renders its effect on a depth picture (a PNG, a sequence, or a built-in scene) to PNGs or "
      "video, headless by default.\n\nExamples:\n"
      "  fxhost info\n"
      "  fxhost render -o out.png --param Colormap=Turbo --param \"Show Edges=1\"\n"
      "  fxhost render -i depth16.png --range auto --invert -o out.png\n"
      "  fxhost render --frames 180 --param \"Depth Sweep=1\" -o sweep.mp4\n"
      "  fxhost render --frames 60 -o - | ffmpeg -i - clip.mov\n"
      "  fxhost sheet -o sheet.png\n"
      "  fxhost play --param Colormap=Turbo\n"
      "  fxhost probe depth.mkv\n",
      "fxhost"};
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);
  app.set_version_flag("--version", "fxhost " QVX_VERSION);

  std::vector<std::pair<CLI::App*, RunCommand>> commands;
  for (const CommandRow& row : kCommands) {
    CLI::App* command = app.add_subcommand(row.name, row.summary);
    commands.emplace_back(command, row.setUp(*command));
    std::string footer = row.moreHelp != nullptr ? row.moreHelp() : "";
    if (row.exitStatusInHelp) footer += (footer.empty() ? "" : "\n\n") + std::string(kExitStatusHelp);
    if (!footer.empty()) command->footer(footer);
  }

  // CLI11 would take an unknown command for a stray argument and only miss a command.
  const std::string command = argc > 1 ? argv[1] : "";
  if (!command.empty() && command[0] != '-' && FindCommand(command) == nullptr) {
    return Fail("unknown command '" + command + "': use " + CommandNames() + " (see fxhost --help)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& request) {
    return app.exit(request);
  } catch (const CLI::CallForAllHelp& request) {
    return app.exit(request);
  } catch (const CLI::CallForVersion& request) {
    return app.exit(request);
  } catch (const CLI::ParseError& error) {
    // CLI11's own report takes two lines and its own exit codes; ours is
    // one line and status 1, like every other error.
    return Fail(std::string(error.what()) + " (see fxhost --help)");
  }

  try {
    for (const auto& [parsedCommand, run] : commands)
      if (parsedCommand->parsed()) return run();
  } catch (const fxhost::Error& error) {
    return Fail(error.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return 0;
}
