#include <windows.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/platform/WindowsCommandLine.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {
namespace {

std::string ErrorText(DWORD code) { return "Windows error " + std::to_string(code); }

// Exit codes from 0xC0000000 up are the system's exception codes: a crash.
bool IsExceptionCode(DWORD code) { return code >= 0xC0000000 || code == 0x80000003; }

std::string DescribeException(DWORD code) {
  const char* name = "unhandled exception";
  switch (code) {
    case 0xC0000005: name = "access violation"; break;
    case 0xC00000FD: name = "stack overflow"; break;
    case 0xC0000094: name = "integer division by zero"; break;
    case 0xC000001D: name = "illegal instruction"; break;
    case 0xC0000409: name = "stack buffer overrun"; break;
    case 0x80000003: name = "breakpoint"; break;
    default: break;
  }
  char text[64];
  std::snprintf(text, sizeof text, "exception 0x%08lX, %s", static_cast<unsigned long>(code), name);
  return text;
}

}  // namespace

struct ChildProcess::Impl {
  HANDLE process = nullptr;
  HANDLE input = nullptr;   // our end of the child's standard input
  HANDLE output = nullptr;  // our reading handle on the file the child prints into
  HANDLE reading = nullptr; // our end of the child's standard output, with ChildOutput::kRead
  bool reaped = false;
  std::mutex reaping;  // Kill (another thread) and Wait may meet
  DWORD exitCode = 1;

