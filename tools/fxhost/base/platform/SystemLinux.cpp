/*
 * Linux implementations of the host's system queries: the executable's path, terminal checks and
 * width, a PATH search, standard-input reads that retry on EINTR, and file identity by device and
 * inode. CatchInterrupts installs a handler for SIGINT, SIGTERM and SIGHUP that records requests,
 * and ReserveStandardOutput keeps the real standard output on a separate descriptor while
 * descriptor 1 is pointed at standard error; ReservedStandardOutput then reports that descriptor,
 * or -1.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {

std::string ExecutablePath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  // Falls back to 80 columns when standard error is not a terminal or reports a width of zero.
  return 80;
}

std::string FindProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) {
    return access(program.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(program) ? program : std::string();
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry means the current directory: PATH "/usr/bin::/bin" tries /usr/bin/x,
    // then ./x, then /bin/x.
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    std::error_code error;
    if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

size_t ReadStandardInput(void* data, size_t size) {
  while (true) {
    const ssize_t got = read(STDIN_FILENO, data, size);
    if (got >= 0) return static_cast<size_t>(got);
    // A read interrupted by a signal is retried; any other failure reads as end of input.
    if (errno != EINTR) return 0;
  }
}

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe work: an atomic store, and for a second request
// the default action.
extern "C" void OnInterruptSignal(int signal) {
  if (!NoteInterrupt(signal)) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
}

int reservedOutput = -1;

}  // namespace

void CatchInterrupts(bool on) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // Interrupted system calls restart: the note is looked at by polling, and
  // library code (stdio, libpng) need not expect EINTR.
  action.sa_flags = SA_RESTART;
  action.sa_handler = on ? OnInterruptSignal : SIG_DFL;
  for (int signal : kInterruptSignals) sigaction(signal, &action, nullptr);
}

bool IdentifyFile(const std::string& path, FileIdentity* identity) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  identity->device = static_cast<uint64_t>(status.st_dev);
  identity->file = static_cast<uint64_t>(status.st_ino);
  return true;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ReserveStandardOutput() {
  if (reservedOutput >= 0) return;
  std::fflush(stdout);
  // Flushed first so buffered output reaches the real destination. The copy takes the lowest free
  // descriptor of at least 3, closed on exec, and only then does descriptor 1 become standard
  // error, so a failed copy leaves output untouched and a later call tries again.
  reservedOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (reservedOutput >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

intptr_t ReservedStandardOutput() { return reservedOutput; }

}  // namespace fxhost
