/*
 * Draws the bar on standard error. Update throttles calls, Draw writes one line that starts with a
 * carriage return, and Finish or the destructor end that line; drawn records whether a line is on
 * screen.
 */
#include "tools/fxhost/base/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/fxhost/base/System.h"

namespace fxhost {

// A disabled bar never draws, so Draw may divide by total, which is then above 1.
ProgressBar::ProgressBar(uint64_t frameTotal, bool wanted)
    : total(frameTotal), enabled(wanted && frameTotal > 1 && StandardErrorIsTerminal()),
      start(std::chrono::steady_clock::now()), lastDraw(start) {}

ProgressBar::~ProgressBar() {
  if (!drawn) return;
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

void ProgressBar::Update(uint64_t done) {
  if (!enabled) return;
  const auto now = std::chrono::steady_clock::now();
  // The first draw and the final count (done reaching total) skip the 100 ms throttle.
  if (done < total && drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
  lastDraw = now;
  Draw(done);
}

void ProgressBar::Draw(uint64_t done) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
  char tail[96];
  std::snprintf(tail, sizeof tail, " %llu/%llu frames, %.1f fps", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total), rate);
  // Example: 80 columns and the 24-character tail " 12/100 frames, 24.0 fps" give 80 − 24 − 3 = 53
  // cells, which lies within 10 to 60; 12 of 100 frames fills 6 of them.
  const int width = std::clamp(TerminalColumns() - static_cast<int>(std::string(tail).size()) - 3, 10, 60);
  const int filled = static_cast<int>(static_cast<double>(width) * static_cast<double>(done) / static_cast<double>(total));
  std::string bar = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(width - filled), '.') + "]" + tail;
  std::fputs(bar.c_str(), stderr);
  std::fflush(stderr);
  drawn = true;
}

void ProgressBar::Finish() {
  if (!drawn) return;
  std::fputs("\r\033[K", stderr);  // clear the line: the summary follows
  std::fflush(stderr);
  drawn = false;
}

}  // namespace fxhost
