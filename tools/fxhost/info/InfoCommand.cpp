/*
 * Implements fxhost info. RunInfo decides by file name alone whether the argument is a module;
 * anything else goes to PrintFileSettings, which only reads the settings recorded in the file and
 * points to fxhost probe. A module is loaded and described, then asked for its thumbnail with two
 * calls of the same code, first for the size and then for the pixels. It is printed as a header
 * plus a parameter table. With --thumbnail the output file is checked before loading and written
 * through an AtomicFile, and all text taken from the module or file is escaped before printing.
 */
#include "tools/fxhost/info/InfoCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <vector>

#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"
#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/OutputGuard.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/TerminalText.h"
#include "tools/fxhost/info/FileMetadata.h"
#include "tools/fxhost/module/ModuleDescription.h"
#include "tools/fxhost/module/ModuleLoader.h"
#include "tools/fxhost/module/ModuleFile.h"
#include "tools/fxhost/module/ModuleLocator.h"

namespace fxhost {
namespace {

struct Thumbnail {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, R G B A
};

// Upper bound per side for a module's answer; 4096x4096 at 4 bytes a pixel is 64 MiB, the largest
// pixel buffer this allows.
constexpr uint32_t kLargestThumbnailSide = 4096;

// Code 42: the size first, then the pixels. Pixels arrive packed as
// R<<24 | G<<16 | B<<8 | A in little-endian memory, i.e. bytes A B G R.
bool ReadThumbnail(const ModuleLoader& module, Thumbnail* thumbnail) {
  // The first call passes a null pixel pointer, asking only for the size.
  ThumbnailQuery query{0, 0, nullptr};
  if (!ModuleLoader::Succeeded(module.CallWith(qvx::kGetThumbnail, &query))) return false;
  // An empty size counts as no thumbnail, not as an error.
  if (query.width == 0 || query.height == 0) return false;
  if (query.width > kLargestThumbnailSide || query.height > kLargestThumbnailSide) {
    throw Error("the module answers an implausible thumbnail size " + std::to_string(query.width) + "x" +
                std::to_string(query.height));
  }
  // Computed in size_t, so even 4096x4096x4 = 67108864 bytes cannot wrap in 32-bit arithmetic.
  std::vector<uint8_t> packed(static_cast<size_t>(query.width) * query.height * 4);
  ThumbnailQuery fill{0, 0, packed.data()};
  if (!ModuleLoader::Succeeded(module.CallWith(qvx::kGetThumbnail, &fill))) return false;
  // The filled size must match the asked size, else the buffer length would not match the pixels
  // written.
  if (fill.width != query.width || fill.height != query.height) {
    throw Error("the module changed its thumbnail size between two questions");
  }
  thumbnail->width = query.width;
  thumbnail->height = query.height;
  thumbnail->rgba.resize(packed.size());
  // Reverses each 4-byte group: memory bytes 0x80 0x30 0x20 0x10 (A B G R) become R=0x10, G=0x20,
  // B=0x30, A=0x80.
  for (size_t i = 0; i < packed.size(); i += 4) {
    thumbnail->rgba[i + 0] = packed[i + 3];
    thumbnail->rgba[i + 1] = packed[i + 2];
    thumbnail->rgba[i + 2] = packed[i + 1];
    thumbnail->rgba[i + 3] = packed[i + 0];
  }
  return true;
}

// %g keeps numbers short, with at most six significant digits: 0.5 prints as 0.5 and 1000000 as
// 1e+06.
std::string FormatNumber(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Unknown types still print their number, e.g. 7 gives "type 7".
std::string PluginTypeName(uint32_t type) {
  switch (type) {
    case 0: return "effect (0)";
    case 1: return "source (1)";
    case 2: return "mixer (2)";
    default: return "type " + std::to_string(type);
  }
}

// Text parameters show their quoted default. Numeric ones show the %g number, with on/off for
// booleans (above 0.5 is on), and for options the name of the first element whose value equals the
// default exactly.
std::string DescribeDefault(const ParameterDescription& parameter) {
  if (parameter.IsTextValued()) return "\"" + EscapeForTerminal(parameter.defaultText) + "\"";
  std::string text = FormatNumber(parameter.defaultValue);
  if (parameter.type == qvx::kTypeBoolean) text += parameter.defaultValue > 0.5f ? " (on)" : " (off)";
  for (const OptionElement& element : parameter.elements) {
    if (parameter.IsOption() && element.value == parameter.defaultValue) {
      text += " (" + EscapeForTerminal(element.name) + ")";
      break;
    }
  }
  return text;
}

void PrintDescription(const ModuleDescription& description, const std::string& path, const Thumbnail* thumbnail) {
  std::printf("Module:       %s\n", EscapeControlCharacters(path).c_str());  // a path: backslashes stay
  std::printf("Name:         %s\n", EscapeForTerminal(description.name).c_str());
  std::printf("Identifier:   %s\n", EscapeForTerminal(description.identifier).c_str());
  std::printf("Plugin type:  %s\n", PluginTypeName(description.pluginType).c_str());
  std::printf("Interface:    %u.%u\n", description.interfaceMajorVersion, description.interfaceMinorVersion);
  std::printf("Version:      %u.%u\n", description.pluginMajorVersion, description.pluginMinorVersion);
  std::printf("Description:  %s\n", EscapeForTerminal(description.description).c_str());
  std::printf("About:        %s\n", EscapeForTerminal(description.about).c_str());
  if (!description.auxiliaryText.empty()) {
    std::printf("Auxiliary:    %s\n", EscapeForTerminal(description.auxiliaryText).c_str());
  }
  std::printf("Inputs:       %u to %u\n", description.minimumInputs, description.maximumInputs);
  std::printf("Capabilities: 5 %s, 16 %s\n", description.capability5 ? "yes" : "no",
              description.capability16 ? "yes" : "no");
  if (thumbnail != nullptr) {
    std::printf("Thumbnail:    %ux%u\n", thumbnail->width, thumbnail->height);
  } else {
    std::printf("Thumbnail:    none\n");
  }

  std::printf("\nParameters (%zu):\n", description.parameters.size());
  std::printf("  %-5s %-18s %-9s %-14s %-12s %s\n", "Index", "Name", "Type", "Default", "Range", "Elements");
  for (const ParameterDescription& parameter : description.parameters) {
    std::string elements;
    for (const OptionElement& element : parameter.elements) {
      elements += (elements.empty() ? "" : ", ") + EscapeForTerminal(element.name) + "=" + FormatNumber(element.value);
    }
    const std::string range = FormatNumber(parameter.minimum) + " to " + FormatNumber(parameter.maximum);
    char row[512];
    // Rows longer than the 512-byte buffer are cut there by snprintf.
    std::snprintf(row, sizeof row, "  %-5u %-18s %-9s %-14s %-12s %s", parameter.index,
                  EscapeForTerminal(parameter.name).c_str(),
                  ParameterTypeName(parameter.type).c_str(), DescribeDefault(parameter).c_str(), range.c_str(),
                  elements.c_str());
    // The last column is padded too, so a parameter with no elements would end in spaces; they are
    // trimmed before printing.
    std::string line = row;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

// Binds the positional module argument, --thumbnail and -y into options; RunInfo reads them after
// parsing.
void RegisterInfoOptions(CLI::App& command, InfoOptions& options) {
  command.add_option("module", options.module,
                     "The module to describe (default: the Quorvalentix module built or installed with fxhost); any "
                     "file not named as a module (*.so, *.dll, *.bundle) is never loaded, but read for the settings "
                     "fxhost recorded in it (a PNG or video it wrote), printed with control characters escaped");
  command.add_option("--thumbnail", options.thumbnailPath,
                     "Also write the module's thumbnail picture to this PNG file (an existing one needs -y)");
  command.add_flag("-y,--overwrite", options.overwrite, "Replace the thumbnail file if it exists");
}

namespace {

// The path as one word for a POSIX shell: as it is when that is safe, else
// in single quotes.
std::string ShellWord(const std::string& path) {
  // A path made only of these characters needs no quoting; an empty path is quoted so it still
  // forms one word ('').
  const bool plain = !path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                             "0123456789._/-+,:=@%") == std::string::npos;
  if (plain) return path;
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Everything printed here comes from the file, so every text is escaped.
void PrintFileSettings(const std::string& path) {
  // Throws for a missing file, a folder or an absent ffprobe, which ends the command before
  // anything is printed.
  const FileSettings settings = ReadFileSettings(path);
  std::printf("File:         %s\n", EscapeControlCharacters(path).c_str());
  for (const MetadataEntry& entry : settings.entries) {
    std::printf("%s: %s\n", EscapeForTerminal(entry.key).c_str(), EscapeForTerminal(entry.value).c_str());
  }
  // Any entry printed is enough; the explanation below is only for files that yielded none.
  if (!settings.entries.empty()) return;
  if (settings.unreadable.empty()) {
    std::printf("(no recorded settings)\n");
  } else {
    std::printf("(no recorded settings: %s)\n", EscapeForTerminal(settings.unreadable).c_str());
  }
  if (settings.holdsLibrary) {
    std::printf("It was not loaded: fxhost loads modules only from files named *%s.\n",
                ModuleExtension(ThisModulePlatform()));
  }
  // The path is quoted for the shell before escaping, so a name with spaces prints as one quoted
  // word.
  std::printf("fxhost probe %s describes what the file holds.\n", EscapeControlCharacters(ShellWord(path)).c_str());
}

}  // namespace

void RunInfo(const InfoOptions& options) {
  // Only a file named as this platform's modules are is a module; anything
  // else is read as a file, whatever it holds, and never loaded.
  if (!options.module.empty() && !HasModuleName(options.module, ThisModulePlatform())) {
    // Refused before the file is read at all, since only a module has a thumbnail.
    if (!options.thumbnailPath.empty()) {
      throw Error("--thumbnail describes a module, and '" + options.module + "' is no module");
    }
    PrintFileSettings(options.module);
    return;
  }
  // An empty name is passed on too; InfoOptions documents it as standing for the default module.
  const std::string path = ResolveModulePath(options.module);
  // The output file is checked before the module is loaded, with the module path given to
  // CheckOutputFile as a guarded input.
  if (!options.thumbnailPath.empty()) {
    GuardedInputs module;
    module.Add(path);
    CheckOutputFile(options.thumbnailPath, module, options.overwrite, "--thumbnail");
  }
  ModuleLoader module(path);
  const ModuleDescription description = DescribeModule(module);
  Thumbnail thumbnail;
  // Asked even without --thumbnail, because the header reports the thumbnail size or none.
  const bool hasThumbnail = ReadThumbnail(module, &thumbnail);
  if (!options.thumbnailPath.empty()) {
    if (!hasThumbnail) throw Error("the module has no thumbnail picture (code 42 failed)");
    PrepareOutputFolder(options.thumbnailPath);
    AtomicFile file(options.thumbnailPath);
    // 4 channels of 8 bits, rows of width*4 bytes, written to the temporary path; Commit runs only
    // after WritePng returns.
    WritePng(file.TemporaryPath(), thumbnail.width, thumbnail.height, 4, 8, thumbnail.rgba.data(),
             static_cast<size_t>(thumbnail.width) * 4, 9);
    file.Commit();
  }
  // Printed after the thumbnail is written, so a failing write throws before any output.
  PrintDescription(description, path, hasThumbnail ? &thumbnail : nullptr);
  if (!options.thumbnailPath.empty()) std::printf("\nThumbnail written to %s\n", options.thumbnailPath.c_str());
}

}  // namespace fxhost
