// A program fxhost starts and feeds through its standard input (ffmpeg,
// encoding video; the encoded stream may go on to another program), whose
// standard output it reads (ffmpeg and ffprobe, decoding input), or which it
// only waits for, at most for a while (fxhost itself, running one group of
// validate's checks). What the program prints otherwise goes to a temporary
// file, read back for error messages. The program does not see the
// terminal's Ctrl-C: fxhost ends it itself, after noticing the request.
// Implemented per platform (platform/ChildProcess<Platform>.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fxhost {

// How a child ended.
struct ChildEnding {
  enum class Kind {
    kExited,       // on its own, with exitCode
    kCrashed,      // by a signal (POSIX) or an exception code (Windows), said in crash
    kTimedOut,     // still running at the time limit: killed
    kInterrupted,  // an interrupt request (Interrupt.h) ended the wait: killed
  };
  Kind kind = Kind::kExited;
  int exitCode = 0;   // kExited
  std::string crash;  // kCrashed: "signal 11, Segmentation fault" or "exception 0xC0000005, access violation"

  bool Succeeded() const { return kind == Kind::kExited && exitCode == 0; }
};

// Where a child's standard output goes.
enum class ChildOutput {
  kCaptured,  // with its standard error into the temporary file
  kReserved,  // to the standard output ReserveStandardOutput kept (frames for another program)
  kRead,      // through Read; only its standard error goes to the temporary file
};

class ChildProcess {
 public:
  // Starts the program (a path) with the arguments, its standard output going
  // where the destination says. Throws Error when it cannot.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               ChildOutput destination = ChildOutput::kCaptured);
  ~ChildProcess();  // kills and reaps a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes everything; false when the child no longer reads (it ended or failed).
  bool Write(const void* data, size_t size);
  // Closes the child's input and waits for it; true when it exited with
  // status 0. An interrupt request (Interrupt.h) ends the wait: the child is
  // killed and the answer is false.
  bool Finish();
  // Closes the child's input (it reads end of file) without waiting. Only the
  // thread that writes may call it.
  void CloseInput();
  // Reads up to size bytes of the child's standard output (ChildOutput::kRead
  // only); 0 at its end. Blocks until some bytes come.
  size_t Read(void* data, size_t size);
  // Reads exactly size bytes; false when the output ends before.
  bool ReadAll(void* data, size_t size);
  // Everything the child still writes to its standard output, to its end.
  std::string ReadToEnd();
  // Waits for the child to exit, leaving its input alone; true for status 0.
  // An interrupt request ends the wait as in Finish.
  bool Wait();
  // Waits at most `seconds` (no limit when infinite) for the child to exit,
  // leaving its input alone; a child still running then is killed. An
  // interrupt request ends the wait as in Finish.
  ChildEnding WaitAtMost(double seconds);
  // Ends the child at once and waits for it; writes into its input fail from then on.
  void Kill();
  // The last line the child printed into the temporary file, for error messages.
  std::string LastOutputLine() const;
  // The last `most` bytes of the temporary file.
  std::string OutputTail(size_t most) const;

 private:
  struct Impl;
  Impl* impl = nullptr;
};

// Called first in a child whose parent reports its crash (a group of
// validate's checks): a crash must end it at once with a status the parent
// can read, not wait for a debugger (Windows, Wine) or write a core file
// (POSIX).
void EndAtOnceOnCrash();

}  // namespace fxhost
