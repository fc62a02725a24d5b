// A file of fxhost's own in the system's temporary folder (a copy handed to
// ffmpeg, the first bytes of standard input handed to ffprobe), removed when
// the object goes.
#pragma once

#include <string>

namespace fxhost {

class ScratchFile {
 public:
  // Writes the bytes under a fresh name ending in suffix (".exr"). Throws Error.
  ScratchFile(const std::string& bytes, const std::string& suffix);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path; }

 private:
  std::string path;
};

}  // namespace fxhost
