/*
 * Platform-independent helpers built on the per-platform Read, OutputTail and WaitAtMost: reading
 * exact or complete output, waiting with no time limit, and picking out the last printed line for
 * error messages.
 */
#include "tools/fxhost/base/ChildProcess.h"

#include <limits>

namespace fxhost {

std::string ChildProcess::LastOutputLine() const {
  std::string text = OutputTail(4096);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const size_t lineStart = text.find_last_of('\n');
  return lineStart == std::string::npos ? text : text.substr(lineStart + 1);
}

bool ChildProcess::Wait() { return WaitAtMost(std::numeric_limits<double>::infinity()).Succeeded(); }

bool ChildProcess::ReadAll(void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const size_t got = Read(bytes, size);
    if (got == 0) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

std::string ChildProcess::ReadToEnd() {
  std::string text;
  char chunk[4096];
  size_t got = 0;
  while ((got = Read(chunk, sizeof chunk)) > 0) text.append(chunk, got);
  return text;
}

}  // namespace fxhost
