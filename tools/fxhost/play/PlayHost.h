// The module as play hosts it: loaded through its two exports, one GL
// instance at a time, and the parameter values as the module reports them
// back. A module that fails to load, to create an instance, to take a value
// or to render a frame does not end fxhost: the failure becomes Problem(),
// which the window shows, and the user may try again.
//
// Beside fxhost's other two hosts: HostSession (session/) serves the
// commands that render, and ValidateHost (validate/) the checks. This one
// adds what a live window needs: failures kept instead of thrown, the
// instance made again when the user tries again, and every value read back
// from the module after it is set, for the panel. It makes no GL context:
// the window's is current.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interface/HostRecords.h"
#include "tools/fxhost/module/ModuleDescription.h"
#include "tools/fxhost/module/ParameterSettings.h"

namespace fxhost {

class ModuleLoader;
class PluginInstance;

class PlayHost {
 public:
  // Loads and describes the module; a failure there becomes the problem.
  // The command-line settings are checked against the module's parameters
  // when it loads: a malformed or unknown one throws Error, being the user's
  // mistake rather than the module's.
  PlayHost(const std::string& modulePath, const std::vector<std::string>& settingArguments, bool quiet);
  ~PlayHost();
  PlayHost(const PlayHost&) = delete;
  PlayHost& operator=(const PlayHost&) = delete;

  bool Loaded() const { return module != nullptr; }
  const ModuleDescription& Description() const { return description; }
  const std::string& ModulePath() const { return modulePath; }

  // Code 18 for frames of this size (the GL context current), then the
  // values: the command line's the first time, the last known ones after.
  void CreateInstance(uint32_t width, uint32_t height);
  void DestroyInstance();
  bool HasInstance() const { return instance != nullptr; }
  // The instance; only while HasInstance().
  const PluginInstance& Instance() const { return *instance; }

  // Code 8, then code 9 to show what the module made of it.
  void Set(const ParameterSetting& setting);
  // Every parameter back to the default the module declared.
  void ResetToDefaults();
  // The values as the module last reported them (by position in the description).
  float Value(size_t position) const { return values[position]; }
  const std::string& Text(size_t position) const { return texts[position]; }
  // Code 7: the module's own text for the current value; empty when it gives none.
  std::string DisplayText(size_t position) const;

  // Codes 20 and 17 into the framebuffer. False when the module fails; the
  // instance is then destroyed and the failure is the problem.
  bool Render(double seconds, TextureDescriptor* input, GLuint framebuffer);
  // Frames the current instance has rendered (its clock's steps, for a module that steps per frame).
  uint64_t FramesRendered() const { return framesRendered; }

  // Counts the values set; a paused window draws again when it moves.
  uint64_t Changes() const { return changes; }

  const std::string& Problem() const { return problem; }

 private:
  void Fail(const std::string& what);
  void ReadBack(size_t position);
  void Apply(const ParameterSetting& setting);

  std::string modulePath;
  std::unique_ptr<ModuleLoader> module;
  ModuleDescription description;
  std::vector<ParameterSetting> commandLineSettings;
  bool createdBefore = false;
  std::unique_ptr<PluginInstance> instance;
  std::vector<float> values;
  std::vector<std::string> texts;
  uint64_t framesRendered = 0;
  uint64_t changes = 0;
  std::string problem;
};

}  // namespace fxhost
