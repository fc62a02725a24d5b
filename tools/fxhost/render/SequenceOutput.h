// A numbered output sequence and the frames already on disk under its
// pattern. A render replaces frames 1 to N; frames of an earlier render
// beyond N (or numbered 0) would otherwise stay mixed in with the new ones,
// so they count as stale: without -y any existing frame stops the render
// before it starts; with -y the stale ones are removed once the render has
// finished, and fxhost says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

class GuardedInputs;

struct SequenceFrameFile {
  uint64_t number = 0;
  std::string path;
};

// Every existing file the pattern names, by number. The number may sit in
// the file name (the folder is listed) or in a folder name (numbers 0 to
// frameCount + 1 are tried, and on while files follow).
std::vector<SequenceFrameFile> ExistingSequenceFrames(const std::string& pattern, uint64_t frameCount);

// Checks a sequence output before a render of frameCount frames that writes
// the frames numbered first to last (all of them, unless a --frame-range
// chunk): throws Error when a frame is an input, or, without overwrite, when
// a frame this render writes or a stale one exists. Frames of the same run
// outside first..last belong to other chunks and are left alone. Answers the
// stale frames (to remove after success).
std::vector<std::string> CheckSequenceOutput(const std::string& pattern, uint64_t frameCount, uint64_t first,
                                             uint64_t last, const GuardedInputs& inputs, bool overwrite);

// Removes the stale frames; answers a line saying what was removed (empty
// when there was nothing). Throws Error when one cannot be removed.
std::string RemoveStaleFrames(const std::vector<std::string>& stale, uint64_t frameCount);

}  // namespace fxhost
