// Frame patterns and name order. The input is up to three texts separated by
// NUL bytes. The first is taken as a printf pattern and as a hash pattern;
// all three are ordered by NaturalLess, which must be a strict weak order
// (sorting numbered frames relies on it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"

namespace {

void FuzzPattern(const std::string& pattern) {
  if (fxhost::IsNumberPattern(pattern)) {
    for (uint64_t number : {uint64_t{0}, uint64_t{42}, UINT64_MAX}) fxhost::FormatNumberPattern(pattern, number);
  }
  const std::string printf = fxhost::HashPatternToPrintf(pattern);
  if (!printf.empty()) {
    QVX_FUZZ_REQUIRE(fxhost::IsNumberPattern(printf));
    QVX_FUZZ_REQUIRE(fxhost::FormatNumberPattern(printf, 42).find("42") != std::string::npos);
  }
}

void FuzzOrder(const std::string& a, const std::string& b, const std::string& c) {
  using fxhost::NaturalLess;
  QVX_FUZZ_REQUIRE(!NaturalLess(a, a));
  QVX_FUZZ_REQUIRE(!(NaturalLess(a, b) && NaturalLess(b, a)));
  if (NaturalLess(a, b) && NaturalLess(b, c)) QVX_FUZZ_REQUIRE(NaturalLess(a, c));
  // Incomparability is transitive too: a ~ b and b ~ c make a ~ c.
  const auto equivalent = [](const std::string& x, const std::string& y) {
    return !NaturalLess(x, y) && !NaturalLess(y, x);
  };
  if (equivalent(a, b) && equivalent(b, c)) QVX_FUZZ_REQUIRE(equivalent(a, c));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> texts(1);
  for (size_t index = 0; index < size; ++index) {
    if (data[index] == 0 && texts.size() < 3) {
      texts.emplace_back();
    } else {
      texts.back() += static_cast<char>(data[index]);
    }
  }
  texts.resize(3);
  try {
    FuzzPattern(texts[0]);
  } catch (const fxhost::Error&) {
  }
  FuzzOrder(texts[0], texts[1], texts[2]);
  return 0;
}
