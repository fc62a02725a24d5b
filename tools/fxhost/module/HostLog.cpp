/*
 * Keeps one process-wide, mutex-guarded log state in a function-local static, so the module's
 * callback, SetEcho, Received and Clear all see the same texts from any thread. Receive echoes a
 * text only the first time it arrives, and keeps at most the last 64 texts.
 */
#include "tools/fxhost/module/HostLog.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace fxhost {
namespace {

struct LogState {
  std::mutex mutex;
  bool echo = true;
  std::vector<std::string> texts;
  std::set<std::string> echoed;
};

LogState& State() {
  static LogState state;
  return state;
}

constexpr size_t kKeptTexts = 64;  // a module that logs every frame must not grow us without end

}  // namespace

void HostLog::Receive(const char* text) {
  if (text == nullptr) return;
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The echoed set is never emptied, not even by Clear, so a text seen before is never echoed
  // twice in one process.
  if (state.echo && state.echoed.insert(text).second) std::fprintf(stderr, "module log: %s\n", text);
  // At capacity the oldest text is dropped before the new one is appended, so the count stays at
  // 64.
  if (state.texts.size() == kKeptTexts) state.texts.erase(state.texts.begin());
  state.texts.emplace_back(text);
}

void HostLog::SetEcho(bool echo) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.echo = echo;
}

std::vector<std::string> HostLog::Received() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.texts;
}

std::string HostLog::Summary() {
  std::string summary;
  for (const std::string& text : Received()) {
    if (!summary.empty()) summary += " | ";
    summary += text;
  }
  return summary;
}

void HostLog::Clear() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.texts.clear();
}

}  // namespace fxhost
