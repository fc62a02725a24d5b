/*
 * Writes given bytes to a freshly named temporary file and deletes that file with the object,
 * ignoring removal errors.
 */
#include "tools/fxhost/base/ScratchFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

std::string FreshName(const std::string& suffix) {
  // The per-process seed keeps names apart between runs; the atomic counter keeps them apart
  // between calls, even from several threads.
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed =
      (static_cast<uint64_t>(std::random_device{}()) << 32) ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char name[64];
  std::snprintf(name, sizeof name, "fxhost-%016llx-%llu", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(counter++));
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  // Without a temporary folder the file goes into the current folder.
  if (error) folder = ".";
  return (folder / (name + suffix)).string();
}

}  // namespace

ScratchFile::ScratchFile(const std::string& bytes, const std::string& suffix) : path(FreshName(suffix)) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checked after close, so a failure while flushing is caught too; a throwing constructor runs no
  // destructor, hence the removal here.
  if (!file) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw Error("cannot write the temporary file '" + path + "'");
  }
}

ScratchFile::~ScratchFile() {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace fxhost
