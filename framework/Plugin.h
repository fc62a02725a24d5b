// CFFGLPlugin: the base of every plugin instance. The dispatcher forwards each
// request about an instance to one of the eighteen virtual operations below
// (destructor first, in slot order). Defaults: host-state operations store what
// the host sends, parameter-value and rendering operations answer failure,
// lifecycle operations succeed doing nothing.
//
// Contracts a derived class must meet, because the dispatcher relies on them:
//  - SetParameterFloat / SetParameterText accept every registered numeric /
//    text-valued parameter (a new instance gets each default through them and
//    is given up at the first refusal);
//  - InitGL answers 0 on success; otherwise ReleaseGL runs, then destruction;
//  - constructors and destructors make no GL call (the prototype instance is
//    made without a GL context).
#pragma once

#include <cstdint>
#include <string>

#include "framework/PluginManager.h"
#include "interface/HostRecords.h"

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  explicit CFFGLPlugin(bool capability16Supported);
  // Destroys the host texts, then the registry. Reached through code 19 (after
  // OnDisconnect and ReleaseGL) and for a creation given up half-way.
  ~CFFGLPlugin() override;

  // Code 18, with the host's context current, after every default is applied.
  // 0 keeps the instance; anything else makes the dispatcher call ReleaseGL and
  // destroy it. Base: stores the viewport, answers 0.
  virtual uint32_t InitGL(const Viewport* hostViewport);
  // Code 19 (and a failed InitGL): deletes the instance's GL objects, with the
  // context current. Base: answers 0.
  virtual uint32_t ReleaseGL();
  // Code 7: the value as text in one module-wide 16-byte buffer, valid until
  // the next call on any instance; null for an unregistered index.
  virtual const char* FormatParameterDisplay(uint32_t index);
  // Code 8 and each default at creation: must accept every registered numeric
  // parameter (the dispatcher gives a new instance up at the first refusal).
  // Base: refuses with 0xFFFFFFFF.
  virtual uint32_t SetParameterFloat(uint32_t index, float value);
  // Code 8 for text and file parameters, and their defaults at creation; the
  // same duty as SetParameterFloat. Base: refuses with 0xFFFFFFFF.
  virtual uint32_t SetParameterText(uint32_t index, const char* value);
  // Code 9 and the display text: the current value. Base: 0.0.
  virtual float GetParameterFloat(uint32_t index);
  // Code 9 for text-valued parameters: the instance's own text, never freed by
  // the caller. Base: the number 0xFFFFFFFF in place of an address, which the
  // host reads as failure.
  virtual const char* GetParameterText(uint32_t index);
  // Code 17, with the host's context current; the dispatcher connects the
  // instance first. 0 when a frame was drawn. Base: refuses with 0xFFFFFFFF.
  virtual uint32_t RenderFrame(const FrameRenderRequest* request);
  // Code 20: stores the host's time; answers 0.
  virtual uint32_t SetHostTime(double time);
  // Code 38: stores tempo and bar phase.
  virtual void SetBeat(float bpm, float phase);
  // Code 39: stores copies of the host's name and version (null stored as "").
  virtual void SetHostIdentity(const char* name, const char* version);
  // Code 40: stores the audio sample rate.
  virtual void SetAudioSampleRate(int32_t rate);
  // Code 16: 1 for an input index below maximumInputs, else 0xFFFFFFFF.
  virtual uint32_t QueryInputStatus(uint32_t inputIndex);
  // Code 33 (asked of the prototype): an extra text, or null. Base: null.
  virtual const char* GetAuxiliaryText();
  // Code 21, and before the first frame of an unconnected instance. Base: 0.
  virtual uint32_t OnConnect();
  // Code 22, and before a connected instance is destroyed. Base: 0.
  virtual uint32_t OnDisconnect();
  // Code 23: the host's viewport changed. Base: stores it, answers 0.
  virtual uint32_t OnResize(const Viewport* hostViewport);

  // Read and written by the dispatcher only.
  bool connected = false;
  // The instance FormatParameterDisplay reads; the dispatcher points it at the
  // instance itself when it creates one for the host.
  CFFGLPlugin* selfPlugin = nullptr;

 protected:
  // Host state, kept for derived classes; nothing in the framework reads it.
  Viewport viewport{};
  float beatsPerMinute = 120.0f;
  float barPhase = 0.0f;
  std::string hostName;
  std::string hostVersion;
  double hostTime = 0.0;
  int32_t sampleRate = 0;
};
