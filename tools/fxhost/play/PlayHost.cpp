/*
 * Hosts one module for the live window: it loads and describes the module and keeps a copy of
 * every parameter's value or text by its position in the description. It makes at most one
 * instance, and every failure is stored as the problem rather than thrown. Every value set goes to
 * the module and is then read back, so the copy shows what the module accepted. Only a setting
 * changes the copy; a failed read back leaves the old value. CreateInstance must precede Set
 * reaching the module, Render and DisplayText.
 */
#include "tools/fxhost/play/PlayHost.h"

#include <cstdio>
#include <cstring>

#include "interface/FunctionCodes.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/module/ModuleLoader.h"
#include "tools/fxhost/module/PluginInstance.h"

namespace fxhost {
namespace {

// Display texts are short; a missing terminator must not run us through the module's memory.
constexpr size_t kLongestDisplayText = 256;
// Text values are read the same way, with more room.
constexpr size_t kLongestTextValue = 64 * 1024;

// Copies up to the terminator or limit bytes, whichever comes first: with no terminator in the
// first 256 bytes the answer is those 256 bytes. A null text gives an empty string.
std::string CopyBounded(const char* text, size_t limit) {
  if (text == nullptr) return {};
  const void* end = std::memchr(text, '\0', limit);
  return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : limit);
}

}  // namespace

// Only load and description failures are caught. A bad command-line setting escapes as Error, as
// the header states.
PlayHost::PlayHost(const std::string& path, const std::vector<std::string>& settingArguments, bool quiet)
    : modulePath(path) {
  try {
    module = std::make_unique<ModuleLoader>(path);
    description = DescribeModule(*module);
    if (description.maximumInputs < 1) throw Error("the module takes no input texture; play hosts effects with an input");
  } catch (const Error& error) {
    // With no module the description is emptied, so the value and text copies stay empty and every
    // later call sees no parameters.
    module.reset();
    description = {};
    Fail(error.what());
    return;
  }
  for (const std::string& argument : settingArguments) {
    // Parsing needs the description, so unknown names are found while the module is loaded.
    commandLineSettings.push_back(ParseParameterSetting(argument, description));
  }
  if (!quiet) {
    for (const std::string& warning : RangeWarnings(commandLineSettings, description)) {
      std::fprintf(stderr, "fxhost: warning: %s\n", warning.c_str());
    }
  }
  // The copies start at the declared defaults and follow the description's order, so position n in
  // values and texts is parameter n.
  for (const ParameterDescription& parameter : description.parameters) {
    values.push_back(parameter.defaultValue);
    texts.push_back(parameter.defaultText);
  }
}

PlayHost::~PlayHost() { DestroyInstance(); }

void PlayHost::Fail(const std::string& what) {
  problem = what;
  std::fprintf(stderr, "fxhost: play: %s\n", what.c_str());
}

void PlayHost::CreateInstance(uint32_t width, uint32_t height) {
  if (!module) return;
  // The old instance goes first, so one instance exists at a time; the problem clears so the panel
  // stops showing the last failure.
  DestroyInstance();
  problem.clear();
  try {
    instance = std::make_unique<PluginInstance>(*module, Viewport{0, 0, width, height});
    instance->SetHostInfo("fxhost", QVX_VERSION);
  } catch (const Error& error) {
    instance.reset();
    Fail(error.what());
    return;
  }
  framesRendered = 0;
  // The instance starts from the module's defaults; read what it holds.
  for (size_t position = 0; position < description.parameters.size(); ++position) ReadBack(position);
  // The command-line settings apply only to the first instance; every later one gets the copy
  // instead.
  if (!createdBefore) {
    createdBefore = true;
    for (const ParameterSetting& setting : commandLineSettings) Set(setting);
    return;
  }
  // A new instance after a failure carries on with the values the user had.
  for (size_t position = 0; position < description.parameters.size(); ++position) {
    const ParameterDescription& parameter = description.parameters[position];
    // Each parameter goes through Set, so every one counts as a change and is read back again.
    ParameterSetting setting = MakeNumericSetting(parameter, values[position], parameter.name);
    if (parameter.IsTextValued()) {
      setting.textValued = true;
      setting.text = texts[position];
    }
    Set(setting);
  }
}

void PlayHost::DestroyInstance() { instance.reset(); }

void PlayHost::ReadBack(size_t position) {
  const ParameterDescription& parameter = description.parameters[position];
  // Requires an instance. A null text, or a numeric answer equal to the failure code, leaves the
  // copy as it was.
  const uint64_t answer = module->Call(qvx::kGetParameter, parameter.index, instance->Handle());
  if (parameter.IsTextValued()) {
    if (const char* text = ModuleLoader::AsText(answer)) texts[position] = CopyBounded(text, kLongestTextValue);
  } else if (static_cast<uint32_t>(answer) != qvx::kFailure) {
    values[position] = ModuleLoader::AsFloat(answer);
  }
}

void PlayHost::Apply(const ParameterSetting& setting) {
  try {
    instance->SetParameter(setting);
  } catch (const Error& error) {
    Fail(error.what());  // the instance stays: one refused value need not stop the picture
  }
}

// Matches by the module's parameter index, not by position. An index the description lacks changes
// nothing and does not count.
void PlayHost::Set(const ParameterSetting& setting) {
  for (size_t position = 0; position < description.parameters.size(); ++position) {
    if (description.parameters[position].index != setting.index) continue;
    // Counted even without an instance, so a paused window redraws once one exists.
    ++changes;
    // Remembered even without an instance, so a new one carries it.
    if (setting.textValued) texts[position] = setting.text;
    else values[position] = setting.value;
    if (!instance) return;
    Apply(setting);
    ReadBack(position);
    return;
  }
}

void PlayHost::ResetToDefaults() {
  for (const ParameterDescription& parameter : description.parameters) {
    // The label gains "(default)", and each parameter passes through Set, so a refused default
    // becomes the problem.
    ParameterSetting setting = MakeNumericSetting(parameter, parameter.defaultValue, parameter.name + " (default)");
    if (parameter.IsTextValued()) {
      setting.textValued = true;
      setting.text = parameter.defaultText;
    }
    Set(setting);
  }
}

std::string PlayHost::DisplayText(size_t position) const {
  if (!instance) return {};
  const uint64_t answer =
      module->Call(qvx::kGetParameterDisplay, description.parameters[position].index, instance->Handle());
  return CopyBounded(ModuleLoader::AsText(answer), kLongestDisplayText);
}

bool PlayHost::Render(double seconds, TextureDescriptor* input, GLuint framebuffer) {
  // Render is reached only when the caller saw HasInstance(), but this check keeps a missing
  // instance from being used.
  if (!instance) return false;
  try {
    instance->SetHostTime(seconds);
    instance->Render(input, framebuffer);
  } catch (const Error& error) {
    // A render failure ends the instance, unlike a refused value; the caller must call
    // CreateInstance to draw again.
    DestroyInstance();
    Fail(error.what());
    return false;
  }
  ++framesRendered;
  return true;
}

}  // namespace fxhost
