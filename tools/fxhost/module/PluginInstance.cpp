/*
 * Holds one module instance handle. The constructor creates it with code 18 while catching the
 * module's standard output, and the destructor releases it with code 19. Every other call packs
 * its arguments into a host record on the stack and passes the record's address and the handle
 * through the loader. Refusals throw Error with the module's host log appended. The constructor
 * clears that log first, so messages show only what was logged since then.
 */
#include "tools/fxhost/module/PluginInstance.h"

#include <cstdio>
#include <cstring>

#include "interface/FunctionCodes.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/module/ModuleLoader.h"
#include "tools/fxhost/module/ParameterSettings.h"
#include "tools/fxhost/module/StdoutCapture.h"

namespace fxhost {
namespace {

std::string WithLog(const std::string& message) {
  const std::string log = HostLog::Summary();
  return log.empty() ? message + " (the module logged nothing)" : message + "; module log: " + log;
}

}  // namespace

PluginInstance::PluginInstance(const ModuleLoader& loadedModule, const Viewport& viewport) : module(loadedModule) {
  HostLog::Clear();
  Viewport record = viewport;
  uint64_t answer = 0;
  std::string shaderLog;
  {
    // The capture is scoped so that standard output is restored before anything is printed to
    // standard error or thrown.
    StdoutCapture capture;
    answer = module.CallWith(qvx::kCreateInstance, &record);
    shaderLog = capture.Finish();
  }
  if (!shaderLog.empty()) {
    std::fprintf(stderr, "module shader log:\n%s%s", shaderLog.c_str(), shaderLog.back() == '\n' ? "" : "\n");
  }
  // The answer here is the instance pointer, not a result code, so both 0 and 0xFFFFFFFF count as
  // refusal.
  if (answer == 0 || answer == 0xFFFFFFFFull) {
    throw Error(WithLog("the module refused to create an instance (code 18 failed)") +
                (shaderLog.empty() ? "" : "; see its shader log above"));
  }
  handle = reinterpret_cast<void*>(static_cast<uintptr_t>(answer));
}

PluginInstance::~PluginInstance() { module.Call(qvx::kDestroyInstance, 0, handle); }

void PluginInstance::SetHostInfo(const std::string& name, const std::string& version) {
  hostName = name;  // the module may keep the addresses: they live as long as the instance
  hostVersion = version;
  HostInfo info{hostName.c_str(), hostVersion.c_str()};
  module.CallWith(qvx::kSetHostInfo, &info, handle);
}

void PluginInstance::SetHostTime(double seconds) {
  // Code 20 takes the address of a double, so the value is copied into a local whose address can
  // be passed.
  double time = seconds;
  module.CallWith(qvx::kSetHostTime, &time, handle);
}

void PluginInstance::SetParameter(const ParameterSetting& setting) {
  ParameterAssignment assignment{};
  assignment.parameterIndex = setting.index;
  if (setting.textValued) {
    assignment.value.textValue = setting.text.c_str();
  } else {
    assignment.value.floatValue = setting.value;
  }
  if (!ModuleLoader::Succeeded(module.CallWith(qvx::kSetParameter, &assignment, handle))) {
    throw Error(WithLog("the module refused " + setting.label + " (code 8 failed)"));
  }
}

float PluginInstance::GetParameterValue(uint32_t index) const {
  // The float's bits sit in the answer's low 32 bits. memcpy reinterprets them, so bits 0x3F800000
  // read as 1.0f.
  const uint32_t bits = static_cast<uint32_t>(module.Call(qvx::kGetParameter, index, handle));
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string PluginInstance::GetParameterText(uint32_t index) const {
  const uint64_t answer = module.Call(qvx::kGetParameter, index, handle);
  // The same two sentinels mean refusal. Otherwise the module's text is copied into a string at
  // once.
  if (answer == 0 || answer == 0xFFFFFFFFull) return std::string();
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(answer));
}

void PluginInstance::Render(TextureDescriptor* input, GLuint framebuffer) {
  // The request points at a one-element array on this stack, which lives only for this call.
  TextureDescriptor* inputs[1] = {input};
  FrameRenderRequest request{};
  request.inputTextureCount = 1;
  request.inputTextures = inputs;
  request.hostFramebuffer = framebuffer;
  if (!ModuleLoader::Succeeded(module.CallWith(qvx::kRenderFrame, &request, handle))) {
    throw Error(WithLog("the module failed to render a frame (code 17 failed)"));
  }
}

}  // namespace fxhost
