// The few operating-system facts fxhost needs, implemented per platform
// (platform/System<Platform>.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fxhost {

// The running executable's own path, or an empty text when it cannot be found.
std::string ExecutablePath();

// Whether standard error is a terminal (progress bars go only there), and its
// width in columns (80 when it cannot be asked).
bool StandardErrorIsTerminal();
int TerminalColumns();

// The full path of a program found on PATH (or the argument itself when it
// names a file with a directory part and that file is executable); empty
// when there is none.
std::string FindProgram(const std::string& program);

// Reads up to size bytes of fxhost's own standard input, unchanged (binary
// on every platform); 0 at its end or on an error.
size_t ReadStandardInput(void* data, size_t size);

// Called once at start: writing into a pipe whose reader died (a crashed
// encoder) must be an error answer, not a signal that kills fxhost.
void IgnoreBrokenPipes();

// Installs (true) or removes (false) the handlers that turn Ctrl-C and
// termination requests into NoteInterrupt calls (see Interrupt.h).
void CatchInterrupts(bool on);

// Which file a path names, links followed: two paths name the same file
// (a hard link, a symbolic link, "./x" and "x") exactly when their
// identities are equal.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : file < other.file;
  }
};
// False when the path names no existing file.
bool IdentifyFile(const std::string& path, FileIdentity* identity);

// Whether standard output is a terminal (binary frames must not go there).
bool StandardOutputIsTerminal();

// Keeps the process's standard output for a child program alone (frames
// piped on to another program): fxhost's own writes to standard output go to
// standard error from then on. Answers the kept output (a file descriptor,
// or a HANDLE on Windows) for ChildProcess; -1 before the first call.
void ReserveStandardOutput();
intptr_t ReservedStandardOutput();

}  // namespace fxhost
