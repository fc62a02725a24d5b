/*
 * Finds the module file when the user names none, by trying an ordered list of candidate paths
 * built around the executable's folder and build settings. A named file that exists is checked
 * with RequireLoadableModule before it is returned. The same candidate list drives both the search
 * and the error message.
 */
#include "tools/fxhost/module/ModuleLocator.h"

#include <filesystem>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/module/ModuleFile.h"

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
  // With no executable path, only the compiled-in build path is tried, if there is one. The list
  // may then be empty.
  if (!executable.empty()) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    candidates.push_back((folder / kModuleFile).string());
    // lexically_normal folds the "../.." steps as text, so <build>/tools/fxhost/../../effect
    // becomes <build>/effect without touching the disk.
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
  if (!requested.empty()) {
    // A missing file is reported by the loader; one that exists is judged
    // here already, before any child process or window is made for it.
    std::error_code error;
    if (std::filesystem::exists(requested, error)) RequireLoadableModule(requested);
    return requested;
  }
  const std::vector<std::string> candidates = DefaultModuleCandidates();
  for (const std::string& candidate : candidates) {
    std::error_code error;
    // The error_code form never throws. A folder or an unreadable path counts as absent, and the
    // first hit in list order wins.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  std::string searched;
  for (const std::string& candidate : candidates) searched += (searched.empty() ? "" : ", ") + candidate;
  throw Error(std::string("no module given and no ") + kModuleFile + " found (looked in: " + searched +
              "); build the project or name the module");
}

}  // namespace fxhost
