#include "tools/fxhost/base/PlainNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fxhost {
namespace {

constexpr double kSmallestPlain = 0.001;
constexpr double kLargestPlain = 1e6;

// "2.500" -> "2.5", "3.000" -> "3"; text without a point is left alone.
std::string DropTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string FormatPlainNumber(double value, int significantDigits) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const int digits = std::clamp(significantDigits, 1, 9);
  char text[64];
  // Rounded first, so 9999.7 is judged as the 10000 it prints as.
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const double rounded = std::strtod(text, nullptr);
  const double magnitude = std::fabs(rounded);
  if (magnitude == 0.0) return "0";
  if (magnitude < kSmallestPlain || magnitude > kLargestPlain) {
    std::snprintf(text, sizeof text, "%.*g", digits, rounded);
    return text;
  }
  // Decimal places that leave `digits` significant ones (none for large values).
  const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  const int places = std::max(0, digits - 1 - exponent);
  std::snprintf(text, sizeof text, "%.*f", places, rounded);
  return DropTrailingZeros(text);
}

}  // namespace fxhost
