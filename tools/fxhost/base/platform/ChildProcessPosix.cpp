/*
 * Runs a program through posix_spawn. Write feeds its standard input through a pipe, Read takes
 * its standard output for kRead, and an unlinked temporary file collects what it prints for
 * OutputTail. WaitAtMost polls for its end and Kill ends it at once; both reap under one mutex, so
 * only one waitpid collects the status.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/System.h"

extern char** environ;

namespace fxhost {

struct ChildProcess::Impl {
  pid_t pid = -1;
  int input = -1;   // our end of the child's standard input
  int output = -1;  // the (unlinked) file the child prints into
  int reading = -1; // our end of the child's standard output, with readOutput
  bool reaped = false;
  std::mutex reaping;  // Kill (another thread) and Wait may meet
  int status = 0;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           ChildOutput destination)
    : impl(new Impl) {
  const bool readOutput = destination == ChildOutput::kRead;
  const bool toReservedOutput = destination == ChildOutput::kReserved;
  int pipeEnds[2];
  int outputEnds[2] = {-1, -1};
  // O_CLOEXEC keeps fxhost's ends out of the child; the dup2 file actions give the child copies
  // without the flag.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    delete impl;
    throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  if (readOutput && pipe2(outputEnds, O_CLOEXEC) != 0) {
    const int code = errno;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    delete impl;
    throw Error(std::string("cannot make a pipe: ") + std::strerror(code));
  }
  char outputName[] = "/tmp/fxhost-child-XXXXXX";
  // Unlinked at once, the file vanishes with its last descriptor. If it cannot be made, output
  // stays -1 and the child's standard error, and for kCaptured its standard output, stay fxhost's
  // own.
  impl->output = mkostemp(outputName, O_CLOEXEC);
  if (impl->output >= 0) unlink(outputName);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  if (readOutput) posix_spawn_file_actions_adddup2(&actions, outputEnds[1], STDOUT_FILENO);
  const int reserved = static_cast<int>(ReservedStandardOutput());
  if (toReservedOutput && reserved >= 0) posix_spawn_file_actions_adddup2(&actions, reserved, STDOUT_FILENO);
  if (impl->output >= 0) {
    // Only kCaptured sends standard output to the file; standard error goes there for every
    // destination.
    if (destination == ChildOutput::kCaptured) posix_spawn_file_actions_adddup2(&actions, impl->output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, impl->output, STDERR_FILENO);
  }
  // A process group of its own: the terminal's Ctrl-C reaches fxhost only,
  // which then ends the child and removes its unfinished file.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes a new group whose id is the child's pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // posix_spawn does not search PATH, so program must be a path; it returns an error number itself
  // instead of setting errno.
  const int spawned = posix_spawn(&impl->pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent's copies of the child's ends are closed, so Write gets EPIPE once the child is gone
  // and Read sees the end once the child closes its output.
  close(pipeEnds[0]);
  if (readOutput) close(outputEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[1]);
    if (readOutput) close(outputEnds[0]);
    if (impl->output >= 0) close(impl->output);
    // A constructor that throws runs no destructor, so impl is freed by hand on each failure.
    delete impl;
    throw Error("cannot start '" + program + "': " + std::strerror(spawned));
  }
  impl->input = pipeEnds[1];
  impl->reading = outputEnds[0];
}

ChildProcess::~ChildProcess() {
  if (!impl->reaped) Kill();
  if (impl->input >= 0) close(impl->input);
  if (impl->output >= 0) close(impl->output);
  if (impl->reading >= 0) close(impl->reading);
  delete impl;
}

bool ChildProcess::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (impl->input < 0) return false;
    const ssize_t written = write(impl->input, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;  // EPIPE: the child is gone (SIGPIPE is ignored, see IgnoreBrokenPipes)
    }
    // write may take fewer bytes than asked; the loop goes on with the rest.
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ChildProcess::Finish() {
  // Closing the input lets a child that reads to the end of its input finish.
  CloseInput();
  return Wait();
}

void ChildProcess::CloseInput() {
  if (impl->input >= 0) {
    close(impl->input);
    impl->input = -1;
  }
}

size_t ChildProcess::Read(void* data, size_t size) {
  if (impl->reading < 0) return 0;
  while (true) {
    const ssize_t got = read(impl->reading, data, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return 0;
  }
}

// Polls rather than blocks, so that a Ctrl-C while waiting ends the child.
ChildEnding ChildProcess::WaitAtMost(double seconds) {
  // In seconds as a double: an infinite limit is never reached, a huge one does not overflow.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    {
      std::lock_guard<std::mutex> lock(impl->reaping);
      if (impl->reaped) break;
      const pid_t ended = waitpid(impl->pid, &impl->status, WNOHANG);
      // An error other than EINTR, such as no such child, also ends the loop, so it cannot spin.
      if (ended == impl->pid || (ended < 0 && errno != EINTR)) {
        impl->reaped = true;
        break;
      }
    }
    if (InterruptSignal() != 0) {
      Kill();
      return {ChildEnding::Kind::kInterrupted, 0, ""};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      Kill();
      return {ChildEnding::Kind::kTimedOut, 0, ""};
    }
    // The lock was released above, so Kill from another thread can take it between polls.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ChildEnding ending;
  if (WIFSIGNALED(impl->status)) {
    const int signal = WTERMSIG(impl->status);
    ending.kind = ChildEnding::Kind::kCrashed;
    ending.crash = "signal " + std::to_string(signal) + ", " + strsignal(signal);
  } else {
    ending.exitCode = WIFEXITED(impl->status) ? WEXITSTATUS(impl->status) : 1;
  }
  return ending;
}

void ChildProcess::Kill() {
  std::lock_guard<std::mutex> lock(impl->reaping);
  if (impl->reaped) return;
  // SIGKILL cannot be caught; the blocking waitpid then reaps the child, retrying when a signal
  // interrupts it.
  kill(impl->pid, SIGKILL);
  // The input stays open: a thread may still be writing into it, and now
  // gets EPIPE. The destructor closes it.
  while (waitpid(impl->pid, &impl->status, 0) < 0 && errno == EINTR) {
  }
  impl->reaped = true;
}

std::string ChildProcess::OutputTail(size_t most) const {
  if (impl->output < 0) return {};
  const off_t size = lseek(impl->output, 0, SEEK_END);
  if (size <= 0) return {};
  // Example: 10000 bytes printed and most 4096 give start 5904 and a 4096-byte read; a short read
  // shrinks the text and a failed one empties it.
  const off_t start = static_cast<size_t>(size) > most ? size - static_cast<off_t>(most) : 0;
  std::string text(static_cast<size_t>(size - start), '\0');
  const ssize_t got = pread(impl->output, text.data(), text.size(), start);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

void EndAtOnceOnCrash() {
  const rlimit noCoreFiles{0, 0};
  // Soft and hard limits of 0: a crash writes no core file, and programs started afterwards
  // inherit the limit.
  setrlimit(RLIMIT_CORE, &noCoreFiles);
}

}  // namespace fxhost
