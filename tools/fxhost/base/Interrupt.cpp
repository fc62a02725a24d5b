/*
 * Keeps the first interrupt request in one process-wide atomic. The handlers installed while an
 * InterruptWatch lives write to it, and the render loop polls it through InterruptSignal or
 * ThrowIfInterrupted.
 */
#include "tools/fxhost/base/Interrupt.h"

#include <atomic>
#include <string>

#include "tools/fxhost/base/System.h"

namespace fxhost {
namespace {

// 0 means no request; any other value is the signal's number.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers may only touch lock-free atomics");

}  // namespace

InterruptWatch::InterruptWatch() { CatchInterrupts(true); }

InterruptWatch::~InterruptWatch() { CatchInterrupts(false); }

int InterruptSignal() { return noted.load(); }

bool NoteInterrupt(int signal) {
  int none = 0;
  // The exchange succeeds only while the note is still 0, so the first signal stays recorded and
  // later ones answer false.
  return noted.compare_exchange_strong(none, signal);
}

const char* InterruptName(int signal) {
  switch (signal) {
    case 1: return "SIGHUP";
    case 2: return "SIGINT (Ctrl-C)";
    case 15: return "SIGTERM";
    default: return "a signal";
  }
}

Interrupted::Interrupted(int signal)
    : Error(std::string("interrupted by ") + InterruptName(signal) + "; unfinished files were removed"),
      signalNumber(signal) {}

void ThrowIfInterrupted() {
  const int signal = InterruptSignal();
  if (signal != 0) throw Interrupted(signal);
}

}  // namespace fxhost
