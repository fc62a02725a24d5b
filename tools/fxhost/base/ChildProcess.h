// A program fxhost starts and feeds through its standard input (ffmpeg,
// encoding video). What the program prints goes to a temporary file, read
// back for error messages; a program that writes frames on to another
// program gets the standard output ReserveStandardOutput kept instead. The
// program does not see the terminal's Ctrl-C: fxhost ends it itself, after
// noticing the request. Implemented per platform (platform/ChildProcess<Platform>.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fxhost {

class ChildProcess {
 public:
  // Starts the program (a path) with the arguments. Throws Error when it cannot.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               bool toReservedOutput = false);
  ~ChildProcess();  // kills and reaps a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes everything; false when the child no longer reads (it ended or failed).
  bool Write(const void* data, size_t size);
  // Closes the child's input and waits for it; true when it exited with
  // status 0. An interrupt request (Interrupt.h) ends the wait: the child is
  // killed and the answer is false.
  bool Finish();
  // Ends the child at once and waits for it; writes into its input fail from then on.
  void Kill();
  // The last line the child printed, for error messages.
  std::string LastOutputLine() const;
  // The last `most` bytes the child printed (standard output and error
  // together), e.g. the whole answer of a program that prints little.
  std::string OutputTail(size_t most) const;

 private:
  struct Impl;
  Impl* impl = nullptr;
};

}  // namespace fxhost
