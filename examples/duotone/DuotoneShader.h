// The one GLSL program of Duotone, and the tints' colours it mixes between.
#pragma once

namespace duotone {

struct Tint {
  const char* name;
  float dark[3];
  float light[3];
};

constexpr int kTintCount = 3;
extern const Tint kTints[kTintCount];

extern const char* const kVertexShader;
extern const char* const kFragmentShader;

}  // namespace duotone
