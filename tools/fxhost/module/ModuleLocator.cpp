#include "tools/fxhost/module/ModuleLocator.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/System.h"

namespace fxhost {
namespace {

#if defined(_WIN32)
constexpr const char* kModuleFile = "Quorvalentix.dll";
#else
constexpr const char* kModuleFile = "Quorvalentix.so";
#endif

}  // namespace

std::vector<std::string> DefaultModuleCandidates() {
  std::vector<std::string> candidates;
  const std::string executable = ExecutablePath();
  if (!executable.empty()) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    candidates.push_back((folder / kModuleFile).string());
    candidates.push_back((folder / ".." / ".." / "effect" / kModuleFile).lexically_normal().string());
#ifdef QVX_INSTALL_MODULE_DIR
    candidates.push_back((folder / ".." / QVX_INSTALL_MODULE_DIR / kModuleFile).lexically_normal().string());
#endif
    candidates.push_back((folder / ".." / "lib" / "quorvalentix" / kModuleFile).lexically_normal().string());
  }
#ifdef QVX_BUILT_MODULE_PATH
  candidates.push_back(QVX_BUILT_MODULE_PATH);
#endif
  return candidates;
}

std::string ResolveModulePath(const std::string& requested) {
  if (!requested.empty()) return requested;
  const std::vector<std::string> candidates = DefaultModuleCandidates();
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  std::string searched;
  for (const std::string& candidate : candidates) searched += (searched.empty() ? "" : ", ") + candidate;
  throw Error(std::string("no module given and no ") + kModuleFile + " found (looked in: " + searched +
              "); build the project or name the module");
}

bool LooksLikeLibrary(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char start[4] = {};
  if (!file.read(reinterpret_cast<char*>(start), sizeof start)) return false;
  static const unsigned char kSignatures[][4] = {
      {0x7F, 'E', 'L', 'F'},                                          // ELF
      {0xFE, 0xED, 0xFA, 0xCE}, {0xCE, 0xFA, 0xED, 0xFE},              // Mach-O, 32-bit
      {0xFE, 0xED, 0xFA, 0xCF}, {0xCF, 0xFA, 0xED, 0xFE},              // Mach-O, 64-bit
      {0xCA, 0xFE, 0xBA, 0xBE}};                                       // Mach-O, universal
  for (const auto& signature : kSignatures) {
    if (std::memcmp(start, signature, sizeof start) == 0) return true;
  }
  return start[0] == 'M' && start[1] == 'Z';  // PE
}

}  // namespace fxhost
