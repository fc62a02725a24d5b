#include "tools/fxhost/input/StandardInputFeed.h"

#include <thread>
#include <vector>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {

StandardInputFeed::StandardInputFeed() : prefix(std::make_shared<std::string>()) {
  std::vector<char> chunk(1 << 16);
  while (prefix->size() < kPrefixBytes) {
    const size_t got = ReadStandardInput(chunk.data(), std::min(chunk.size(), kPrefixBytes - prefix->size()));
    if (got == 0) {
      complete = true;
      break;
    }
    prefix->append(chunk.data(), got);
  }
  if (prefix->empty()) throw Error("standard input (-i -) is empty");
}

void StandardInputFeed::FeedInto(const std::shared_ptr<ChildProcess>& child) {
  // Detached: a read of a quiet pipe may block for as long as the writer
  // waits, and must not hold up fxhost's end. The thread owns what it uses;
  // a child that is ended makes its writes fail, which ends the thread.
  std::thread([child, bytes = prefix]() {
    bool open = child->Write(bytes->data(), bytes->size());
    std::vector<char> chunk(1 << 16);
    while (open) {
      const size_t got = ReadStandardInput(chunk.data(), chunk.size());
      if (got == 0) break;
      open = child->Write(chunk.data(), got);
    }
    child->CloseInput();
  }).detach();
}

}  // namespace fxhost
