// What keeps fxhost from losing a user's file: an output may never be one of
// the run's inputs (the same file by any path: a hard link, a symbolic link,
// "./x" for "x"), and an existing output is replaced only when the user said
// so (-y, --overwrite).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/fxhost/base/System.h"

namespace fxhost {

// The files a run reads, known by identity rather than by name.
class GuardedInputs {
 public:
  // Paths that name no existing file (the built-in scene, standard input) are skipped.
  void Add(const std::string& path);
  void Add(const std::vector<std::string>& paths);
  // The input's path as given when output names one of the inputs, else empty.
  std::string Matching(const std::string& output) const;

 private:
  std::map<FileIdentity, std::string> files;
};

// Throws Error when output is one of the inputs, or exists while overwrite
// is false. option names where the output came from ("-o", "--save-input").
void CheckOutputFile(const std::string& output, const GuardedInputs& inputs, bool overwrite, const std::string& option);

// The message for an output that is an input, shared with the sequence check.
std::string SameFileMessage(const std::string& output, const std::string& input);

// Throws Error when two outputs of one run name the same file.
void CheckDistinctOutputs(const std::string& first, const std::string& second);

}  // namespace fxhost
