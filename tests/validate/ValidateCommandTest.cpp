// fxhost validate run as a user runs it: on the module this build made, on a
// correct module written without the framework, and on modules with one
// fault each, which must fail with a line that names the fault, while the
// validator itself finishes and says so; and interrupted, it leaves no
// group's process running behind it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ValidateRun {
  int exitCode = -1;
  std::string output;
};

std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ValidateRun Validate(const std::string& module, const std::vector<std::string>& options) {
  std::string command = Quote(QVX_FXHOST_PATH) + " validate " + Quote(module);
  for (const std::string& option : options) command += " " + Quote(option);
  ValidateRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t got = 0;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string TestModule(const std::string& variant) {
  return std::string(QVX_VALIDATE_MODULE_DIR) + "/validate_module_" + variant + ".so";
}

std::vector<std::string> FailLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.rfind("FAIL  ", 0) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// True when one line holds every piece, in order, the first at its start.
bool AnyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& pieces) {
  for (const std::string& line : lines) {
    size_t at = 0;
    bool found = line.rfind(pieces.front(), 0) == 0;
    for (const std::string& piece : pieces) {
      if (!found) break;
      at = line.find(piece, at);
      found = at != std::string::npos;
      if (found) at += piece.size();
    }
    if (found) return true;
  }
  return false;
}

TEST(Validate, QuorvalentixPassesAtStrictnessFive) {
  const ValidateRun run = Validate(QVX_MODULE_PATH, {"--strictness", "5"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(FailLines(run.output).empty()) << run.output;
  EXPECT_NE(run.output.find(" 0 failed"), std::string::npos) << run.output;
  // Every group reported checks of its own.
  for (const char* group : {"records", "lifecycle", "parameters", "bad-input", "gl-hygiene"})
    EXPECT_NE(run.output.find(std::string("PASS  ") + group + ": "), std::string::npos) << group << "\n" << run.output;
}

TEST(Validate, ACorrectModuleWithoutTheFrameworkPasses) {
  const ValidateRun run = Validate(TestModule("correct"), {"--strictness", "5", "--seed", "7"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(FailLines(run.output).empty()) << run.output;
}

struct Fault {
  const char* variant;
  const char* timeLimit;            // seconds per group: short where the module hangs every group
  std::vector<std::string> pieces;  // one FAIL line must hold these, in order
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.variant; }

class ValidateFault : public ::testing::TestWithParam<Fault> {};

TEST_P(ValidateFault, FailsWithALineNamingTheFault) {
  const ValidateRun run = Validate(TestModule(GetParam().variant), {"--strictness", "1", "--time-limit", GetParam().timeLimit});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::vector<std::string> failures = FailLines(run.output);
  EXPECT_TRUE(AnyLineHas(failures, GetParam().pieces)) << run.output;
  // The validator finished every group and summed up.
  EXPECT_NE(run.output.find("validate: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(" 0 failed"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("PASS  gl-hygiene: "), std::string::npos) << "later groups still ran\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateFault,
    ::testing::Values(
        Fault{"program_left_bound", "120",
              {"FAIL  lifecycle: create, render and destroy", ": code 17 in cycle 1: program ", " left in use"}},
        Fault{"crash_on_null_record", "120",
              {"FAIL  bad-input: null records are refused", ": the module crashed (",
               ") during code 41 with a null record"}},
        Fault{"hangs_in_frame", "4",
              {"FAIL  lifecycle: create, render and destroy",
               ": no answer within the time limit of 4 s; the group was stopped during code 17 in cycle 1"}},
        Fault{"leaks_gl_objects", "120",
              {"FAIL  lifecycle: every instance destroyed leaves no GL object behind: ", " programs, ",
               " vertex arrays more than before"}},
        Fault{"displays_for_null_instance", "120",
              {"FAIL  bad-input: a null instance handle is refused by every instance code: ",
               "code 7 with a null handle answered 0x0"}}),
    [](const ::testing::TestParamInfo<Fault>& fault) { return std::string(fault.param.variant); });

// The processes whose parent is `parent`, zombies included, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::istringstream rest(line.substr(nameEnd + 1));
    char state = 0;
    pid_t parentId = 0;
    if (rest >> state >> parentId && parentId == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

std::string CommandLine(pid_t process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// SIGTERM while a group hangs: fxhost validate ends the group's process (it
// runs in a process group of its own, so only fxhost hears the terminal),
// removes the group's report and exits with 143 and one line.
TEST(ValidateInterrupt, SigtermEndsTheHangingGroupsProcessAndRemovesItsReport) {
  // Orphans become this process's children, so a group's process left behind shows.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qvx-validate-interrupt-" + std::to_string(getpid()));
  const std::filesystem::path temporary = folder / "tmp";
  const std::string outputPath = (folder / "output.txt").string();
  std::filesystem::create_directories(temporary);
  // Everything the child needs is made before fork.
  const std::string fxhost = QVX_FXHOST_PATH;
  const std::string module = TestModule("hangs_in_frame");
  const std::string temporaryVariable = "TMPDIR=" + temporary.string();
  std::vector<std::string> words = {fxhost, "validate", module, "--strictness", "1", "--time-limit", "600"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t validate = fork();
  ASSERT_GE(validate, 0);
  if (validate == 0) {
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0) _exit(120);
    putenv(const_cast<char*>(temporaryVariable.c_str()));
    execv(argv[0], argv.data());
    _exit(121);
  }

  // The lifecycle group hangs in its first frame, for up to ten minutes.
  bool hanging = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!hanging && std::chrono::steady_clock::now() < deadline) {
    for (pid_t child : ChildrenOf(validate))
      hanging = hanging || CommandLine(child).find("--group lifecycle") != std::string::npos;
    if (!hanging) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(hanging) << "no lifecycle group started\n" << ReadFile(outputPath);
  kill(validate, SIGTERM);
  int status = 0;
  waitpid(validate, &status, 0);

  std::vector<pid_t> leftBehind = ChildrenOf(getpid());
  for (pid_t process : leftBehind) {
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
  }
  const std::string output = ReadFile(outputPath);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << "status " << status << "\n" << output;
  EXPECT_TRUE(leftBehind.empty()) << leftBehind.size() << " group process(es) outlived fxhost validate";
  EXPECT_NE(output.find("fxhost: error: interrupted by SIGTERM"), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "a group's report was left in " << temporary;
  std::filesystem::remove_all(folder);
}

}  // namespace
