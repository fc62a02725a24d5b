// Deciding, without loading it, whether a file may be loaded as a module.
// Loading a library runs its constructors, so fxhost loads only what is
// plainly meant to be a module: a file named as this platform names modules
// (.so, .dll, .bundle) that starts with this platform's library header (ELF,
// PE, Mach-O). Anything else is read as a file, never handed to the loader.
#pragma once

#include <cstddef>
#include <string>

namespace fxhost {

enum class ModulePlatform { kLinux, kWindows, kMacOS };

// The platform fxhost was built for.
ModulePlatform ThisModulePlatform();

// ".so", ".dll" or ".bundle".
const char* ModuleExtension(ModulePlatform platform);
// "ELF", "PE (MZ)" or "Mach-O".
const char* LibraryHeaderName(ModulePlatform platform);

// The file name ends in the platform's module extension (any letter case).
bool HasModuleName(const std::string& path, ModulePlatform platform);
// The first bytes of a file are the platform's library header.
bool HasLibraryHeader(const unsigned char* start, size_t size, ModulePlatform platform);
// The first bytes are any platform's library header (ELF, PE or Mach-O).
bool HasAnyLibraryHeader(const unsigned char* start, size_t size);

// Why the file, named `path` and starting with these bytes, must not be
// loaded on this platform; empty when it may be.
std::string ModuleRefusal(const std::string& path, const unsigned char* start, size_t size, ModulePlatform platform);

// The first bytes of a file (as many as a library header needs); empty when
// it cannot be read.
std::string ReadFileStart(const std::string& path);

// Throws Error ("'path' is not a loadable module: ...") unless the file may be
// loaded on this platform. Reads the file's first bytes only.
void RequireLoadableModule(const std::string& path);

}  // namespace fxhost
