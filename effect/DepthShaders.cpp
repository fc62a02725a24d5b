#include "effect/DepthShaders.h"

#include "effect/ColourMaps.h"
#include "effect/ConstexprText.h"

const char* const depthVertexShaderText = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;

out vec2 uv;

void main() {
  gl_Position = vPosition;
  uv = vUV;
}
)";

namespace {

using colourmaps::kColourMaps;
using colourmaps::kControlPoints;

// Written for a renderer that may run every branch with masked lanes (a
// software rasteriser does, so every step costs on every pixel), without
// changing what any pixel gets: one map's points are read, packed one word a
// point; sin is a short polynomial of its own; what depends on the uniforms
// alone is computed before the steps; texture reads are the ones the steps
// need. A GPU, which branches over the steps that are off, finds all of this
// cheap.
//
// The same text also builds the specialised variants (DepthVariant.h): a
// variant's defines, put after the version line, switch each step on or off
// outright and name the colour-map function, so a masked renderer pays only
// for the steps that are on. Without them the text is the full program, in
// which every step tests its uniform.
//
// What the colour maps are comes from their table (ColourMaps.h): the packed
// points, a function per map named after it, and the full program's lookup
// are written from it between the fixed parts below.
constexpr const char* kHeader = R"(#version 410 core
uniform sampler2D InputTexture;
uniform vec2 MaxUV;
uniform float Blend;
uniform int Colormap;
uniform float ShowEdges;
uniform float Time;
uniform float DepthSweep;
uniform float LumaPulse;
uniform float ColormapCycle;
uniform float IsolateBand;

in vec2 uv;
out vec4 fragColor;

// A variant defines VARIANT, each step switch as true or false, BLEND_ONE
// (Blend exactly 1) likewise, and MAP_FUNCTION as one of the six map
// functions below; the full program tests the uniforms instead.
#ifndef VARIANT
#define CYCLE_ON (ColormapCycle > 0.0)
#define SWEEP_ON (DepthSweep > 0.0)
#define PULSE_ON (LumaPulse > 0.0)
#define ISOLATE_ON (IsolateBand > 0.0)
#define EDGES_ON (ShowEdges > 0.5)
#define BLEND_ONE false
#endif

// BT.601 luma: the depth a pixel's colour encodes.
const vec3 kLumaWeights = vec3(0.299, 0.587, 0.114);

// Control points of every map, map after map, each map's points evenly spaced
// from 0 to 1 (ColourMaps.h). Every control value has two decimals, so a
// point is packed as its red, green and blue in hundredths (red in the low
// byte): one table read per point instead of three, and a correctly rounded
// division by 100 gives back exactly the float of the decimal.
)";

constexpr const char* kRamps = R"(
vec3 unpackPoint(uint point) {
  return vec3(float(point & 0xFFu), float((point >> 8) & 0xFFu), float(point >> 16)) / 100.0;
}

// The colour at t (0 to 1) of the map whose points start at `first`: a
// straight line between the two points around t. Interior positions are
// tested strictly (t on a position starts the next segment), so t = 1 lands
// on the last point.
vec3 rampColor(int first, bool sixPoints, float t) {
  vec4 interior = sixPoints ? vec4(0.2, 0.4, 0.6, 0.8) : vec4(0.25, 0.5, 0.75, 2.0);
  float width = sixPoints ? 0.2 : 0.25;
  float segments = sixPoints ? 5.0 : 4.0;
  int segment = int(dot(step(interior, vec4(t)), vec4(1.0)));
  int start = first + segment;
  return mix(unpackPoint(kMapPoints[start]), unpackPoint(kMapPoints[start + 1]),
             (t - float(segment) * width) * segments);
}

