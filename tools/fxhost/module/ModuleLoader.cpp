/*
 * Opens a module file, binds its plugMain entry and optional SetLogCallback, and initialises it.
 * The destructor undoes these steps in reverse order. The constructor checks, in a fixed order,
 * that the file exists, is a regular file, has a module's name and header, opens in the loader,
 * exports plugMain and initialises; each failure throws Error. Answers from plugMain are 64-bit,
 * and the static helpers read them as text pointers or float bits.
 */
#include "tools/fxhost/module/ModuleLoader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "interface/FunctionCodes.h"
#include "tools/fxhost/module/ModuleFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/module/DynamicLibrary.h"
#include "tools/fxhost/module/HostLog.h"

namespace fxhost {

ModuleLoader::ModuleLoader(const std::string& modulePath) : path(modulePath) {
  std::error_code code;
  // The error_code overload keeps a failing status from throwing; a path that cannot be examined
  // is then reported as not existing.
  const auto status = std::filesystem::status(path, code);
  if (!std::filesystem::exists(status)) throw Error("module '" + path + "' does not exist");
  if (!std::filesystem::is_regular_file(status)) throw Error("module '" + path + "' is not a file");

  // Decided from the name and the first bytes: the loader runs a library's
  // constructors before any symbol can be asked for.
  RequireLoadableModule(path);

  std::string loaderError;
  library = DynamicLibrary::Open(path, &loaderError);
  if (library == nullptr) throw Error("'" + path + "' is not a loadable module: " + loaderError);

  // Casting a symbol's address to a function pointer is how every host does it.
  plugMain = reinterpret_cast<PlugMain>(library->Symbol("plugMain"));
  if (plugMain == nullptr) throw Error("'" + path + "' is a library but not a module: it exports no plugMain");
  setLogCallback = reinterpret_cast<SetLogCallbackFunction>(library->Symbol("SetLogCallback"));
  // The log is hooked up before initialising, so texts the module logs while initialising are at
  // hand for the error below.
  if (setLogCallback != nullptr) setLogCallback(&HostLog::Receive);

  if (!Succeeded(Call(qvx::kInitialise))) {
    const std::string log = HostLog::Summary();
    // The callback is unhooked here because a destructor does not run for an object whose
    // constructor throws.
    if (setLogCallback != nullptr) setLogCallback(nullptr);
    throw Error("module '" + path + "' failed to initialise (code 34)" + (log.empty() ? "" : "; module log: " + log));
  }
  // Set only after success, so the destructor asks only an initialised module to deinitialise.
  initialised = true;
}

ModuleLoader::~ModuleLoader() {
  // The module is deinitialised before the log is unhooked, so texts it logs while shutting down
  // still reach HostLog.
  if (initialised) Call(qvx::kDeinitialise);
  if (setLogCallback != nullptr) setLogCallback(nullptr);
}

uint64_t ModuleLoader::Call(uint32_t functionCode, uint64_t input, void* instance) const {
  return plugMain(functionCode, input, instance);
}

const char* ModuleLoader::AsText(uint64_t answer) {
  // Both 0 and the 0xFFFFFFFF failure answer mean no text.
  if (answer == 0 || answer == 0xFFFFFFFFull) return nullptr;
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(answer));
}

float ModuleLoader::AsFloat(uint64_t answer) {
  // The low 32 bits hold the float's bit pattern, copied with memcpy: for example 0x3F800000 gives
  // 1.0f.
  const uint32_t bits = static_cast<uint32_t>(answer);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace fxhost
