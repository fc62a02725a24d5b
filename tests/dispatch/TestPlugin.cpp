/*
 * A test plug-in steered through one shared Control object. Tests set its flags to make the
 * factory, GL setup, connection, parameter writes or the initialise hook fail, and they read back
 * counters and the ordered names of the overridden methods that ran. A static descriptor hands the
 * dispatcher the factory, the texts, three bytes of extended data and both hooks. Each instance
 * registers five parameters (boolean, standard, a three-element option, text and file) and accepts
 * one or two inputs.
 */
#include "tests/dispatch/TestPlugin.h"

#include <GL/glew.h>

#include <new>

#include "framework/PluginDescriptor.h"
#include "interface/FunctionCodes.h"

namespace testplugin {

// The function-local static is built on first use and shared by every instance and by both hooks.
Control& control() {
  static Control state;
  return state;
}

namespace {

uint32_t InitialiseHook() {
  ++control().initialiseHookCalls;
  return control().initialiseHookFails ? 7u : 0u;
}

uint32_t DeinitialiseHook() {
  ++control().deinitialiseHookCalls;
  return qvx::kFailure;  // ignored by the dispatcher
}

const char extendedData[] = {1, 2, 3};

// Built during static initialisation, which is how the module gets its descriptor. The extended
// data goes in together with its size.
CFFGLPluginDescriptor descriptor(TestPlugin::Create, "TP", "Sixteen chars ok and cut", 2, 1, 3, 4, 0,
                                 "A plug-in for the tests", "The tests", sizeof extendedData, extendedData,
                                 InitialiseHook, DeinitialiseHook);

}  // namespace

// capability16 is read when the instance is constructed, so a test has to set it before creating
// one.
TestPlugin::TestPlugin() : CFFGLPlugin(control().capability16) {
  AddParameter(kBoolean, "Enabled", qvx::kTypeBoolean, 1.0f);
  AddParameter(kStandard, "Amount", qvx::kTypeStandard, 1.5f);
  AddOptionParameter(kOption, "Mode", 3, 2.0f);
  SetOptionElement(kOption, 0, "Low", 0.0f);
  SetOptionElement(kOption, 1, "Mid", 1.0f);
  SetOptionElement(kOption, 2, "High", 2.0f);
  AddParameter(kText, "Caption", qvx::kTypeText, 0.0f);
  AddParameter(kFile, "Source", qvx::kTypeFile, 0.0f);
  // The file extensions, the separators and the text default are written straight into the
  // records, since AddParameter takes no argument for them.
  ParameterRecord* file = FindParameter(kFile);
  file->fileExtensions = {"png", "exr"};
  file->separators = {1};
  FindParameter(kText)->defaultText = "hello";
  SetMinimumInputs(1);
  SetMaximumInputs(2);
}

TestPlugin::~TestPlugin() { control().calls.push_back("~TestPlugin"); }

uint32_t TestPlugin::Create(CFFGLPlugin** instance) {
  ++control().factoryCalls;
  *instance = nullptr;
  // The caller's pointer is nulled first, so a throw or a refusal leaves it null.
  if (control().factoryThrows) throw std::bad_alloc();
  if (control().factoryFails) return qvx::kFailure;
  *instance = new TestPlugin();
  return qvx::kSuccess;
}

uint32_t TestPlugin::InitGL(const ::Viewport* hostViewport) {
  control().calls.push_back("InitGL");
  if (control().initGLFails) return qvx::kFailure;
  // The buffer is made only after the failure check, so a refused InitGL creates nothing for
  // ReleaseGL to delete.
  glGenBuffers(1, &glBufferMadeInInitGL);
  return CFFGLPlugin::InitGL(hostViewport);
}

uint32_t TestPlugin::ReleaseGL() {
  control().calls.push_back("ReleaseGL");
  // Zeroing the name after deleting it makes a second ReleaseGL delete nothing.
  if (glBufferMadeInInitGL != 0) glDeleteBuffers(1, &glBufferMadeInInitGL);
  glBufferMadeInInitGL = 0;
  return qvx::kFailure;  // ignored by the dispatcher
}

uint32_t TestPlugin::SetParameterFloat(uint32_t index, float value) {
  control().calls.push_back("SetParameterFloat");
  // refuseDefaults rejects every float write, whatever the index.
  if (control().refuseDefaults || index >= kParameterCount) return qvx::kFailure;
  values[index] = value;
  return qvx::kSuccess;
}

uint32_t TestPlugin::SetParameterText(uint32_t index, const char* value) {
  control().calls.push_back("SetParameterText");
  if (index >= kParameterCount) return qvx::kFailure;
  texts[index] = value;
  return qvx::kSuccess;
}

// Out-of-range reads answer 0.0 or null instead of indexing past the arrays.
float TestPlugin::GetParameterFloat(uint32_t index) { return index < kParameterCount ? values[index] : 0.0f; }

const char* TestPlugin::GetParameterText(uint32_t index) {
  return index < kParameterCount ? texts[index].c_str() : nullptr;
}

uint32_t TestPlugin::RenderFrame(const FrameRenderRequest*) {
  control().calls.push_back("RenderFrame");
  return 42;  // passed on unchanged
}

uint32_t TestPlugin::OnConnect() {
  control().calls.push_back("OnConnect");
  return control().connectFails ? qvx::kFailure : qvx::kSuccess;
}

uint32_t TestPlugin::OnDisconnect() {
  control().calls.push_back("OnDisconnect");
  return control().disconnectFails ? qvx::kFailure : qvx::kSuccess;
}

void TestPlugin::SetGroupAndDisplayName(uint32_t index, const char* group, const char* displayName) {
  FindParameter(index)->group = group;
  FindParameter(index)->displayName = displayName;
}

}  // namespace testplugin