// The same colour as rampColor, as the first point plus one ramp per segment,
// each ramp clamped to 0..1 (so t outside 0..1 gives the end points). No
// table index depends on the pixel: called with constant arguments, as the
// named maps below are, the points fold into constants and the lookup is a
// few multiply-adds instead of a per-pixel table read, which a masked
// renderer gathers lane by lane.
vec3 rampSum(int first, int segments, float t) {
  float position = t * float(segments);
  vec3 color = unpackPoint(kMapPoints[first]);
  for (int i = 0; i < segments; ++i) {
    color += (unpackPoint(kMapPoints[first + i + 1]) - unpackPoint(kMapPoints[first + i])) *
             clamp(position - float(i), 0.0, 1.0);
  }
  return color;
}

// The maps by name, for a variant that knows its map.
)";

constexpr const char* kLookupStart = R"(
// The maps by index, in ColourMaps.h's order; any other index is grayscale.
// The full program's lookup: the maps lie five
// points apart in the table (the last one has six), so the index finds its
// map with one multiplication instead of a call per map (a masked renderer
// would run every call).
vec3 applyColormap(float t, int index) {
  t = clamp(t, 0.0, 1.0);
)";

constexpr const char* kEffectSteps = R"(}

// Distance between two depths on a circle of circumference 1: depth 0 and
// depth 1 are neighbours.
float circularDistance(float a, float b) {
  float difference = abs(a - b);
  return min(difference, 1.0 - difference);
}

// sin(x) within 6e-7 for |x| up to 4e5 (the clock wraps at 1e5 and the
// fastest phase runs at 4 per unit), with fewer instructions than a software
// rasteriser's general sin: x less the nearest multiple of 2 pi (2 pi split in
// three parts whose products with the multiple are exact), then an odd
// polynomial fitted on [-pi, pi]. The reduction is precise: a compiler free
// to reassociate could fold the three products into one and lose about 1e-2
// at the clock's largest values.
float sine(float x) {
  float turns = floor(x * 0.159154937 + 0.5);
  precise float r = x - turns * 6.28125;
  r -= turns * 0.00193786621;
  r -= turns * -2.55903137e-06;
  float z = r * r;
  return r * (0.999999523 + z * (-0.166665345 + z * (0.00833228789 +
         z * (-0.000198056747 + z * (2.69642169e-06 + z * -2.02303934e-08)))));
}

float luma(vec2 position) { return dot(texture(InputTexture, position).rgb, kLumaWeights); }

void main() {
  // What depends on the uniforms alone, computed before the steps: a GPU
  // branches over the steps that are off and finds these cheap, while a
  // renderer that runs every step on every pixel can compute them once for a
  // whole block of pixels instead of once per pixel.
  float cycleShift = Time * ColormapCycle * 0.5;
  float sweepCentre = fract(Time * 0.3);
  float sliceCentre = fract(Time * 0.25);
  float glow = 1.0 + sine(Time * 4.0) * 0.2 * LumaPulse;
  vec2 texel = vec2(1.0) / vec2(textureSize(InputTexture, 0));

  vec2 tc = uv * MaxUV;
  vec3 inputColor = texture(InputTexture, tc).rgb;
  float d = dot(inputColor, kLumaWeights);

  // Cycling turns the depth-to-colour mapping once every 2 / ColormapCycle.
  float dMapped = d;
  if (CYCLE_ON) dMapped = fract(d + cycleShift);
#ifdef VARIANT
  vec3 depthColor = MAP_FUNCTION(dMapped);
#else
  vec3 depthColor = applyColormap(dMapped, Colormap);
#endif

  // A bright band sweeping through depth.
  if (SWEEP_ON) {
    float band = 1.0 - smoothstep(0.0, 0.15, circularDistance(d, sweepCentre));
    depthColor += band * DepthSweep * 1.5;
  }

  // Brightness breathing at a depth-dependent phase.
  if (PULSE_ON) {
    float phase1 = sine(Time * 2.0 + d * 6.2832) * 0.5 + 0.5;
    float phase2 = sine(Time * 3.1 + d * 12.566) * 0.5 + 0.5;
    float pulse = mix(phase1, phase2, 0.3);
    depthColor *= 1.0 + (pulse - 0.5) * LumaPulse * 1.2;
  }

  // Only a sweeping slice of depth keeps the effect's colours; the rest shows the input.
  if (ISOLATE_ON) {
    float mask = 1.0 - smoothstep(0.12, 0.15, circularDistance(d, sliceCentre));
    depthColor = mix(depthColor, depthColor * mask + inputColor * (1.0 - mask), IsolateBand);
  }

  // Depth discontinuities in (flickering) white; the neighbours are one texel
  // of the whole allocated texture away and wrap as the texture does.
  if (EDGES_ON) {
    float left = luma(tc + vec2(-texel.x, 0.0));
    float right = luma(tc + vec2(texel.x, 0.0));
    float up = luma(tc + vec2(0.0, texel.y));
    float down = luma(tc + vec2(0.0, -texel.y));
    float edge = abs(right - left) + abs(up - down);
    depthColor = mix(depthColor, vec3(glow), step(0.03, edge));
  }

  // Blend 1 gives the picture alone (mix would, within a rounding).
  fragColor = vec4(BLEND_ONE ? depthColor : mix(inputColor, depthColor, Blend), 1.0);
}
)";

