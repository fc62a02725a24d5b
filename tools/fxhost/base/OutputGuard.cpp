/*
 * Implements the output checks. GuardedInputs keys each input by its file identity, so Matching
 * finds an output that names an input by any path. CheckOutputFile asks it first, then refuses an
 * existing output unless overwrite is set.
 */
#include "tools/fxhost/base/OutputGuard.h"

#include <filesystem>

#include "tools/fxhost/base/Error.h"

namespace fxhost {

void GuardedInputs::Add(const std::string& path) {
  FileIdentity identity;
  // A duplicate identity keeps the first path given, since emplace does not replace an existing
  // key.
  if (IdentifyFile(path, &identity)) files.emplace(identity, path);
}

void GuardedInputs::Add(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) Add(path);
}

std::string GuardedInputs::Matching(const std::string& output) const {
  FileIdentity identity;
  // An output that does not exist yet has no identity, so it matches no input.
  if (!IdentifyFile(output, &identity)) return {};
  const auto found = files.find(identity);
  return found == files.end() ? std::string() : found->second;
}

std::string SameFileMessage(const std::string& output, const std::string& input) {
  return "the output '" + output + "' is the input '" + input +
         "' (the same file): fxhost never writes over what it reads; choose another output name";
}

void CheckOutputFile(const std::string& output, const GuardedInputs& inputs, bool overwrite, const std::string& option) {
  const std::string input = inputs.Matching(output);
  if (!input.empty()) throw Error(SameFileMessage(output, input));
  std::error_code error;
  // symlink_status counts a dangling symbolic link as existing, so it is not replaced without -y.
  if (!overwrite && std::filesystem::exists(std::filesystem::symlink_status(output, error))) {
    throw Error("the output '" + output + "' (" + option + ") exists; add -y (--overwrite) to replace it");
  }
}

void CheckDistinctOutputs(const std::string& first, const std::string& second) {
  std::error_code error;
  // weakly_canonical resolves ".", ".." and links in the parts that exist, so "./x" and "x"
  // compare equal.
  const auto a = std::filesystem::weakly_canonical(first, error);
  const auto b = std::filesystem::weakly_canonical(second, error);
  if (!error && a == b) throw Error("two outputs name the same file '" + second + "'");
}

}  // namespace fxhost
