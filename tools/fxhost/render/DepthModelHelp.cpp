/*
 * Builds the fixed help text for render's --help: which raw values count as no depth, how ranges
 * and curves are chosen, how scale and unit relabel values, and two example command lines.
 */
#include "tools/fxhost/render/DepthModelHelp.h"

namespace fxhost {

std::string DepthModelHelp() {
  // Adjacent literals join into one string at compile time; every line ends in a newline except
  // the last, so the caller decides what follows.
  return "Depth model:\n"
         "  No depth: raw values outside --valid MIN:MAX. Default for 8- and 16-bit input 1..max (0 is no\n"
         "  depth); for float input finite, above 0 and below 1e9 (3D renderers write about 1e10, the\n"
         "  largest float or infinity for empty sky). No-depth pixels stay out of measured ranges, reach\n"
         "  the module as --no-depth (0) and take --hole-color. fxhost prints the rule in force.\n"
         "  Range: --range auto (1st to 99th percentile of valid pixels; default for 16-bit and float),\n"
         "  --range equalize (histogram-equalized over valid pixels), or --range MIN:MAX; 8-bit input\n"
         "  passes unchanged unless asked. --mapping inverse spreads 1/depth instead of depth.\n"
         "  Units: --range and --valid take raw values; --scale S and --unit NAME make the legend and the\n"
         "  printed range read raw x S in NAME.\n"
         "  A 3D render, float metres with 1e10 sky:\n"
         "    fxhost render -i render.exr --legend --unit m --hole-color '#000000' -o out.png\n"
         "  A depth camera's millimetres in a 16-bit PNG:\n"
         "    fxhost render -i depth16.png --range equalize --scale 0.001 --unit m --legend -o out.png";
}

}  // namespace fxhost
