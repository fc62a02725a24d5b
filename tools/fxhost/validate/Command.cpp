#include "tools/fxhost/validate/Command.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/gl/GLContext.h"
#include "tools/fxhost/module/ModuleLocator.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/validate/Groups.h"
#include "tools/fxhost/validate/Host.h"
#include "tools/fxhost/validate/Report.h"

namespace fxhost {
namespace {

const ValidateGroup* FindGroup(const std::string& name) {
  for (const ValidateGroup& group : ValidateGroups())
    if (name == group.name) return &group;
  return nullptr;
}

// The child's side: run one group, every outcome into the report file.
int RunGroup(const ValidateOptions& options) {
  const ValidateGroup* group = FindGroup(options.group);
  if (group == nullptr) throw Error("unknown validation group '" + options.group + "'");
  EndAtOnceOnCrash();
  ValidateReport report(options.report);
  ValidateSettings settings{options.module, options.strictness, options.seed, options.gl};
  const std::string setUp = std::string("set-up: the module loads, exports plugMain and initialises (code 34)") +
                            (group->needsGL ? "; a GL 4.1 context is made" : "");
  report.Begin(setUp);
  try {
    ValidateHost host(settings, group->name, report, group->needsGL);
    if (group == &ValidateGroups().front()) report.Pass(setUp);  // said once, not by every group
    group->run(host);
  } catch (const Error& error) {
    report.Fail(setUp, error.what());
  }
  return 0;
}

// A sanitizer's report in the child's output ("==12==ERROR: AddressSanitizer:
// SEGV on unknown address ..." or "...: runtime error: ..."), shortened; empty
// when there is none. A sanitizer build ends the child with a status instead
// of a signal.
std::string SanitizerReport(const std::string& output) {
  for (const char* marker : {"ERROR: ", "runtime error: "}) {
    const size_t found = output.find(marker);
    if (found == std::string::npos) continue;
    const size_t start = marker[0] == 'E' ? found + std::strlen(marker) : output.rfind('\n', found) + 1;
    std::string line = output.substr(start, output.find('\n', start) - start);
    if (line.size() > 160) line = line.substr(0, 160) + "...";
    return line;
  }
  return {};
}

// How a group's child ended; `problem` says why it could not be started.
struct GroupEnding {
  ChildEnding child;
  std::string problem;   // not empty: the child was never started
  std::string output;    // the end of what the child printed (at most 4 KiB)
  std::string lastLine;  // its last line

  bool Finished() const { return problem.empty() && child.Succeeded(); }
};

// Runs one group in a child process of fxhost's own, for at most timeLimit
// seconds. An interrupt request (Ctrl-C, SIGTERM) ends the child at once
// (kInterrupted); the caller then unwinds.
GroupEnding RunGroupChild(const std::string& self, const std::vector<std::string>& arguments, double timeLimit) {
  GroupEnding ending;
  try {
    ChildProcess child(self, arguments);
    child.CloseInput();  // a group reads nothing
    ending.child = child.WaitAtMost(timeLimit);
    ending.output = child.OutputTail(4096);
    ending.lastLine = child.LastOutputLine();
  } catch (const Error& error) {
    ending.problem = error.what();
  }
  return ending;
}

// What went wrong with a child that did not finish its group, in one line.
std::string Ending(const GroupEnding& ending, double timeLimit) {
  if (!ending.problem.empty()) return "the group could not be run: " + ending.problem;
  switch (ending.child.kind) {
    case ChildEnding::Kind::kCrashed:
      return "the module crashed (" + ending.child.crash + ")";
    case ChildEnding::Kind::kTimedOut:
      return "no answer within the time limit of " + std::to_string(static_cast<int>(timeLimit)) +
             " s; the group was stopped";
    case ChildEnding::Kind::kInterrupted:  // unwinds before a line is written
      return "interrupted";
    case ChildEnding::Kind::kExited: {
      const std::string report = SanitizerReport(ending.output);
      if (!report.empty()) {
        const bool crash = report.find("SEGV") != std::string::npos || report.find("null pointer") != std::string::npos;
        return (crash ? "the module crashed (" : "a sanitizer stopped the group (") + report + ")";
      }
      const std::string& last = ending.lastLine;
      return "the group's process ended with status " + std::to_string(ending.child.exitCode) +
             (last.empty() ? "" : " (" + last + ")");
    }
  }
  return {};
}

struct Tally {
  int passed = 0;
  int failed = 0;

