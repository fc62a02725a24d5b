/*
 * Makes and ends the instances the host renders with, and keeps the set of live handles that later
 * requests are checked against. CreateInstance builds an instance with the registered factory,
 * copies the prototype's registered defaults into it, loads the GL entry points, and runs InitGL.
 * Only after all of these succeed is the instance recorded and its address answered.
 * DestroyInstance undoes this in reverse order. The GL-loading flags and the live set are module
 * state shared by every call.
 */
#include "host/InstanceLifecycle.h"

#include <cstring>
#include <memory>

#include "framework/Plugin.h"
#include "framework/PluginDescriptor.h"
#include "host/GLLoader.h"
#include "host/LiveInstances.h"
#include "host/Prototype.h"
#include "interface/FunctionCodes.h"

namespace qvx {
namespace {

bool glLoadingAttempted = false;
bool glLoadingSucceeded = false;
LiveInstances liveInstances;

// Once per module load: a failed glewInit is never retried.
bool EnsureGLLoaded() {
  if (!glLoadingAttempted) {
    glLoadingAttempted = true;
    glLoadingSucceeded = LoadGLEntryPoints();
  }
  return glLoadingSucceeded;
}

// Applies every registered default, in index order, through the instance's
// own setters; false at the first refusal.
bool ApplyDefaults(const CFFGLPlugin& prototype, CFFGLPlugin& instance) {
  for (uint32_t index = 0; index < static_cast<uint32_t>(prototype.GetParameterCount()); ++index) {
    const int32_t type = prototype.GetParameterType(index);
    const uint64_t defaultValue = prototype.GetParameterDefault(index);
    uint32_t answer;
    if (IsTextValued(type)) {
      // For a text-valued type the default's 64 bits hold a text's address; otherwise its low 32
      // bits hold a float's bits, for example 0x3F800000 becomes 1.0f through memcpy.
      answer = instance.SetParameterText(index, reinterpret_cast<const char*>(defaultValue));
    } else {
      const uint32_t bits = static_cast<uint32_t>(defaultValue);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      answer = instance.SetParameterFloat(index, value);
    }
    if (answer == kFailure) return false;
  }
  return true;
}

}  // namespace

uint64_t CreateInstance(const Viewport* viewport) {
  const CFFGLPluginDescriptor* descriptor = GetRegisteredDescriptor();
  if (descriptor == nullptr || viewport == nullptr) return kFailure;
  CFFGLPlugin* prototype = PrototypeOrNull();
  if (prototype == nullptr) return kFailure;

  liveInstances.Reserve();  // so that handing the instance out cannot fail
  CFFGLPlugin* made = nullptr;
  // A factory can fail by its answer or by leaving the pointer null, and both are refused before
  // anything owns the result.
  if (descriptor->GetFactory()(&made) == kFailure || made == nullptr) return kFailure;
  std::unique_ptr<CFFGLPlugin> instance(made);  // destroyed on every failure path
  instance->selfPlugin = instance.get();

  if (!ApplyDefaults(*prototype, *instance)) return kFailure;
  if (!EnsureGLLoaded()) return kFailure;

  uint32_t initAnswer;
  try {
    initAnswer = instance->InitGL(viewport);
  } catch (...) {
    // The instance's GL objects are released before the exception goes on; the unique_ptr then
    // deletes the instance, and plugMain turns the exception into the failure answer.
    instance->ReleaseGL();
    throw;
  }
  if (initAnswer != kSuccess) {
    instance->ReleaseGL();
    return kFailure;
  }

  // Reserve made room earlier, so this push_back does not reallocate and cannot throw after the
  // instance is fully made.
  liveInstances.Add(instance.get());
  return reinterpret_cast<uintptr_t>(instance.release());
}

uint32_t DestroyInstance(CFFGLPlugin* instance) {
  if (instance->connected) {
    instance->OnDisconnect();
    instance->connected = false;
  }
  instance->ReleaseGL();
  liveInstances.Remove(instance);
  delete instance;
  return kSuccess;
}

CFFGLPlugin* FindLiveInstance(const void* handle) {
  return handle != nullptr ? liveInstances.Find(handle) : nullptr;
}

}  // namespace qvx
