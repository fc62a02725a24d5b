// Ctrl-C and termination requests while fxhost writes files. While an
// InterruptWatch lives, SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl-C and
// Ctrl-Break) only note the request; the render loop and the waits around it
// look at the note and unwind, so temporary files are removed, the encoder is
// ended and the progress line is finished before fxhost exits with 128 plus
// the signal's number (130 for Ctrl-C, 143 for SIGTERM). A second request
// ends fxhost at once, for a run that does not come back.
#pragma once

#include "tools/fxhost/base/Error.h"

namespace fxhost {

class InterruptWatch {
 public:
  InterruptWatch();   // installs the handlers
  ~InterruptWatch();  // restores the default handling; a noted request stays noted
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
};

// 0, or the number of the signal that asked fxhost to stop (2, 15 or 1).
int InterruptSignal();

// Notes a request; answers false when one was noted before. Called from the
// signal handler, so it only touches a lock-free atomic.
bool NoteInterrupt(int signal);

// "SIGINT (Ctrl-C)", "SIGTERM", ...
const char* InterruptName(int signal);

// What was interrupted unwinds with this (caught like any Error).
class Interrupted : public Error {
 public:
  explicit Interrupted(int signal);
  int Signal() const { return signalNumber; }

 private:
  int signalNumber;
};

// Throws Interrupted when a request was noted.
void ThrowIfInterrupted();

}  // namespace fxhost