using namespace constexpr_text;

// const uint kMapPoints[N] = uint[N](..., one line per map);
template <class Sink>
constexpr void WriteMapPoints(Sink& text) {
  Append(text, "const uint kMapPoints[");
  AppendDecimal(text, colourmaps::kControlPointCount);
  Append(text, "] = uint[");
  AppendDecimal(text, colourmaps::kControlPointCount);
  Append(text, "](");
  bool first = true;
  for (const colourmaps::ColourMap& map : kColourMaps) {
    for (uint8_t point = map.firstPoint; point < map.firstPoint + map.pointCount; ++point) {
      if (!first) Append(text, ",");
      first = false;
      Append(text, point == map.firstPoint ? "\n  0x" : " 0x");  // a line per map
      const colourmaps::ControlPoint& colour = kControlPoints[point];
      const uint32_t packed = colourmaps::Hundredths(colour.red) | (colourmaps::Hundredths(colour.green) << 8) |
                              (colourmaps::Hundredths(colour.blue) << 16);
      AppendHex(text, packed, 6);
      Append(text, "u");
    }
  }
  Append(text, ");\n");
}

// vec3 <function>(float t) { ... } for every map.
template <class Sink>
constexpr void WriteMapFunctions(Sink& text) {
  for (const colourmaps::ColourMap& map : kColourMaps) {
    Append(text, "vec3 ");
    Append(text, map.function);
    if (map.pointCount == 0) {
      Append(text, "(float t) { return vec3(clamp(t, 0.0, 1.0)); }\n");
      continue;
    }
    Append(text, "(float t) { return rampSum(");
    AppendDecimal(text, map.firstPoint);
    Append(text, ", ");
    AppendDecimal(text, map.pointCount - 1u);
    Append(text, ", t); }\n");
  }
}

// The index check and table position of the full program's lookup.
template <class Sink>
constexpr void WriteLookup(Sink& text) {
  constexpr uint32_t lastMapWithPoints = colourmaps::kGrayscaleMap - 1u;
  Append(text, "  if (index < 0 || index > ");
  AppendDecimal(text, lastMapWithPoints);
  Append(text, ") return vec3(t);\n  return rampColor(index * 5, index == ");
  AppendDecimal(text, lastMapWithPoints);
  Append(text, ", t);\n");
}

struct FragmentText {
  template <class Sink>
  static constexpr void Write(Sink& text) {
    Append(text, kHeader);
    WriteMapPoints(text);
    Append(text, kRamps);
    WriteMapFunctions(text);
    Append(text, kLookupStart);
    WriteLookup(text);
    Append(text, kEffectSteps);
  }
};

constexpr auto kFragmentText = MakeText<FragmentText>();

}  // namespace

const char* const depthFragmentShaderText = kFragmentText.chars;
