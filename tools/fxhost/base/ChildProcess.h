// A program fxhost starts and feeds through its standard input (ffmpeg,
// encoding video), or whose standard output it reads (ffmpeg and ffprobe,
// decoding input). What the program prints otherwise goes to a temporary
// file, read back for error messages. Implemented per platform
// (platform/ChildProcess<Platform>.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fxhost {

class ChildProcess {
 public:
  // Starts the program (a path) with the arguments. With readOutput its
  // standard output comes through Read and only its standard error goes to
  // the temporary file. Throws Error when it cannot.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments, bool readOutput = false);
  ~ChildProcess();  // kills and reaps a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes everything; false when the child no longer reads (it ended or failed).
  bool Write(const void* data, size_t size);
  // Closes the child's input and waits for it; true when it exited with status 0.
  bool Finish();
  // Closes the child's input (it reads end of file) without waiting. Only the
  // thread that writes may call it.
  void CloseInput();
  // Reads up to size bytes of the child's standard output (readOutput only);
  // 0 at its end. Blocks until some bytes come.
  size_t Read(void* data, size_t size);
  // Reads exactly size bytes; false when the output ends before.
  bool ReadAll(void* data, size_t size);
  // Waits for the child to exit, leaving its input alone; true for status 0.
  bool Wait();
  // Ends the child at once and waits for it; writes into its input fail from then on.
  void Kill();
  // The last line the child printed, for error messages.
  std::string LastOutputLine() const;

 private:
  struct Impl;
  Impl* impl = nullptr;
};

}  // namespace fxhost
