#include "tools/fxhost/base/ChildProcess.h"

namespace fxhost {

std::string ChildProcess::LastOutputLine() const {
  std::string text = OutputTail(4096);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const size_t lineStart = text.find_last_of('\n');
  return lineStart == std::string::npos ? text : text.substr(lineStart + 1);
}

}  // namespace fxhost
