// fxhost's standard input as a picture source (-i -). The first bytes are
// read at once: when the whole input fits in them it is kept as a file and
// read like any other (its frames counted, a sequence restarted); otherwise
// ffprobe learns the format from those first bytes, and ffmpeg then gets them
// followed by the rest of the stream as it arrives.
#pragma once

#include <memory>
#include <string>

namespace fxhost {

class ChildProcess;

class StandardInputFeed {
 public:
  // Reads up to kPrefixBytes. Throws Error when standard input is empty.
  StandardInputFeed();

  static constexpr size_t kPrefixBytes = size_t{16} << 20;

  // True when the input ended within the first bytes.
  bool Complete() const { return complete; }
  const std::string& Prefix() const { return *prefix; }

  // Writes the first bytes and then the rest of standard input into the
  // child's input, on a thread of its own, and closes it at the end. Once.
  void FeedInto(const std::shared_ptr<ChildProcess>& child);

 private:
  std::shared_ptr<std::string> prefix;
  bool complete = false;
};

}  // namespace fxhost
