#include "tools/fxhost/base/NumberPattern.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsNumberPattern(const std::string& pattern) {
  size_t conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    // A wider number would make a name of that many characters, hundreds of
    // MB for "%444444444d", before any file system refused it.
    unsigned width = 0;
    while (j < pattern.size() && IsDigit(pattern[j])) {
      width = std::min(width * 10 + static_cast<unsigned>(pattern[j] - '0'), kWidestNumber + 1);
      ++j;
    }
    if (width > kWidestNumber) return false;
    if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'u')) return false;
    ++conversions;
    i = j;
  }
  return conversions == 1;
}

std::string HashPatternToPrintf(const std::string& pattern) {
  const size_t slash = pattern.find_last_of("/\\");
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (pattern.find('%') < nameStart) return {};
  const size_t first = pattern.find('#', nameStart);
  if (first == std::string::npos) return {};
  const size_t end = pattern.find_first_not_of('#', first);
  const size_t length = (end == std::string::npos ? pattern.size() : end) - first;
  if (end != std::string::npos && pattern.find('#', end) != std::string::npos) return {};
  if (length > 9) return {};
  std::string converted;
  for (size_t i = 0; i < first; ++i) converted += pattern[i] == '%' ? std::string("%%") : std::string(1, pattern[i]);
  converted += length == 1 ? std::string("%d") : "%0" + std::to_string(length) + "d";
  for (size_t i = first + length; i < pattern.size(); ++i) {
    converted += pattern[i] == '%' ? std::string("%%") : std::string(1, pattern[i]);
  }
  return converted;
}

std::string FormatNumberPattern(const std::string& pattern, uint64_t number) {
  // Sized by a first pass: a width wider than the pattern's own text
  // ("%080d") must not cut the name short, or every number would make the same name.
  const unsigned value = static_cast<unsigned>(number);
  const int length = std::snprintf(nullptr, 0, pattern.c_str(), value);
  if (length < 0) throw Error("cannot make a file name from the pattern '" + pattern + "'");
  std::vector<char> name(static_cast<size_t>(length) + 1);
  std::snprintf(name.data(), name.size(), pattern.c_str(), value);
  return name.data();
}

std::vector<uint64_t> FindPatternNumbers(const std::string& pattern) {
  const std::filesystem::path path(pattern);
  const std::string namePattern = path.filename().string();
  if (!IsNumberPattern(namePattern)) {
    throw Error("the number in the input pattern '" + pattern + "' must be in the file name, not a folder name");
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::vector<uint64_t> numbers;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return numbers;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Each run of digits in the name is a candidate; the pattern must make
    // exactly this name from it (so "%04d" does not take "7" or "00007").
    for (size_t start = 0; start < name.size();) {
      if (!IsDigit(name[start])) {
        ++start;
        continue;
      }
      size_t end = start;
      while (end < name.size() && IsDigit(name[end])) ++end;
      if (end - start <= 9) {
        const uint64_t number = std::stoull(name.substr(start, end - start));
        if (FormatNumberPattern(namePattern, number) == name) {
          numbers.push_back(number);
          break;
        }
      }
      start = end;
    }
  }
  if (error) throw Error("cannot list the folder '" + folder.string() + "': " + error.message());
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t endA = i;
      size_t endB = j;
      while (endA < a.size() && IsDigit(a[endA])) ++endA;
      while (endB < b.size() && IsDigit(b[endB])) ++endB;
      // Compare the numbers without their leading zeros: longer is larger,
      // same length compares digit by digit.
      size_t startA = i;
      size_t startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      const size_t lengthA = endA - startA;
      const size_t lengthB = endB - startB;
      if (lengthA != lengthB) return lengthA < lengthB;
      const int digits = a.compare(startA, lengthA, b, startB, lengthB);
      if (digits != 0) return digits < 0;
      if (endA - i != endB - j) return endA - i < endB - j;  // fewer leading zeros first
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

}  // namespace fxhost
