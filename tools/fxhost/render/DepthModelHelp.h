// How raw depth becomes what the module sees, told for render's --help: the
// valid rule, ranges, curves, scale and unit, with two worked examples.
#pragma once

#include <string>

namespace fxhost {

std::string DepthModelHelp();

}  // namespace fxhost
