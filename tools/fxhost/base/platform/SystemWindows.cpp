#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);  // truncated: ask again with more room
  }
}

bool StandardErrorIsTerminal() {
  // A console answers GetConsoleMode; a pipe, a file or NUL does not.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  return 80;
}

namespace {

bool IsFile(const std::filesystem::path& candidate) {
  std::error_code error;
  return std::filesystem::is_regular_file(candidate, error);
}

// The candidate itself, or with one of the executable extensions (PATHEXT)
// when it has none: "ffmpeg" names ffmpeg.exe.
std::string ExistingProgram(const std::filesystem::path& candidate) {
  if (candidate.has_extension() && IsFile(candidate)) return candidate.string();
  const char* extensions = std::getenv("PATHEXT");
  std::stringstream list(extensions != nullptr ? extensions : ".COM;.EXE;.BAT;.CMD");
  std::string extension;
  while (std::getline(list, extension, ';')) {
    if (extension.empty()) continue;
    std::filesystem::path withExtension = candidate;
    withExtension += extension;
    if (IsFile(withExtension)) return withExtension.string();
  }
  return {};
}

}  // namespace

std::string FindProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find_first_of("/\\:") != std::string::npos) return ExistingProgram(program);
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ';')) {
    if (folder.empty()) continue;
    const std::string found = ExistingProgram(std::filesystem::path(folder) / program);
    if (!found.empty()) return found;
  }
  return {};
}

// Windows raises no signal for a pipe whose reader died: the write itself
// fails, which is the answer fxhost wants.
size_t ReadStandardInput(void* data, size_t size) {
  // The handle itself, not the C runtime's text-mode stdin: bytes unchanged.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return 0;
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(input, data, chunk, &got, nullptr)) return 0;  // ERROR_BROKEN_PIPE: the writer is done
  return got;
}

void IgnoreBrokenPipes() {}

namespace {

// Runs on a thread of its own that the console starts. Ctrl-C counts as
// SIGINT and Ctrl-Break as SIGTERM; a second request, and closing the
// console window (which ends the process a few seconds later whatever the
// handler does), get Windows' default: the process ends at once, and an
// unfinished file may stay behind under its hidden temporary name.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  return NoteInterrupt(event == CTRL_C_EVENT ? 2 : 15) ? TRUE : FALSE;
}

HANDLE reservedOutput = INVALID_HANDLE_VALUE;

}  // namespace

void CatchInterrupts(bool on) { SetConsoleCtrlHandler(OnConsoleControl, on ? TRUE : FALSE); }

bool IdentifyFile(const std::string& path, FileIdentity* identity) {
  const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return false;
  identity->device = information.dwVolumeSerialNumber;
  identity->file = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void ReserveStandardOutput() {
  if (reservedOutput != INVALID_HANDLE_VALUE) return;
  std::fflush(stdout);
  // Inheritable: the child that writes the frames gets it as its output.
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &reservedOutput, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    reservedOutput = INVALID_HANDLE_VALUE;
    return;
  }
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  _dup2(_fileno(stderr), _fileno(stdout));
}

intptr_t ReservedStandardOutput() {
  return reservedOutput == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(reservedOutput);
}

}  // namespace fxhost
