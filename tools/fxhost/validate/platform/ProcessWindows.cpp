/*
 * Does the same job on Windows: a temporary file is created with delete-on-close, an inheritable
 * write handle to it becomes the child's stdout and stderr, and a second, read-only handle stays
 * with the parent. The child is started with CreateProcessA, waited on up to the limit and
 * terminated if it runs over. Exit codes in the exception range are read as crashes and named by
 * DescribeException. PrepareGroupChild, for the process that calls it, turns off error dialogs and
 * makes an unhandled exception end the process with the exception's code as its exit code, which
 * is what the classification here looks for.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/fxhost/validate/Process.h"
#include "tools/fxhost/base/platform/WindowsCommandLine.h"

namespace fxhost {
namespace {

// Exit codes from 0xC0000000 up are the system's exception codes: a crash.
std::string DescribeException(DWORD code) {
  // Codes not listed below keep this generic name but still print their number.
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
  // %08lX pads to eight hex digits, so 0xC0000005 gives "exception 0xC0000005, access violation",
  // well inside 64 bytes.
  std::snprintf(text, sizeof text, "exception 0x%08lX, %s", static_cast<unsigned long>(code), name);
  return text;
}

std::string ReadTail(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) return {};
  // Keeps only the last 4096 bytes: a 10000-byte file is read from offset 5904.
  const LONGLONG start = size.QuadPart > 4096 ? size.QuadPart - 4096 : 0;
  std::string text(static_cast<size_t>(size.QuadPart - start), '\0');
  LARGE_INTEGER position{};
  position.QuadPart = start;
  DWORD got = 0;
  // Seeking moves only this read handle's pointer, not the child's write position.
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) ||
      !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) {
    return {};
  }
  text.resize(got);
  return text;
}

}  // namespace

ChildOutcome RunChildWithTimeLimit(const std::string& program, const std::vector<std::string>& arguments,
                                   double timeLimitSeconds) {
  ChildOutcome outcome;
  // The TRUE inherit flag, together with bInheritHandles in CreateProcessA, is what hands the
  // write handle to the child.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  // GetTempPathA returns the required size when the buffer is too small, so a result over MAX_PATH
  // is treated as failure.
  const DWORD folderLength = GetTempPathA(sizeof folder, folder);
  // A unique value of 0 makes GetTempFileNameA create an empty file to reserve the name, which
  // CREATE_ALWAYS below then overwrites.
  if (folderLength == 0 || folderLength > MAX_PATH || GetTempFileNameA(folder, "fxv", 0, name) == 0) {
    outcome.problem = "cannot make a temporary file";
    return outcome;
  }
  // Delete sharing is needed so the file can be opened a second time while a delete-on-close
  // handle to it is open.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE childOutput = CreateFileA(name, GENERIC_WRITE, share, &inheritable, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (childOutput == INVALID_HANDLE_VALUE) {
    outcome.problem = "cannot make a temporary file";
    return outcome;
  }
  // This handle is not inheritable. If it cannot be opened, the child still runs and the output
  // simply stays empty.
  HANDLE ourOutput = CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = childOutput;
  startup.hStdError = childOutput;
  std::string commandLine = QuoteArgument(program);
  for (const std::string& argument : arguments) commandLine += " " + QuoteArgument(argument);
  PROCESS_INFORMATION started{};
  // No error dialog when the module crashes the child: the parent reports it.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const BOOL created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                     nullptr, nullptr, &startup, &started);
  SetErrorMode(previousMode);
  // The child holds its own inherited copy, so the parent's write handle can close now.
  CloseHandle(childOutput);
  if (!created) {
    outcome.problem = "cannot start '" + program + "': Windows error " + std::to_string(GetLastError());
    if (ourOutput != INVALID_HANDLE_VALUE) CloseHandle(ourOutput);
    return outcome;
  }
  // Only the process handle is needed for waiting and reading the exit code.
  CloseHandle(started.hThread);

  // The limit is converted to milliseconds, 2.5 s becoming 2500. A timeout and a failed wait both
  // lead to termination.
  const DWORD waited = WaitForSingleObject(started.hProcess, static_cast<DWORD>(timeLimitSeconds * 1000.0));
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(started.hProcess, 1);
    // Waiting after TerminateProcess makes sure the child is gone before its output is read.
    WaitForSingleObject(started.hProcess, INFINITE);
    outcome.ending = ChildOutcome::Ending::kTimedOut;
  } else {
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    // The breakpoint code lies below 0xC0000000, so it is matched on its own.
    if (code >= 0xC0000000 || code == 0x80000003) {
      outcome.ending = ChildOutcome::Ending::kCrashed;
      outcome.crash = DescribeException(code);
    } else {
      outcome.ending = ChildOutcome::Ending::kExited;
      outcome.exitCode = static_cast<int>(code);
    }
  }
  CloseHandle(started.hProcess);
  // The delete-on-close file is removed once this last handle closes.
  if (ourOutput != INVALID_HANDLE_VALUE) {
    outcome.output = ReadTail(ourOutput);
    CloseHandle(ourOutput);
  }
  return outcome;
}

void PrepareGroupChild() {
  // Inherited by any process this one starts as well.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  // Ends the process with the exception's code before the system offers it
  // to a debugger; the parent reads the code as the crash.
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* exception) -> LONG {
    // The exception code becomes the exit code, so an access violation exits with 0xC0000005,
    // which RunChildWithTimeLimit then reports as a crash.
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
  });
}

}  // namespace fxhost
