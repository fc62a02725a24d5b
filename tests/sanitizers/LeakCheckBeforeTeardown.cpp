// Compiled into every test program and fxhost in sanitizer builds only.
//
// LeakSanitizer's own check runs last at exit, after the shared libraries'
// destructors: by then the GL driver stack (the GL and EGL dispatch
// libraries, Mesa, its LLVM JIT, the X client libraries) has torn itself
// down, and the tracer that stops the program's threads to scan its memory
// crashed there now and then ("Tracer caught signal 11"), failing a program
// in which nothing was wrong. So the check is made here instead, from an
// exit handler registered before main runs: it runs after main has returned
// and after the static objects made since are destroyed (fxhost has closed
// its GL context and joined its own threads by then), but before any library
// is finalised. Made once, the check turns LeakSanitizer's own at-exit check
// into a no-op; a leak fails the program exactly as before.
#include <dirent.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// True while another thread of this process is still on its way out (the
// kernel's PF_EXITING flag, or a zombie or dead state): the tracer must not
// meet a thread whose stack and thread-local storage are being taken apart.
bool AnotherThreadIsExiting() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  const std::string self = std::to_string(gettid());
  bool exiting = false;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.' || self == entry->d_name) continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;  // gone since the listing
    char line[1024] = {};
    const size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    // "tid (name) S ppid pgrp session tty tpgid flags ...": the name may hold
    // spaces and parentheses, so fields are counted from its last ')'.
    const char* after = std::strrchr(line, ')');
    if (length == 0 || after == nullptr) continue;
    char state = 0;
    unsigned long flags = 0;
    if (std::sscanf(after + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2) continue;
    constexpr unsigned long kExiting = 0x4;  // PF_EXITING
    if (state == 'Z' || state == 'X' || (flags & kExiting) != 0) exiting = true;
  }
  closedir(tasks);
  return exiting;
}

void CheckLeaksBeforeLibrariesAreFinalised() {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (AnotherThreadIsExiting() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  __lsan_do_leak_check();
}

__attribute__((constructor)) void RegisterEarlyLeakCheck() { std::atexit(CheckLeaksBeforeLibrariesAreFinalised); }

}  // namespace
