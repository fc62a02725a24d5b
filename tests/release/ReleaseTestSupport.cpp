/*
 * Runs commands through the shell with every word quoted, collecting their merged output and exit
 * code, and builds the symbol listing on top of that. ReadText stands alone. A command that fails,
 * or cannot be started, shows up to DefinedDynamicSymbols as an empty set rather than an error.
 */
#include "tests/release/ReleaseTestSupport.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {

CommandResult RunCommand(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) command += (command.empty() ? "" : " ") + ShellQuote(word);
  // Standard error is merged into the same pipe. Standard input comes from /dev/null, so a command
  // that reads input gets end of file at once instead of waiting.
  command += " 2>&1 </dev/null";
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, the result keeps its defaults: exitCode -1 and empty output.
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t count = 0;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
  const int status = pclose(pipe);
  // A command ended by a signal reports -1, the same value as one that never started.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  const CommandResult listing = RunCommand({"nm", "-D", "--defined-only", path});
  std::set<std::string> names;
  if (listing.exitCode != 0) return names;
  std::istringstream lines(listing.output);
  std::string line;
  while (std::getline(lines, line)) {
    // The name is the text after the last space of an nm line; for example, "0000000000001120 T
    // plugMain" gives "plugMain".
    const size_t lastSpace = line.find_last_of(' ');
    if (lastSpace != std::string::npos) names.insert(line.substr(lastSpace + 1));
  }
  return names;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace qvx::test
