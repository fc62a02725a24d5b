/*
 * Turns --frame-range text into a zero-based, end-exclusive span of frame indices, checked against
 * the run's length.
 */
#include "tools/fxhost/render/FrameRange.h"

#include <cstdio>

#include "tools/fxhost/base/Error.h"

namespace fxhost {

FrameSpan ParseFrameRange(const std::string& text, uint64_t frameCount) {
  if (text.empty()) return {0, frameCount};
  const size_t colon = text.find(':');
  unsigned long long first = 0;
  unsigned long long last = 0;
  char end = 0;
  // The trailing %c makes sscanf return 3 when anything follows LAST, so only exactly two numbers
  // pass; %llu accepts a leading minus and wraps it, hence the sign checks, which run only once a
  // colon is known to exist.
  if (colon == std::string::npos || std::sscanf(text.c_str(), "%llu:%llu%c", &first, &last, &end) != 2 ||
      text[0] == '-' || text[colon + 1] == '-') {
    throw Error("--frame-range takes FIRST:LAST, two frame numbers counted from 1 (e.g. 1:100), not '" + text + "'");
  }
  if (first < 1 || last < first) {
    throw Error("--frame-range " + text + " is empty or starts below 1: FIRST counts from 1 and LAST >= FIRST");
  }
  if (last > frameCount) {
    throw Error("--frame-range " + text + " ends beyond the " + std::to_string(frameCount) + " frame" +
                (frameCount == 1 ? "" : "s") + " this render has (set the whole run's length with --frames)");
  }
  // "1:100" gives {0, 100}; "5:5" gives {4, 5}.
  return {first - 1, last};
}

}  // namespace fxhost
