// The effect's full program (every step, each behind its uniform's test),
// drawn the way the effect draws it: the same texts, quad, viewport, binds
// and ten uniforms. It is what every frame of the effect cost before the
// specialised programs, measured beside them in the same run.
#pragma once

#include "bench/support/EffectUnderTest.h"
#include "bench/support/FrameScene.h"
#include "ffglex/FullscreenQuad.h"
#include "ffglex/ShaderProgram.h"

namespace qvx::bench {

class FullProgram {
 public:
  FullProgram();  // builds; exits with a message if the driver refuses
  ~FullProgram();
  FullProgram(const FullProgram&) = delete;
  FullProgram& operator=(const FullProgram&) = delete;

  // Submits one frame with these settings; the clock advances as the
  // effect's does. Does not wait.
  void Draw(FrameScene& scene, const EffectSettings& settings);

 private:
  ffglex::ShaderProgram program;
  ffglex::FullscreenQuad quad;
  double clock = 0.0;
};

}  // namespace qvx::bench
