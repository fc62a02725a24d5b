// The colour maps depth is shown in, stated once: each map's name (an
// element of the Colormap option), its option value, the GLSL function that
// draws it and its control points. The option's elements (Tessivane), the
// fragment shader's text (DepthShaders) and the variants (DepthVariant) all
// read this table. The tests' CPU reference keeps its own copy of the points,
// so a slip here shows up as pixels that differ from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colourmaps {

// One control point: red, green and blue from 0 to 1, each with at most two
// decimals (the shader packs a point as hundredths, one word a point).
struct ControlPoint {
  double red;
  double green;
  double blue;
};

struct ColourMap {
  const char* name;      // the option element's name
  float optionValue;     // the value picking it; the shader takes it rounded as the map's index
  const char* function;  // the shader function that draws it: a variant calls it by this name
  uint8_t firstPoint;    // its first point in kControlPoints
  uint8_t pointCount;    // evenly spaced from 0 to 1; none for grayscale, which shows depth itself
};

// Every map's points, map after map.
inline constexpr ControlPoint kControlPoints[] = {
    // inferno
    {0.00, 0.00, 0.02}, {0.42, 0.10, 0.55}, {0.88, 0.29, 0.16}, {0.99, 0.68, 0.20}, {0.99, 0.99, 0.75},
    // viridis
    {0.27, 0.00, 0.33}, {0.28, 0.36, 0.56}, {0.13, 0.57, 0.55}, {0.54, 0.77, 0.25}, {0.99, 0.91, 0.14},
    // magma
    {0.00, 0.00, 0.02}, {0.38, 0.10, 0.55}, {0.82, 0.24, 0.38}, {0.98, 0.64, 0.46}, {0.99, 0.99, 0.75},
    // plasma
    {0.05, 0.03, 0.53}, {0.55, 0.05, 0.59}, {0.87, 0.32, 0.26}, {0.98, 0.72, 0.08}, {0.94, 0.97, 0.13},
    // turbo
    {0.19, 0.07, 0.23}, {0.11, 0.39, 0.85}, {0.10, 0.76, 0.55}, {0.68, 0.89, 0.14}, {0.96, 0.44, 0.00},
    {0.48, 0.01, 0.01},
};

// In the order of the option's elements. Grayscale comes last: every index
// the maps before it do not have is shown as grayscale.
inline constexpr ColourMap kColourMaps[] = {
    {"Inferno", 0.0f, "inferno", 0, 5},
    {"Viridis", 1.0f, "viridis", 5, 5},
    {"Magma", 2.0f, "magma", 10, 5},
    {"Plasma", 3.0f, "plasma", 15, 5},
    {"Turbo", 4.0f, "turbo", 20, 6},
    {"Grayscale", 5.0f, "grayscale", 0, 0},
};

inline constexpr size_t kColourMapCount = sizeof kColourMaps / sizeof kColourMaps[0];
inline constexpr size_t kControlPointCount = sizeof kControlPoints / sizeof kControlPoints[0];
// Grayscale: the Colormap parameter's default, and what every other index shows.
inline constexpr uint8_t kGrayscaleMap = kColourMapCount - 1;

// A control value in hundredths, as the shader packs it.
constexpr uint32_t Hundredths(double value) { return static_cast<uint32_t>(value * 100.0 + 0.5); }

namespace detail {

constexpr bool HasTwoDecimals(double value) {
  return value >= 0.0 && value <= 1.0 && static_cast<double>(Hundredths(value)) / 100.0 == value;
}

constexpr bool PointsHaveTwoDecimals() {
  for (const ControlPoint& point : kControlPoints)
    if (!HasTwoDecimals(point.red) || !HasTwoDecimals(point.green) || !HasTwoDecimals(point.blue)) return false;
  return true;
}

// The option's value is the map's position: the shader finds a map by the
// value rounded to an index.
constexpr bool ValuesAreThePositions() {
  for (size_t map = 0; map < kColourMapCount; ++map)
    if (kColourMaps[map].optionValue != static_cast<float>(map)) return false;
  return true;
}

// The full program's lookup (DepthShaders.cpp) finds map i's points at
// i * 5 and reads six only for the last map before grayscale; the points
// must lie that way, and be used by the maps alone.
constexpr bool PointsLieWhereTheLookupFindsThem() {
  size_t next = 0;
  for (size_t map = 0; map < kGrayscaleMap; ++map) {
    const ColourMap& colourMap = kColourMaps[map];
    const size_t expectedCount = map + 1 == kGrayscaleMap ? 6 : 5;
    if (colourMap.firstPoint != next || colourMap.firstPoint != map * 5 || colourMap.pointCount != expectedCount)
      return false;
    next += colourMap.pointCount;
  }
  return next == kControlPointCount && kColourMaps[kGrayscaleMap].pointCount == 0;
}

}  // namespace detail

static_assert(detail::PointsHaveTwoDecimals(), "every control value lies in 0..1 with at most two decimals");
static_assert(detail::ValuesAreThePositions(), "a map's option value is its position in the table");
static_assert(detail::PointsLieWhereTheLookupFindsThem(),
              "five points a map at index * 5, six for the last map before grayscale, which has none");

}  // namespace colourmaps
