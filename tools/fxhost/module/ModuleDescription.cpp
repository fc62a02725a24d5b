/*
 * Builds a ModuleDescription by calling the module's entry point through ModuleLoader with
 * function codes. Every text it answers is copied, so nothing keeps pointing into the module's
 * memory. DescribeModule reads the identity and details records and the capability answers. It
 * then describes each parameter in index order through DescribeParameter, which also reads the
 * elements of option parameters. An answer of 0xFFFFFFFF is taken as a failed query, and counts
 * above 4096 throw Error.
 */
#include "tools/fxhost/module/ModuleDescription.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/module/ModuleLoader.h"

namespace fxhost {
namespace {

// More parameters than any real plugin registers: an answer above it is garbage.
constexpr uint32_t kMostParameters = 4096;
// The limit on the elements of a single option parameter.
constexpr uint32_t kMostElements = 4096;
// Texts handed out by the module are read up to their terminator, but never
// further than this: a missing terminator must not run us through its memory.
constexpr size_t kLongestText = 64 * 1024;

// A null answer gives an empty text. A text with no terminator within 64 KiB is cut to exactly
// kLongestText bytes.
std::string CopyText(const char* text) {
  if (text == nullptr) return {};
  const void* end = std::memchr(text, '\0', kLongestText);
  const size_t length = end != nullptr ? static_cast<const char*>(end) - text : kLongestText;
  return std::string(text, length);
}

// A fixed-width field that is NUL-padded but may fill its width.
std::string CopyField(const char* field, size_t width) {
  // Stops at the width even without a NUL, so an identifier that fills all of its bytes keeps
  // every character.
  size_t length = 0;
  while (length < width && field[length] != '\0') ++length;
  return std::string(field, length);
}

// The characters are cast to unsigned char before tolower, which keeps bytes above 127 defined.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

ParameterDescription DescribeParameter(const ModuleLoader& module, uint32_t index) {
  ParameterDescription parameter;
  parameter.index = index;
  parameter.name = CopyText(ModuleLoader::AsText(module.Call(qvx::kGetParameterName, index)));
  parameter.type = static_cast<int32_t>(ModuleLoader::AsNumber(module.Call(qvx::kGetParameterType, index)));
  // The default is asked for once, and the same 64-bit answer is then read either as a text
  // pointer or as float bits, depending on the type.
  const uint64_t defaultAnswer = module.Call(qvx::kGetParameterDefault, index);
  if (parameter.IsTextValued()) {
    parameter.defaultText = CopyText(ModuleLoader::AsText(defaultAnswer));
  } else {
    parameter.defaultValue = ModuleLoader::AsFloat(defaultAnswer);
  }
  // The range query fills this record through a pointer. If it fails, the parameter keeps its
  // defaults of 0 to 1.
  RangeQuery range{index, 0.0f, 1.0f};
  if (ModuleLoader::Succeeded(module.CallWith(qvx::kGetParameterRange, &range))) {
    parameter.minimum = range.minimum;
    parameter.maximum = range.maximum;
  }
  parameter.usage = static_cast<int32_t>(ModuleLoader::AsNumber(module.Call(qvx::kGetParameterUsage, index)));
  parameter.visibility =
      static_cast<int32_t>(ModuleLoader::AsNumber(module.Call(qvx::kGetParameterVisibility, index)));
  if (parameter.IsOption()) {
    const uint32_t count = ModuleLoader::AsNumber(module.Call(qvx::kGetElementCount, index));
    // A count of 0xFFFFFFFF means the module gives none, so the option is left with no elements
    // instead of throwing.
    if (count != 0xFFFFFFFFu) {
      if (count > kMostElements) {
        throw Error("the module answers an implausible element count " + std::to_string(count) + " for parameter " +
                    std::to_string(index));
      }
      for (uint32_t position = 0; position < count; ++position) {
        // Elements are addressed by the parameter index and the position within it, handed over by
        // pointer.
        IndexPair pair{index, position};
        OptionElement element;
        element.name = CopyText(ModuleLoader::AsText(module.CallWith(qvx::kGetElementName, &pair)));
        element.value = ModuleLoader::AsFloat(module.CallWith(qvx::kGetElementValue, &pair));
        parameter.elements.push_back(element);
      }
    }
  }
  return parameter;
}

}  // namespace

bool ParameterDescription::IsTextValued() const { return qvx::IsTextValued(type); }
bool ParameterDescription::IsOption() const { return type == qvx::kTypeOption; }

// The exact pass runs first, so a parameter named "Blend" wins over an earlier "blend" when
// "Blend" is asked for.
const ParameterDescription* ModuleDescription::FindParameter(const std::string& parameterName) const {
  for (const ParameterDescription& parameter : parameters) {
    if (parameter.name == parameterName) return &parameter;
  }
  for (const ParameterDescription& parameter : parameters) {
    if (EqualIgnoringCase(parameter.name, parameterName)) return &parameter;
  }
  return nullptr;
}

std::string ModuleDescription::ParameterNames() const {
  std::string names;
  for (const ParameterDescription& parameter : parameters) {
    if (!names.empty()) names += ", ";
    names += parameter.name;
  }
  // "(none)" is shown whenever the joined names come out empty, which also happens when every name
  // is empty.
  return names.empty() ? "(none)" : names;
}

ModuleDescription DescribeModule(const ModuleLoader& module) {
  ModuleDescription description;

  // The identity answer is an address, turned into a pointer to the module's record.
  const auto* identity = reinterpret_cast<const PluginIdentity*>(
      static_cast<uintptr_t>(module.Call(qvx::kGetIdentity)));
  // Both null and the 0xFFFFFFFF failure answer mean the module has no identity to give.
  if (identity == nullptr || reinterpret_cast<uintptr_t>(identity) == 0xFFFFFFFFu) {
    throw Error("module '" + module.Path() + "' gives no identity (code 0)");
  }
  description.interfaceMajorVersion = identity->interfaceMajorVersion;
  description.interfaceMinorVersion = identity->interfaceMinorVersion;
  // The record's fixed-width fields may fill their width without a NUL, so they are copied by
  // width.
  description.identifier = CopyField(identity->uniqueIdentifier, sizeof identity->uniqueIdentifier);
  description.name = CopyField(identity->name, sizeof identity->name);
  description.pluginType = identity->pluginType;

  const auto* details = reinterpret_cast<const PluginDetails*>(
      static_cast<uintptr_t>(module.Call(qvx::kGetDetails)));
  if (details == nullptr || reinterpret_cast<uintptr_t>(details) == 0xFFFFFFFFu) {
    throw Error("module '" + module.Path() + "' gives no details (code 13)");
  }
  description.pluginMajorVersion = details->pluginMajorVersion;
  description.pluginMinorVersion = details->pluginMinorVersion;
  // Details carry text pointers, copied with the null-safe CopyText.
  description.description = CopyText(details->description);
  description.about = CopyText(details->about);
  description.auxiliaryText = CopyText(ModuleLoader::AsText(module.Call(qvx::kGetAuxiliaryText)));

  // A capability counts as present only when the answer is exactly 1.
  description.capability5 = ModuleLoader::AsNumber(module.Call(qvx::kGetCapability, qvx::kCapability5)) == 1;
  description.minimumInputs = ModuleLoader::AsNumber(module.Call(qvx::kGetCapability, qvx::kCapabilityMinimumInputs));
  description.maximumInputs = ModuleLoader::AsNumber(module.Call(qvx::kGetCapability, qvx::kCapabilityMaximumInputs));
  description.capability16 = ModuleLoader::AsNumber(module.Call(qvx::kGetCapability, qvx::kCapability16)) == 1;

  const uint32_t count = ModuleLoader::AsNumber(module.Call(qvx::kGetParameterCount));
  // The failure answer is checked before the limit, because 0xFFFFFFFF would otherwise be reported
  // as an implausible count.
  if (count == 0xFFFFFFFFu) throw Error("module '" + module.Path() + "' cannot count its parameters (code 4)");
  if (count > kMostParameters) {
    throw Error("module '" + module.Path() + "' answers an implausible parameter count " + std::to_string(count));
  }
  // An Error from any parameter stops the whole description.
  for (uint32_t index = 0; index < count; ++index) description.parameters.push_back(DescribeParameter(module, index));
  return description;
}

std::string ParameterTypeName(int32_t type) {
  switch (type) {
    case qvx::kTypeBoolean: return "boolean";
    case qvx::kTypeStandard: return "standard";
    case qvx::kTypeOption: return "option";
    case qvx::kTypeFile: return "file";
    case qvx::kTypeText: return "text";
    // Unknown codes are still shown, as "type N".
    default: return "type " + std::to_string(type);
  }
}

}  // namespace fxhost
