/*
 * Decides from a file's name and its first four bytes whether the file may be handed to the
 * platform loader. RequireLoadableModule reads those bytes with ReadFileStart and throws with the
 * reason ModuleRefusal gives. ModuleRefusal checks the extension before the header, so a misnamed
 * file is refused whatever its bytes. The build target fixes the platform in ThisModulePlatform,
 * but every check also takes a platform argument.
 */
#include "tools/fxhost/module/ModuleFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// Four bytes cover the longest signature checked here: ELF and Mach-O need four, PE needs two.
constexpr size_t kHeaderBytes = 4;

bool StartsWith(const unsigned char* start, size_t size, std::initializer_list<unsigned char> signature) {
  // The size check comes first, so a file shorter than the signature is never compared past its
  // end.
  return size >= signature.size() && std::equal(signature.begin(), signature.end(), start);
}

bool IsElf(const unsigned char* start, size_t size) { return StartsWith(start, size, {0x7F, 'E', 'L', 'F'}); }

bool IsPe(const unsigned char* start, size_t size) { return StartsWith(start, size, {'M', 'Z'}); }

bool IsMachO(const unsigned char* start, size_t size) {
  // Each 32-bit and 64-bit magic is listed in both byte orders. The universal magic appears in one
  // byte order only.
  for (auto signature : {std::initializer_list<unsigned char>{0xFE, 0xED, 0xFA, 0xCE},  // 32-bit
                         std::initializer_list<unsigned char>{0xCE, 0xFA, 0xED, 0xFE},
                         std::initializer_list<unsigned char>{0xFE, 0xED, 0xFA, 0xCF},  // 64-bit
                         std::initializer_list<unsigned char>{0xCF, 0xFA, 0xED, 0xFE},
                         std::initializer_list<unsigned char>{0xCA, 0xFE, 0xBA, 0xBE}})  // universal
    if (StartsWith(start, size, signature)) return true;
  return false;
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char, which keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

ModulePlatform ThisModulePlatform() {
#if defined(_WIN32)
  return ModulePlatform::kWindows;
#elif defined(__APPLE__)
  return ModulePlatform::kMacOS;
#else
  return ModulePlatform::kLinux;
#endif
}

const char* ModuleExtension(ModulePlatform platform) {
  switch (platform) {
    case ModulePlatform::kWindows: return ".dll";
    case ModulePlatform::kMacOS: return ".bundle";
    // Linux falls through to the shared return, so ".so" is also the answer for any value outside
    // the enum. The same holds for the other two switches.
    case ModulePlatform::kLinux: break;
  }
  return ".so";
}

const char* LibraryHeaderName(ModulePlatform platform) {
  switch (platform) {
    case ModulePlatform::kWindows: return "PE (MZ)";
    case ModulePlatform::kMacOS: return "Mach-O";
    case ModulePlatform::kLinux: break;
  }
  return "ELF";
}

bool HasModuleName(const std::string& path, ModulePlatform platform) {
  // Only the last path component is judged, so folder names in the path play no part.
  const std::filesystem::path name = std::filesystem::path(path).filename();
  // ".so" alone is a hidden file's name, not a module named with an extension.
  if (name.stem().empty()) return false;
  // The match ignores case, so "FX.SO" is accepted, but "libfx.so.1" has the extension ".1" and is
  // refused.
  return Lower(name.extension().string()) == ModuleExtension(platform);
}

bool HasLibraryHeader(const unsigned char* start, size_t size, ModulePlatform platform) {
  switch (platform) {
    case ModulePlatform::kWindows: return IsPe(start, size);
    case ModulePlatform::kMacOS: return IsMachO(start, size);
    case ModulePlatform::kLinux: break;
  }
  return IsElf(start, size);
}

bool HasAnyLibraryHeader(const unsigned char* start, size_t size) {
  return IsElf(start, size) || IsPe(start, size) || IsMachO(start, size);
}

std::string ModuleRefusal(const std::string& path, const unsigned char* start, size_t size,
                          ModulePlatform platform) {
  const std::string extension = ModuleExtension(platform);
  if (!HasModuleName(path, platform)) {
    return std::string("fxhost loads modules only from files named *") + extension +
           ", and loading a library runs its code, so a file named otherwise is never loaded";
  }
  if (!HasLibraryHeader(start, size, platform)) {
    return std::string("it does not start with the ") + LibraryHeaderName(platform) +
           " header of a library for this system";
  }
  // An empty reason means the file may be loaded.
  return {};
}

std::string ReadFileStart(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string start(kHeaderBytes, '\0');
  // A file that cannot be opened gives an empty start, which then fails the header check when its
  // name passes.
  if (!file) return {};
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  // The buffer is cut to the bytes actually read, so a two-byte file gives a two-byte start.
  start.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return start;
}

void RequireLoadableModule(const std::string& path) {
  const std::string start = ReadFileStart(path);
  const std::string refusal = ModuleRefusal(path, reinterpret_cast<const unsigned char*>(start.data()),
                                            start.size(), ThisModulePlatform());
  if (!refusal.empty()) throw Error("'" + path + "' is not a loadable module: " + refusal);
}

}  // namespace fxhost
