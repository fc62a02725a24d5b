/*
 * Turns one frame's uniform values into a variant, which is a map index plus step bits. It then
 * writes that variant as the define lines the shader text reads. ForUniforms repeats the full
 * shader's comparisons. WriteDefines names the map's function and sets each switch to true or
 * false, in a fixed buffer with no allocation.
 */
#include "effect/DepthVariant.h"

namespace {

// Appends text at `used`, keeping the terminating NUL inside the capacity.
void Append(char (&text)[DepthVariant::kDefinesCapacity], size_t& used, const char* piece) {
  while (*piece != '\0' && used + 1 < DepthVariant::kDefinesCapacity) text[used++] = *piece++;
  // Written even for an empty piece, so the buffer stays terminated; text past the capacity is
  // dropped silently.
  text[used] = '\0';
}

void AppendSwitch(char (&text)[DepthVariant::kDefinesCapacity], size_t& used, const char* name, bool on) {
  Append(text, used, "#define ");
  Append(text, used, name);
  Append(text, used, on ? " true\n" : " false\n");
}

}  // namespace

DepthVariant DepthVariant::ForUniforms(float blend, int32_t colormap, float showEdges, float depthSweep, float lumaPulse,
                                       float colormapCycle, float isolateBand) {
  DepthVariant variant;
  // Any index outside the maps with points, such as -1 or 7, becomes grayscale.
  variant.colormap = colormap >= 0 && colormap < kGrayscale ? static_cast<uint8_t>(colormap) : kGrayscale;
  // The shader's own comparisons, in single precision: NaN is off, as there.
  if (colormapCycle > 0.0f) variant.steps |= kCycle;
  if (depthSweep > 0.0f) variant.steps |= kSweep;
  if (lumaPulse > 0.0f) variant.steps |= kPulse;
  if (isolateBand > 0.0f) variant.steps |= kIsolate;
  if (showEdges > 0.5f) variant.steps |= kEdges;
  // Only an exact 1 qualifies, so 0.999 still mixes with the input.
  if (blend == 1.0f) variant.steps |= kBlendOne;
  return variant;
}

void DepthVariant::WriteDefines(char (&text)[kDefinesCapacity]) const {
  size_t used = 0;
  text[0] = '\0';
  Append(text, used, "#define VARIANT\n#define MAP_FUNCTION ");
  // Guards against a colormap field set beyond the table directly, not through ForUniforms.
  Append(text, used, colourmaps::kColourMaps[colormap <= kGrayscale ? colormap : kGrayscale].function);
  Append(text, used, "\n");
  AppendSwitch(text, used, "CYCLE_ON", (steps & kCycle) != 0);
  AppendSwitch(text, used, "SWEEP_ON", (steps & kSweep) != 0);
  AppendSwitch(text, used, "PULSE_ON", (steps & kPulse) != 0);
  AppendSwitch(text, used, "ISOLATE_ON", (steps & kIsolate) != 0);
  AppendSwitch(text, used, "EDGES_ON", (steps & kEdges) != 0);
  AppendSwitch(text, used, "BLEND_ONE", (steps & kBlendOne) != 0);
}
