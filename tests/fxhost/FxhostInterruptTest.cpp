// An interrupted render (Ctrl-C typed on its terminal, or SIGTERM) leaves no
// unfinished file behind, ends its progress line, and exits with 130 or 143.
// fxhost runs on a pseudo-terminal here, as under a user's shell: its
// progress bar is drawn only on a terminal, and Ctrl-C is the terminal's.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience{60};

// fxhost started on a pseudo-terminal (its standard error and input; its
// standard output goes to a file), with what it prints read as it comes.
class TerminalRun {
 public:
  TerminalRun(const std::vector<std::string>& arguments, const WorkFolder& folder) {
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> words = {QVX_FXHOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string outPath = folder / ".stdout";
    const std::string folderPath = folder.Path();
    pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(folderPath.c_str()) != 0) _exit(120);
      execv(argv[0], argv.data());
      _exit(121);
    }
    EXPECT_GT(pid, 0) << "forkpty failed";
  }

  ~TerminalRun() {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (terminal >= 0) close(terminal);
  }

  // Reads what arrived on the terminal, waiting at most a tenth of a second.
  void Read() {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) return;
    char buffer[4096];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
  }

  // Reads until the condition holds; false after kPatience.
  template <typename Condition>
  bool ReadUntil(Condition condition) {
    const auto deadline = Clock::now() + kPatience;
    while (!condition()) {
      if (Clock::now() > deadline || HasEnded()) return false;
      Read();
    }
    return true;
  }

  // Ctrl-C typed on the terminal: the terminal signals its foreground group.
  void TypeControlC() {
    const char controlC = 0x03;
    ASSERT_EQ(write(terminal, &controlC, 1), 1);
  }
  void Signal(int signal) { kill(pid, signal); }

  // Waits for the end, reading the rest of the terminal. False after kPatience.
  bool Wait() {
    const auto deadline = Clock::now() + kPatience;
    while (!HasEnded()) {
      if (Clock::now() > deadline) return false;
      Read();
    }
    for (int i = 0; i < 5; ++i) Read();  // what was written just before the end
    return true;
  }

  int Status() const { return status; }
  const std::string& Text() const { return text; }

 private:
  bool HasEnded() {
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended;
  }

  pid_t pid = -1;
  int terminal = -1;
  int status = 0;
  bool ended = false;
  std::string text;
};

// The names in the folder while fxhost may be renaming files in it.
std::vector<std::string> NamesNow(const WorkFolder& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(folder.Path(), error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(std::filesystem::relative(entry->path(), folder.Path(), error).string());
  }
  return names;
}

bool HasPartialFile(const WorkFolder& folder) {
  for (const std::string& name : folder.Files()) {
    if (name.find(".partial-") != std::string::npos) return true;
  }
  return false;
}

struct InterruptCase {
  const char* name;
  const char* output;
  bool controlC;  // typed on the terminal; else SIGTERM sent
  int expectedStatus;
  const char* signalName;
  // A file whose existence shows the output has begun.
  const char* begun;
};

const InterruptCase kCases[] = {
    // ffmpeg makes its (hidden, temporary) file at once and fills it as frames come.
    {"ControlCDuringAVideo", "clip.mp4", true, 130, "SIGINT", ".partial-"},
    {"SigtermDuringAVideo", "clip.mp4", false, 143, "SIGTERM", ".partial-"},
    {"ControlCDuringASequence", "seq/f_%05d.png", true, 130, "SIGINT", "seq/f_00002.png"},
    {"SigtermDuringASequence", "seq/f_%05d.png", false, 143, "SIGTERM", "seq/f_00002.png"},
};

void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.name; }

class FxhostInterrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(FxhostInterrupt, LeavesNoPartialFileEndsTheLineAndSaysSo) {
  const InterruptCase& c = GetParam();
  WorkFolder folder;
  TerminalRun run({"render", QVX_MODULE_PATH, "--size", "320x180", "--frames", "1000000", "-o", c.output},
                  folder);
  const auto begun = [&] {
    for (const std::string& name : NamesNow(folder)) {
      if (name.find(c.begun) != std::string::npos) return true;
    }
    return false;
  };
  // The output has begun and the progress bar is on the terminal.
  ASSERT_TRUE(run.ReadUntil([&] { return begun() && run.Text().find(" frames, ") != std::string::npos; }))
      << run.Text();

  if (c.controlC) run.TypeControlC();
  else run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait()) << "fxhost did not stop: " << run.Text();

  ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status()) << " instead of exiting";
  EXPECT_EQ(WEXITSTATUS(run.Status()), c.expectedStatus) << run.Text();
  EXPECT_FALSE(HasPartialFile(folder)) << "an unfinished file stayed behind";
  EXPECT_FALSE(std::filesystem::exists(folder / "clip.mp4")) << "an unfinished video appeared as if complete";
  // Frames written before the interrupt are whole pictures.
  for (const std::string& name : folder.Files()) {
    if (name.rfind("seq/", 0) == 0) {
      EXPECT_EQ(ReadPicture(folder / name).width, 320u) << name;
    }
  }
  // The bar's line is ended: the error line starts a line of its own.
  const std::string said = std::string("fxhost: error: interrupted by ") + c.signalName;
  const size_t at = run.Text().find(said);
  ASSERT_NE(at, std::string::npos) << run.Text();
  EXPECT_EQ(run.Text()[at - 1], '\n') << run.Text();
  EXPECT_NE(run.Text().rfind(" frames, ", at), std::string::npos) << "the bar came before the error";
}

INSTANTIATE_TEST_SUITE_P(Cases, FxhostInterrupt, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InterruptCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace qvx::test
