#include "DuotoneShader.h"

namespace duotone {

const Tint kTints[kTintCount] = {
    {"Sepia", {0.20f, 0.10f, 0.05f}, {1.00f, 0.90f, 0.70f}},
    {"Cyanotype", {0.00f, 0.15f, 0.35f}, {0.85f, 0.95f, 1.00f}},
    {"Ember", {0.10f, 0.00f, 0.00f}, {1.00f, 0.60f, 0.10f}},
};

// Attribute 0 is the quad's clip-space position, attribute 1 its texture
// coordinate (ffglex::FullscreenQuad's layout).
const char* const kVertexShader = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main() {
  gl_Position = vPosition;
  uv = vUV;
}
)";

// Luminance with BT.601 weights (a grey input gives its grey), inverted when
// asked, stretched about 0.5 by Contrast x 2, clamped, then mixed from Dark to
// Light. MaxUV confines sampling to the picture inside a padded texture.
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D InputTexture;
uniform vec2 MaxUV;
uniform vec3 Dark;
uniform vec3 Light;
uniform float Contrast;
uniform float Invert;
in vec2 uv;
out vec4 fragColor;
void main() {
  float luma = dot(texture(InputTexture, uv * MaxUV).rgb, vec3(0.299, 0.587, 0.114));
  if (Invert > 0.5) luma = 1.0 - luma;
  luma = clamp((luma - 0.5) * (Contrast * 2.0) + 0.5, 0.0, 1.0);
  fragColor = vec4(mix(Dark, Light, luma), 1.0);
}
)";

}  // namespace duotone