  void Print(bool passedCheck, const std::string& group, const std::string& check, const std::string& why) {
    (passedCheck ? passed : failed)++;
    std::printf("%s  %s: %s%s\n", passedCheck ? "PASS" : "FAIL", group.c_str(), check.c_str(),
                why.empty() ? "" : (": " + why).c_str());
    std::fflush(stdout);
  }
};

std::string ReportPath(const std::string& group) {
  std::random_device entropy;
  return (std::filesystem::temp_directory_path() /
          ("fxhost-validate-" + group + "-" + std::to_string(entropy()) + ".txt"))
      .string();
}

}  // namespace

void RegisterValidateOptions(CLI::App& command, ValidateOptions& options) {
  command.add_option("module", options.module,
                     "The module to validate (default: the Quorvalentix module built or installed with fxhost)");
  command.add_option("--strictness", options.strictness,
                     "1 to 10: how often lifecycles, parameter rounds and bad inputs are repeated (default 5)")
      ->check(CLI::Range(1, 10));
  command.add_option("--seed", options.seed, "Seed of the random values and codes, to repeat a run (default 1)");
  command.add_option("--gl", options.gl, "How to make the OpenGL 4.1 core context: egl (default), egl-device, "
                                         "egl-surfaceless, or glx")
      ->check(CLI::IsMember(ContextKinds()));
  command.add_option("--time-limit", options.timeLimit,
                     "Seconds each group may take before it counts as hung (default 60 + 12 per strictness level)")
      ->check(CLI::PositiveNumber);
  // The child's options, set by fxhost itself.
  command.add_option("--group", options.group)->group("");
  command.add_option("--report", options.report)->group("");
}

int RunValidate(const ValidateOptions& options) {
  if (!options.group.empty()) return RunGroup(options);

  const std::string module = ResolveModulePath(options.module);
  const std::string self = ExecutablePath();
  if (self.empty()) throw Error("cannot find fxhost's own executable to run the validation groups");
  const double timeLimit = options.timeLimit > 0 ? options.timeLimit : 60.0 + 12.0 * options.strictness;
  std::printf("validate: %s at strictness %d, seed %llu\n", module.c_str(), options.strictness,
              static_cast<unsigned long long>(options.seed));
  std::fflush(stdout);

  // Ctrl-C or SIGTERM ends the running group's child too (it has a process
  // group of its own), and fxhost then exits with 128 + the signal's number.
  InterruptWatch interrupts;
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  for (const ValidateGroup& group : ValidateGroups()) {
    const std::string report = ReportPath(group.name);
    std::vector<std::string> arguments = {"validate", module, "--strictness", std::to_string(options.strictness),
                                          "--seed", std::to_string(options.seed), "--group", group.name,
                                          "--report", report};
    if (!options.gl.empty()) arguments.insert(arguments.end(), {"--gl", options.gl});
    const GroupEnding ending = RunGroupChild(self, arguments, timeLimit);
    const GroupResult result = ReadGroupReport(report);
    std::error_code ignored;
    std::filesystem::remove(report, ignored);
    ThrowIfInterrupted();

    for (const GroupResult::Outcome& check : result.outcomes) tally.Print(check.passed, group.name, check.check, check.why);
    if (!ending.Finished()) {
      const std::string where = !result.unfinishedCheck.empty() ? result.unfinishedCheck
                                : result.outcomes.empty()          ? "the group"
                                                                   : "after its last check (ending, the module unloaded)";
      tally.Print(false, group.name, where,
                  Ending(ending, timeLimit) + (result.lastStep.empty() ? "" : " during " + result.lastStep));
    } else if (result.outcomes.empty()) {
      tally.Print(false, group.name, "the group", "it reported no check");
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("validate: %d checks, %d passed, %d failed (%.1f s)\n", tally.passed + tally.failed, tally.passed,
              tally.failed, seconds);
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace fxhost
