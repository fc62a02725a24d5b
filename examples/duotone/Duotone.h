// Duotone: shows the input's luminance between two colours (the tint's dark
// and light ones), after an optional inversion and a contrast stretch about
// mid-grey. One input, three parameters, one shader program.
#pragma once

#include <cstdint>

#include "ffglex/FullscreenQuad.h"
#include "ffglex/ShaderProgram.h"
#include "framework/Plugin.h"

class Duotone : public CFFGLPlugin {
 public:
  // Parameter indices, in registration order.
  enum Parameter : uint32_t { kTint = 0, kContrast = 1, kInvert = 2 };

  // The descriptor's factory: stores the new instance (null on failure) and
  // answers 0 or 0xFFFFFFFF.
  static uint32_t Create(CFFGLPlugin** instance);

  Duotone();

  uint32_t InitGL(const Viewport* hostViewport) override;
  uint32_t ReleaseGL() override;
  uint32_t SetParameterFloat(uint32_t index, float value) override;
  float GetParameterFloat(uint32_t index) override;
  uint32_t RenderFrame(const FrameRenderRequest* request) override;

 private:
  float* ParameterMember(uint32_t index);

  // GL objects: made in InitGL, deleted in ReleaseGL, nothing else.
  ffglex::ShaderProgram shader;
  ffglex::FullscreenQuad quad;
  // Parameter values as the host sent them; the defaults are these.
  float tint = 0.0f;      // option: 0 Sepia, 1 Cyanotype, 2 Ember
  float contrast = 0.5f;  // 0.5 leaves the luminance as it is
  float invert = 0.0f;    // boolean: above 0.5 dark and light swap
};
