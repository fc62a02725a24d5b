// --frame-range FIRST:LAST: which of a run's frames a render writes, so that
// a farm can split one run into chunks that each write the whole run's
// frames at those numbers.
#pragma once

#include <cstdint>
#include <string>

namespace fxhost {

struct FrameSpan {
  uint64_t first = 0;  // index of the first frame written
  uint64_t end = 0;    // one past the last
};

// "FIRST:LAST", 1-based and inclusive like the numbers output files carry,
// of a run of frameCount frames; empty text is the whole run. Throws Error
// for anything else, for FIRST below 1 or after LAST, and for LAST beyond
// the run.
FrameSpan ParseFrameRange(const std::string& text, uint64_t frameCount);

}  // namespace fxhost
