// fxhost probe: what fxhost sees in an input before anything is rendered:
// its format, size and frame count, its video streams or OpenEXR channels
// (and which one fxhost takes and why), the sample type, and over the first
// frame's valid pixels the raw range and percentiles, with the count of
// pixels that hold no depth and the valid rule that decided it.
#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace fxhost {

struct ProbeOptions {
  std::string input;
  int64_t stream = -1;  // -1: the one fxhost would take
  std::string channel;  // OpenEXR
  std::string layer;
  std::string valid;    // "MIN:MAX"; empty: the default rule
  bool skipGaps = false;
  int64_t startNumber = -1;
};

void RegisterProbeOptions(CLI::App& command, ProbeOptions& options);
void RunProbe(const ProbeOptions& options);

}  // namespace fxhost
