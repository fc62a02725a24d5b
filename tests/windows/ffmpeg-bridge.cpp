// ffmpeg.exe / ffprobe.exe for the Windows stage under Wine: a Windows program
// that runs the system's (Linux) ffmpeg or ffprobe for fxhost.exe.
//
// Wine starts a Linux program from a Windows one, but gives it neither the
// handles for its input and output nor a process handle to wait on. So this
// bridge hands everything over through files: it saves its standard input
// first when the arguments read it ("pipe:0"), runs the Linux program through
// /bin/sh with its output, errors and exit status going to files, waits for
// the status file, then copies output and errors to its own and exits with
// that status. Z:\ paths in the arguments (Wine's drive for /) become Linux
// paths. Not a streaming pipe: enough for the stage's short clips.
//   build: x86_64-w64-mingw32-g++-posix -static -O1 -o ffmpeg.exe ffmpeg-bridge.cpp
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "Z:\a\b" anywhere in an argument (also after "file:") becomes "/a/b".
std::string LinuxPaths(std::string text) {
  size_t at = text.find("Z:\\");
  if (at == std::string::npos) return text;
  text.erase(at, 2);
  for (size_t i = at; i < text.size(); ++i)
    if (text[i] == '\\') text[i] = '/';
  return text;
}

// One word for /bin/sh, in single quotes.
std::string ShellWord(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One argument on a Windows command line, as the C runtime splits it.
std::string WindowsArgument(const std::string& text) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Copies a file to one of our standard handles.
void CopyTo(const std::string& path, DWORD which) {
  HANDLE out = GetStdHandle(which);
  std::ifstream file(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0) {
    const char* bytes = buffer.data();
    DWORD left = static_cast<DWORD>(file.gcount());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteFile(out, bytes, left, &written, nullptr)) return;
      bytes += written;
      left -= written;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string selfPath = self;
  const size_t slash = selfPath.find_last_of('\\');
  const std::string folder = selfPath.substr(0, slash);
  std::string program = selfPath.substr(slash + 1);
  program = program.substr(0, program.find('.'));  // ffmpeg or ffprobe

  // A work folder of this run, beside the bridge.
  const std::string work = folder + "\\run-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount64());
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string linuxWork = LinuxPaths(work);

  bool readsInput = false;
  std::string command = "exec /usr/bin/" + program;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "pipe:0") readsInput = true;
    command += " " + ShellWord(LinuxPaths(argument));
  }

  if (readsInput) {
    std::ofstream saved(work + "\\input", std::ios::binary);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::vector<char> buffer(1 << 20);
    DWORD got = 0;
    while (ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
      saved.write(buffer.data(), got);
  }
  const std::string redirect = (readsInput ? " <" + ShellWord(linuxWork + "/input") : std::string(" </dev/null")) +
                               " >" + ShellWord(linuxWork + "/output") + " 2>" + ShellWord(linuxWork + "/errors");
  // The status is written under another name and renamed: it appears whole.
  const std::string script = "(" + command + redirect + "); echo $? >" + ShellWord(linuxWork + "/status.part") +
                             "; mv " + ShellWord(linuxWork + "/status.part") + " " + ShellWord(linuxWork + "/status");

  std::string line = WindowsArgument("/bin/sh") + " -c " + WindowsArgument(script);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    std::fprintf(stderr, "ffmpeg bridge: cannot start /bin/sh (Windows error %lu)\n", GetLastError());
    return 1;
  }
  const std::string status = work + "\\status";
  while (!Exists(status)) Sleep(10);

  CopyTo(work + "\\output", STD_OUTPUT_HANDLE);
  CopyTo(work + "\\errors", STD_ERROR_HANDLE);
  int exitCode = 1;
  std::ifstream(status) >> exitCode;
  for (const char* name : {"\\input", "\\output", "\\errors", "\\status"}) DeleteFileA((work + name).c_str());
  RemoveDirectoryA(work.c_str());
  return exitCode;
}
