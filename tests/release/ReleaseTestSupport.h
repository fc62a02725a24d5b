// Running the commands a developer or user types (cmake, cpack, tar, nm and
// the installed fxhost) and reading their answers.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qvx::test {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error, interleaved
};

// Runs the words as one command (each quoted: no shell meaning) and collects
// what it prints.
CommandResult RunCommand(const std::vector<std::string>& words);

// The names `nm -D --defined-only` lists for a shared object.
std::set<std::string> DefinedDynamicSymbols(const std::string& path);

// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace qvx::test