  void CloseAll() {
    for (HANDLE* handle : {&process, &input, &output, &reading}) {
      if (*handle != nullptr) CloseHandle(*handle);
      *handle = nullptr;
    }
  }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           ChildOutput destination)
    : impl(new Impl) {
  const bool readOutput = destination == ChildOutput::kRead;
  const bool toReservedOutput = destination == ChildOutput::kReserved;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = nullptr;
  // Only the child's end is inherited: were ours, the child would never see
  // its input end.
  if (!CreatePipe(&childInput, &impl->input, &inheritable, 0) ||
      !SetHandleInformation(impl->input, HANDLE_FLAG_INHERIT, 0)) {
    const DWORD code = GetLastError();
    if (childInput != nullptr) CloseHandle(childInput);
    impl->CloseAll();
    delete impl;
    throw Error("cannot make a pipe: " + ErrorText(code));
  }
  HANDLE childStandardOutput = nullptr;
  if (readOutput && (!CreatePipe(&impl->reading, &childStandardOutput, &inheritable, 1 << 20) ||
                     !SetHandleInformation(impl->reading, HANDLE_FLAG_INHERIT, 0))) {
    const DWORD code = GetLastError();
    CloseHandle(childInput);
    if (childStandardOutput != nullptr) CloseHandle(childStandardOutput);
    impl->CloseAll();
    delete impl;
    throw Error("cannot make a pipe: " + ErrorText(code));
  }

  // The child's output: a temporary file that goes away with its last handle.
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  HANDLE childOutput = INVALID_HANDLE_VALUE;
  const DWORD folderLength = GetTempPathA(sizeof folder, folder);
  if (folderLength > 0 && folderLength <= MAX_PATH && GetTempFileNameA(folder, "fxc", 0, name) != 0) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    childOutput = CreateFileA(name, GENERIC_WRITE, share, &inheritable, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (childOutput != INVALID_HANDLE_VALUE) {
      impl->output = CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
      if (impl->output == INVALID_HANDLE_VALUE) impl->output = nullptr;
    }
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  const bool haveOutput = childOutput != INVALID_HANDLE_VALUE;
  startup.hStdOutput = readOutput ? childStandardOutput : haveOutput ? childOutput : GetStdHandle(STD_OUTPUT_HANDLE);
  // Kept inheritable by ReserveStandardOutput.
  if (toReservedOutput && ReservedStandardOutput() != -1) {
    startup.hStdOutput = reinterpret_cast<HANDLE>(ReservedStandardOutput());
  }
  startup.hStdError = haveOutput ? childOutput : GetStdHandle(STD_ERROR_HANDLE);

  std::string commandLine = QuoteArgument(program);
  for (const std::string& argument : arguments) commandLine += " " + QuoteArgument(argument);
  PROCESS_INFORMATION started{};
  // The child inherits the error mode: a crash ends it with its exception
  // code instead of opening a dialog nobody may be there to close.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const BOOL created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
  const DWORD code = GetLastError();
  SetErrorMode(previousMode);
  CloseHandle(childInput);
  if (haveOutput) CloseHandle(childOutput);
  if (childStandardOutput != nullptr) CloseHandle(childStandardOutput);
  if (!created) {
    impl->CloseAll();
    delete impl;
    throw Error("cannot start '" + program + "': " + ErrorText(code));
  }
  if (started.hThread != nullptr) CloseHandle(started.hThread);
  if (started.hProcess == nullptr) {
    // Wine starts a Linux program named like an .exe this way: it runs, but
    // with neither the handles given for its input and output nor a process
    // to wait for, so nothing it prints or answers would ever arrive.
    impl->CloseAll();
    delete impl;
    throw Error("cannot start '" + program +
                "': it runs without a process handle and without the given input and output (under Wine: a "
                "Linux program, not a Windows one)");
  }
  impl->process = started.hProcess;
}

ChildProcess::~ChildProcess() {
  if (!impl->reaped) Kill();
  impl->CloseAll();
  delete impl;
}

bool ChildProcess::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (impl->input == nullptr) return false;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // Fails with ERROR_NO_DATA or ERROR_BROKEN_PIPE once the child is gone.
    if (!WriteFile(impl->input, bytes, chunk, &written, nullptr)) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

bool ChildProcess::Finish() {
  CloseInput();
  return Wait();
}

void ChildProcess::CloseInput() {
  if (impl->input != nullptr) {
    CloseHandle(impl->input);
    impl->input = nullptr;
  }
}

size_t ChildProcess::Read(void* data, size_t size) {
  if (impl->reading == nullptr) return 0;
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  // Fails with ERROR_BROKEN_PIPE once the child has closed its output.
  if (!ReadFile(impl->reading, data, chunk, &got, nullptr)) return 0;
  return got;
}

// CREATE_NO_WINDOW leaves the child without the console, so Ctrl-C reaches
// fxhost alone; the wait looks at the request now and then, holding the lock
// only while it looks at the child, so that Kill can take it.
ChildEnding ChildProcess::WaitAtMost(double seconds) {
  // In seconds as a double: an infinite limit is never reached, a huge one does not overflow.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    {
      std::lock_guard<std::mutex> lock(impl->reaping);
      if (impl->reaped) break;
      if (WaitForSingleObject(impl->process, 20) != WAIT_TIMEOUT) {
        if (!GetExitCodeProcess(impl->process, &impl->exitCode)) impl->exitCode = 1;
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
  }
  ChildEnding ending;
  if (IsExceptionCode(impl->exitCode)) {
    ending.kind = ChildEnding::Kind::kCrashed;
    ending.crash = DescribeException(impl->exitCode);
  } else {
    ending.exitCode = static_cast<int>(impl->exitCode);
  }
  return ending;
}

void ChildProcess::Kill() {
  std::lock_guard<std::mutex> lock(impl->reaping);
  if (impl->reaped) return;
  TerminateProcess(impl->process, 1);
  // The input stays open: a thread may still be writing into it, and now
  // fails. The destructor closes it.
  WaitForSingleObject(impl->process, INFINITE);
  impl->exitCode = 1;
  impl->reaped = true;
}

std::string ChildProcess::OutputTail(size_t most) const {
  if (impl->output == nullptr) return {};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(impl->output, &size) || size.QuadPart <= 0) return {};
  const LONGLONG start = size.QuadPart > static_cast<LONGLONG>(most) ? size.QuadPart - static_cast<LONGLONG>(most) : 0;
  std::string text(static_cast<size_t>(size.QuadPart - start), '\0');
  LARGE_INTEGER position{};
  position.QuadPart = start;
  DWORD got = 0;
  // Our own handle, with its own file position: the child's is untouched.
  if (!SetFilePointerEx(impl->output, position, nullptr, FILE_BEGIN) ||
      !ReadFile(impl->output, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) {
    return {};
  }
  text.resize(got);
  return text;
}

void EndAtOnceOnCrash() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  // Ends the process with the exception's code before the system offers it
  // to a debugger; the parent reads the code as the crash.
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* exception) -> LONG {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
  });
}

}  // namespace fxhost
