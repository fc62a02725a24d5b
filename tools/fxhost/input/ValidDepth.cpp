/*
 * Turns the --valid option, or the kind of samples a picture holds, into a ValidDepth rule, and
 * words any rule for display. ResolveValidDepth falls back to DefaultValidDepth on empty text.
 * Otherwise it splits the text at its first colon, parses both halves strictly and marks the rule
 * as given. EveryValue builds the widest rule, which DescribeValidDepth recognises by its minimum
 * alone.
 */
#include "tools/fxhost/input/ValidDepth.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/base/PlainNumber.h"

namespace fxhost {
namespace {

// Accepts the text only when strtod consumes all of it and the result is finite: "5x" is refused,
// and so is "1e400", which overflows to infinity.
bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

std::string Number(double value) { return FormatPlainNumber(value, 9); }

}  // namespace

ValidDepth DefaultValidDepth(const Image& picture) {
  ValidDepth valid;
  // Float depth gets an open interval, so both 0 and anything at or above kLargestFloatDepth count
  // as no depth.
  if (picture.IsFloat()) {
    valid.minimum = 0.0;
    valid.maximum = kLargestFloatDepth;
    valid.minimumIncluded = false;
    valid.maximumIncluded = false;
    return valid;
  }
  // Integer depth runs inclusively from 1 to the picture's largest sample, so 0 is left out of the
  // range.
  valid.minimum = 1.0;
  valid.maximum = picture.MaximumSample();
  return valid;
}

ValidDepth ResolveValidDepth(const std::string& text, const Image& picture) {
  if (text.empty()) return DefaultValidDepth(picture);
  // Only the first colon splits the text, so "0:1:2" leaves "1:2" as MAX, which fails to parse and
  // throws.
  const size_t colon = text.find(':');
  ValidDepth valid;
  if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), &valid.minimum) ||
      !ParseNumber(text.substr(colon + 1), &valid.maximum)) {
    throw Error("--valid takes MIN:MAX in the input's raw units (for example 0:65535 or 0.1:500), not '" + text + "'");
  }
  if (valid.minimum > valid.maximum) throw Error("--valid " + text + ": MIN must not lie above MAX");
  // A parsed rule keeps both ends included, so --valid 0:65535 accepts 0 and 65535 themselves.
  valid.given = true;
  return valid;
}

ValidDepth EveryValue() {
  ValidDepth valid;
  valid.minimum = -std::numeric_limits<double>::max();
  valid.maximum = std::numeric_limits<double>::max();
  return valid;
}

std::string DescribeValidDepth(const ValidDepth& valid) {
  // The widest rule is recognised by its minimum only.
  if (valid.minimum == -std::numeric_limits<double>::max()) return "every value";
  if (!valid.minimumIncluded || !valid.maximumIncluded) {
    return std::string(valid.minimumIncluded ? "from " : "above ") + Number(valid.minimum) +
           (valid.maximumIncluded ? " to " : " and below ") + Number(valid.maximum) + ", finite";
  }
  std::string text = Number(valid.minimum) + " to " + Number(valid.maximum);
  if (valid.given) return text + " (given)";
  // This note applies only to an inclusive default rule starting at 1, which is the integer
  // default.
  if (valid.minimum == 1.0) text += " (0 is no depth)";
  return text;
}

}  // namespace fxhost
