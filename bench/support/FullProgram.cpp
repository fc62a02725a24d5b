/*
 * Builds the effect's full depth program and a fullscreen quad once, then submits frames with them
 * as the effect does. Draw binds the scene's framebuffer, viewport, program, texture unit 0 and
 * input texture, sets all ten uniforms from the settings and draws the quad without waiting.
 */
#include "bench/support/FullProgram.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effect/DepthShaders.h"
#include "ffglex/ScopedBindings.h"

namespace qvx::bench {

FullProgram::FullProgram() {
  if (!program.Build(depthVertexShaderText, depthFragmentShaderText) || !quad.Setup(false)) {
    std::fprintf(stderr, "benchmark: the effect's full program does not build\n");
    std::exit(2);
  }
}

FullProgram::~FullProgram() {
  quad.Release();
  program.Release();
}

void FullProgram::Draw(FrameScene& scene, const EffectSettings& settings) {
  const float* v = settings.values;
  // Each frame adds settings value 7 times two sixtieths. For example, a value of 1 adds about
  // 0.0333, so 30 frames advance the clock by one unit.
  clock += static_cast<double>(v[7]) * 0.016666666666666666 * 2.0;
  glBindFramebuffer(GL_FRAMEBUFFER, scene.Framebuffer());
  glViewport(0, 0, static_cast<GLsizei>(scene.Width()), static_cast<GLsizei>(scene.Height()));
  ffglex::ScopedProgramBinding programBinding(program.GetProgramName());
  ffglex::ScopedActiveTextureUnit unitBinding(0);
  ffglex::Scoped2DTextureBinding textureBinding(scene.InputTexture());
  program.SetUniformInt("InputTexture", 0);
  program.SetUniformVec2("MaxUV", 1.0f, 1.0f);
  program.SetUniformFloat("Blend", v[1]);
  // Rounds to the nearest map index, so a value of 2.6 picks map 3.
  program.SetUniformInt("Colormap", static_cast<int>(v[0] + 0.5f));
  program.SetUniformFloat("ShowEdges", v[2]);
  // Wrapping at 1e5 keeps Time inside the range the shader's own sine is accurate for.
  program.SetUniformFloat("Time", static_cast<float>(std::fmod(clock, 100000.0)));
  program.SetUniformFloat("DepthSweep", v[3]);
  program.SetUniformFloat("LumaPulse", v[4]);
  program.SetUniformFloat("ColormapCycle", v[5]);
  program.SetUniformFloat("IsolateBand", v[6]);
  quad.Draw();
}

}  // namespace qvx::bench
