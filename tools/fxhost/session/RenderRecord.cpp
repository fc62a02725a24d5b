/*
 * Builds the key and value metadata written with a render. DescribeRender records the program, the
 * module, each parameter's current value read from the instance, and the input's depth mapping.
 * FrameMetadata copies that list and appends one frame's number and host time.
 */
#include "tools/fxhost/session/RenderRecord.h"

#include <cstdio>
#include <string>

#include "tools/fxhost/module/ModuleDescription.h"
#include "tools/fxhost/module/PluginInstance.h"
#include "tools/fxhost/input/InputSource.h"

namespace fxhost {
namespace {

std::string FormatNumber(double value) {
  char text[32];
  // Nine significant digits tell any two floats apart, e.g. 0.1f prints as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string DescribeValue(const ParameterDescription& parameter, const PluginInstance& instance) {
  if (parameter.IsTextValued()) return instance.GetParameterText(parameter.index);
  const float value = instance.GetParameterValue(parameter.index);
  std::string text = FormatNumber(value);
  // An option shows the name of the element whose value equals the number exactly, e.g. "name
  // (2)"; with no match, only the number.
  if (parameter.IsOption()) {
    for (const OptionElement& element : parameter.elements) {
      if (element.value == value) return element.name + " (" + text + ")";
    }
  }
  return text;
}

}  // namespace

Metadata DescribeRender(const ModuleDescription& module, const PluginInstance& instance, const InputSource& input) {
  Metadata metadata;
  metadata.push_back({"Software", std::string("fxhost ") + QVX_VERSION});
  metadata.push_back({"Module", module.name});
  metadata.push_back({"Module version",
                      std::to_string(module.pluginMajorVersion) + "." + std::to_string(module.pluginMinorVersion)});
  // One entry per parameter, in the module's order.
  for (const ParameterDescription& parameter : module.parameters) {
    metadata.push_back({"Parameter " + parameter.name, DescribeValue(parameter, instance)});
  }
  metadata.push_back({"Input", input.Describe()});
  const DepthMapping& mapping = input.Mapping();
  // With the mapping disabled, range and curve say none, and Invert says no whatever invert holds.
  metadata.push_back({"Depth range", mapping.enabled ? FormatNumber(mapping.minimum) + ":" + FormatNumber(mapping.maximum)
                                                     : "none (values passed unchanged)"});
  metadata.push_back({"Invert", mapping.enabled && mapping.invert ? "yes" : "no"});
  metadata.push_back({"Depth mapping", mapping.enabled ? DepthCurveName(mapping.curve) : "none"});
  metadata.push_back({"Valid depth", DescribeValidDepth(mapping.valid)});
  metadata.push_back({"Depth scale", FormatNumber(mapping.scale)});
  metadata.push_back({"Depth unit", mapping.unit.empty() ? "none" : mapping.unit});
  return metadata;
}

Metadata FrameMetadata(const Metadata& render, uint64_t frameIndex, double hostTime) {
  Metadata metadata = render;
  // Frames are counted from 1: frameIndex 0 gives "1".
  metadata.push_back({"Frame", std::to_string(frameIndex + 1)});
  metadata.push_back({"Host time", FormatNumber(hostTime)});
  return metadata;
}

}  // namespace fxhost
