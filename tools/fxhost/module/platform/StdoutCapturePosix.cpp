/*
 * While active, redirects descriptor 1 into an anonymous temporary file, so writes from any code
 * in the process are caught, not only C++ streams. Finish restores the saved descriptor and reads
 * the file back.
 */
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "tools/fxhost/module/StdoutCapture.h"

namespace fxhost {

struct StdoutCapture::Impl {
  int savedDescriptor = -1;
  std::FILE* file = nullptr;
};

StdoutCapture::StdoutCapture() : impl(new Impl) {
  // Flushing first sends text written before the capture to the real output rather than the file.
  std::cout.flush();
  std::fflush(stdout);
  impl->file = std::tmpfile();
  if (impl->file == nullptr) return;
  impl->savedDescriptor = dup(STDOUT_FILENO);
  if (impl->savedDescriptor < 0 || dup2(fileno(impl->file), STDOUT_FILENO) < 0) {
    if (impl->savedDescriptor >= 0) close(impl->savedDescriptor);
    impl->savedDescriptor = -1;
  }
}

StdoutCapture::~StdoutCapture() {
  Finish();
  if (impl->file != nullptr) std::fclose(impl->file);
  delete impl;
}

std::string StdoutCapture::Finish() {
  // savedDescriptor below 0 means either no redirect happened or Finish already ran, so later
  // calls answer empty.
  if (impl->savedDescriptor < 0) return {};
  std::cout.flush();
  std::fflush(stdout);
  dup2(impl->savedDescriptor, STDOUT_FILENO);
  close(impl->savedDescriptor);
  impl->savedDescriptor = -1;
  std::string text;
  std::rewind(impl->file);
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, impl->file)) > 0) text.append(buffer, got);
  return text;
}

}  // namespace fxhost
