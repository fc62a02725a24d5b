// Which steps of the depth program a frame needs, read from the values it is
// about to send as uniforms, and the preprocessor lines that build the
// program with only those steps. A variant gives the full program's pixels
// for every frame whose uniforms it was chosen from: each switch is the very
// test the full program makes on its uniform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effect/ColourMaps.h"

struct DepthVariant {
  // One bit per optional step.
  enum Step : uint8_t {
    kCycle = 1,    // ColormapCycle > 0
    kSweep = 2,    // DepthSweep > 0
    kPulse = 4,    // LumaPulse > 0
    kIsolate = 8,  // IsolateBand > 0
    kEdges = 16,   // ShowEdges > 0.5
    // Blend exactly 1: the picture without the mix with the input, which
    // costs a masked renderer a uniform read and the mix on every pixel.
    kBlendOne = 32,
  };
  // Every Colormap outside the maps with points.
  static constexpr uint8_t kGrayscale = colourmaps::kGrayscaleMap;

  uint8_t colormap = kGrayscale;  // a map's position in colourmaps::kColourMaps
  uint8_t steps = 0;

  // The variant for one frame's uniform values (Colormap already rounded).
  static DepthVariant ForUniforms(float blend, int32_t colormap, float showEdges, float depthSweep, float lumaPulse,
                                  float colormapCycle, float isolateBand);

  // Room for the longest define lines, with their terminating NUL.
  static constexpr size_t kDefinesCapacity = 192;
  // Writes the define lines that go after the version line; no allocation.
  void WriteDefines(char (&text)[kDefinesCapacity]) const;

  bool operator==(const DepthVariant& other) const {
    return colormap == other.colormap && steps == other.steps;
  }
  bool operator!=(const DepthVariant& other) const { return !(*this == other); }
};
