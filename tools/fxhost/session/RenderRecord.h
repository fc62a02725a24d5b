// What a render records in its outputs, so that a picture or a video can be
// traced back to the settings that made it: the module's name and version,
// every parameter's value, the input with its depth model (range, inversion,
// curve, valid rule, scale and unit), and per frame its number and host time. `fxhost info FILE` prints it back.
#pragma once

#include <cstdint>

#include "tools/fxhost/base/Metadata.h"

namespace fxhost {

class InputSource;
class PluginInstance;
struct ModuleDescription;

// The settings shared by every frame of a render. Parameter values are asked
// of the instance, so they are what the module holds, not what was typed.
Metadata DescribeRender(const ModuleDescription& module, const PluginInstance& instance, const InputSource& input);

// The settings plus one frame's entries: "Frame", its 1-based number as the
// output files carry it (the frames rendered so far, this one included), and
// "Host time", the seconds fxhost told the module.
Metadata FrameMetadata(const Metadata& render, uint64_t frameIndex, double hostTime);

}  // namespace fxhost
