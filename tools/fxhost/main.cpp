// fxhost: the stand-alone host. See `fxhost --help` and each command's --help.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>

#include "tools/fxhost/base/TerminalText.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/info/InfoCommand.h"
#include "tools/fxhost/play/PlayCommand.h"
#include "tools/fxhost/render/RenderCommand.h"
#include "tools/fxhost/sheet/SheetCommand.h"
#include "tools/fxhost/base/System.h"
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
      "  fxhost play --param Colormap=Turbo\n",
      "fxhost"};
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);
  app.set_version_flag("--version", "fxhost " QVX_VERSION);

  fxhost::InfoOptions infoOptions;
  CLI::App* info = app.add_subcommand("info", "Show a module's identity, versions, texts, capabilities and parameters");
  fxhost::RegisterInfoOptions(*info, infoOptions);

  fxhost::RenderOptions renderOptions;
  CLI::App* render =
      app.add_subcommand("render", "Render frames of the module's effect on an input and write PNGs or a video");
  fxhost::RegisterRenderOptions(*render, renderOptions);
  render->footer(kExitStatusHelp);

  fxhost::SheetOptions sheetOptions;
  CLI::App* sheet = app.add_subcommand(
      "sheet", "Write one labelled picture of the input through every colour map and with each animation and the "
               "edges on");
  fxhost::RegisterSheetOptions(*sheet, sheetOptions);
  sheet->footer(kExitStatusHelp);

  fxhost::ValidateOptions validateOptions;
  CLI::App* validate = app.add_subcommand(
      "validate", "Check that a module is safe to host: definitions, lifecycles, extreme values, bad input and GL "
                  "state, each group in a child process; exit status 1 on any failed check");
  fxhost::RegisterValidateOptions(*validate, validateOptions);

  fxhost::PlayOptions playOptions;
  CLI::App* play = app.add_subcommand(
      "play", "Run the module live in a window with a panel of its parameters (space pause, R reset, S save the "
              "frame, F full screen, Tab panel, Esc quit)");
  fxhost::RegisterPlayOptions(*play, playOptions);

  // CLI11 would take an unknown command for a stray argument and only miss a command.
  const std::string command = argc > 1 ? argv[1] : "";
  if (!command.empty() && command[0] != '-' && command != "info" && command != "render" && command != "sheet" &&
      command != "validate" && command != "play") {
    return Fail("unknown command '" + command + "': use info, render, sheet, validate or play (see fxhost --help)");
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
    if (info->parsed()) fxhost::RunInfo(infoOptions);
    if (render->parsed()) fxhost::RunRender(renderOptions);
    if (sheet->parsed()) fxhost::RunSheet(sheetOptions);
    if (validate->parsed()) return fxhost::RunValidate(validateOptions);
    if (play->parsed()) fxhost::RunPlay(playOptions);
  } catch (const fxhost::Error& error) {
    return Fail(error.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return 0;
}
