// Numbers as people read them on a legend or in a summary line: plain
// decimals with a bounded count of significant digits ("13040", "2.609",
// "0.0015"), never "1.304E+04". Only values too small or too large for a
// plain decimal to stay short (below 0.001 or from 1,000,000 up, in
// magnitude) are written with an exponent.
#pragma once

#include <string>

namespace fxhost {

// The value rounded to at most `significantDigits` significant digits (1..9),
// trailing zeros and a trailing point dropped; "0" for zero and for values
// that round to it. NaN and infinities come out as "nan", "inf" and "-inf".
std::string FormatPlainNumber(double value, int significantDigits = 4);

}  // namespace fxhost
