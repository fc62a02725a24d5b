/*
 * Turns the user's NAME=VALUE text into a ParameterSetting. It first finds the parameter in the
 * module description by name or by index. It then reads the value by the parameter's kind: text
 * kept as typed, an option element by name or number, a boolean word, or a plain number. Failures
 * throw Error listing what the module offers. RangeWarnings later checks numeric settings against
 * the described ranges without changing them.
 */
#include "tools/fxhost/module/ParameterSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "interface/FunctionCodes.h"
#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  // Empty or all-blank text answers an empty string, so "  " gives "".
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool ParseFloat(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The whole text must be used, so "1.5x" is refused. Infinities are refused too: "1e999"
  // overflows strtod to infinity and fails.
  if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  *value = static_cast<float>(parsed);
  return true;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

const ParameterDescription& FindNamedParameter(const std::string& name, const ModuleDescription& description) {
  // A name match comes before an index, so a parameter literally named "3" is found by name before
  // index 3 is tried.
  if (const ParameterDescription* parameter = description.FindParameter(name)) return *parameter;
  if (AllDigits(name)) {
    // AllDigits guarantees that strtoul reads the whole text. "2" selects the parameter whose
    // index field is 2, which need not be its position in the list.
    const unsigned long index = std::strtoul(name.c_str(), nullptr, 10);
    for (const ParameterDescription& parameter : description.parameters) {
      if (parameter.index == index) return parameter;
    }
    std::string indices;
    for (const ParameterDescription& parameter : description.parameters) {
      indices += (indices.empty() ? "" : ", ") + std::to_string(parameter.index) + " " + parameter.name;
    }
    throw Error("no parameter has index " + name + "; the module has: " + (indices.empty() ? "(none)" : indices));
  }
  throw Error("unknown parameter '" + name + "'; the module has: " + description.ParameterNames());
}

std::string ElementNames(const ParameterDescription& parameter) {
  std::string names;
  for (const OptionElement& element : parameter.elements) names += (names.empty() ? "" : ", ") + element.name;
  return names;
}

// Tries three readings in order: exact element name, then element name ignoring case, then a
// number equal to some element's value. With elements Viridis=0 and Turbo=1, "turbo" and "1" both
// give 1, while "2" throws.
float OptionValue(const ParameterDescription& parameter, const std::string& valueText) {
  for (const OptionElement& element : parameter.elements) {
    if (element.name == valueText) return element.value;
  }
  for (const OptionElement& element : parameter.elements) {
    if (Lower(element.name) == Lower(valueText)) return element.value;
  }
  float number = 0.0f;
  if (ParseFloat(valueText, &number)) {
    for (const OptionElement& element : parameter.elements) {
      if (element.value == number) return number;
    }
  }
  throw Error("parameter '" + parameter.name + "' has no option '" + valueText + "'; its options are: " +
              ElementNames(parameter));
}

float BooleanValue(const ParameterDescription& parameter, const std::string& valueText) {
  const std::string word = Lower(valueText);
  // Words are matched ignoring case. Any other finite number passes through unchanged, so "0.5"
  // gives 0.5 rather than an error.
  if (word == "on" || word == "true" || word == "yes") return 1.0f;
  if (word == "off" || word == "false" || word == "no") return 0.0f;
  float number = 0.0f;
  if (ParseFloat(valueText, &number)) return number;
  throw Error("parameter '" + parameter.name + "' is on or off (1 or 0), not '" + valueText + "'");
}

}  // namespace

ParameterSetting MakeNumericSetting(const ParameterDescription& parameter, float value, const std::string& label) {
  ParameterSetting setting;
  setting.index = parameter.index;
  setting.value = value;
  setting.label = label;
  return setting;
}

ParameterSetting ParseParameterSetting(const std::string& argument, const ModuleDescription& description) {
  const size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    throw Error("--param wants NAME=VALUE (for example \"Show Edges=1\"), not '" + argument + "'");
  }
  const std::string name = Trim(argument.substr(0, equals));
  const std::string valueText = Trim(argument.substr(equals + 1));
  const ParameterDescription& parameter = FindNamedParameter(name, description);
  // The label joins the described parameter name with the trimmed value, not the name as the user
  // typed it.
  const std::string label = parameter.name + "=" + valueText;

  // Text parameters are tested first, so their value is never read as a number or an option.
  if (parameter.IsTextValued()) {
    ParameterSetting setting;
    setting.index = parameter.index;
    setting.textValued = true;
    setting.text = argument.substr(equals + 1);  // texts as given, blanks included
    setting.label = label;
    return setting;
  }
  // An option parameter with no elements falls through to the boolean or number reading.
  if (parameter.IsOption() && !parameter.elements.empty()) {
    return MakeNumericSetting(parameter, OptionValue(parameter, valueText), label);
  }
  if (parameter.type == qvx::kTypeBoolean) return MakeNumericSetting(parameter, BooleanValue(parameter, valueText), label);
  float number = 0.0f;
  if (!ParseFloat(valueText, &number)) {
    throw Error("parameter '" + parameter.name + "' takes a number, not '" + valueText + "'");
  }
  return MakeNumericSetting(parameter, number, label);
}

std::vector<std::string> RangeWarnings(const std::vector<ParameterSetting>& settings,
                                       const ModuleDescription& description) {
  std::vector<std::string> warnings;
  for (const ParameterSetting& setting : settings) {
    // Text settings have no range. Option parameters are skipped too, since their values are
    // element values rather than points in a range.
    if (setting.textValued) continue;
    for (const ParameterDescription& parameter : description.parameters) {
      if (parameter.index != setting.index || parameter.IsOption()) continue;
      // This only warns and never clamps. A value of 1.5 against a range of 0 to 1 yields one
      // warning line, and 1.5 still reaches the module. A setting whose index matches no parameter
      // yields nothing.
      if (setting.value < parameter.minimum || setting.value > parameter.maximum) {
        char text[256];
        std::snprintf(text, sizeof text, "%s lies outside the module's range %g to %g; passed on unchanged",
                      setting.label.c_str(), static_cast<double>(parameter.minimum),
                      static_cast<double>(parameter.maximum));
        warnings.emplace_back(text);
      }
    }
  }
  return warnings;
}

}  // namespace fxhost
