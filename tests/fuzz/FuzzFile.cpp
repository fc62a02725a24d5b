/*
 * Writes each fuzz input over one scratch file whose name joins the temporary folder, the process
 * id and the extension, so processes running side by side get different files. A function-local
 * static remembers the current path: a changed path deletes the old file first, and its destructor
 * deletes the last file when the process exits normally.
 */
#include "tests/fuzz/FuzzFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qvx::fuzz {
namespace {

// Removed when the process ends normally (libFuzzer's time limit included).
struct ScratchPath {
  std::string path;
  ~ScratchPath() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

}  // namespace

std::string WriteScratchFile(const uint8_t* data, size_t size, const std::string& extension) {
  const char* folder = std::getenv("TMPDIR");
  static ScratchPath scratch;
  const std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                           "/qvx-fuzz-" + std::to_string(getpid()) + extension;
  if (scratch.path != path) {
    if (!scratch.path.empty()) std::remove(scratch.path.c_str());
    scratch.path = path;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace qvx::fuzz
