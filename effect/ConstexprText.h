// A text assembled at compile time from fixed pieces and numbers, so that a
// shader text built from a C++ table is still one constant in the module's
// read-only data: no allocation and nothing to run when the module loads.
//
// A writer function (template <class Sink> constexpr void Write(Sink&)) is run
// twice: once into a TextLength to size the text, once into a FixedText of that
// size (see MakeText).
#pragma once

#include <cstddef>
#include <cstdint>

namespace constexpr_text {

// Counts the characters a writer puts.
struct TextLength {
  size_t length = 0;
  constexpr void Put(char) { ++length; }
};

// Holds exactly Length characters and a terminating NUL.
template <size_t Length>
struct FixedText {
  char chars[Length + 1] = {};
  size_t length = 0;
  constexpr void Put(char c) { chars[length++] = c; }
};

template <class Sink>
constexpr void Append(Sink& sink, const char* text) {
  while (*text != '\0') sink.Put(*text++);
}

// In decimal, without leading zeros.
template <class Sink>
constexpr void AppendDecimal(Sink& sink, uint32_t value) {
  char digits[10] = {};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) sink.Put(digits[--count]);
}

// In upper-case hexadecimal, exactly `digits` digits.
template <class Sink>
constexpr void AppendHex(Sink& sink, uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) sink.Put("0123456789ABCDEF"[(value >> shift) & 0xFu]);
}

// The text `Writer::Write` writes, as a NUL-terminated constant.
template <class Writer>
constexpr auto MakeText() {
  constexpr size_t length = [] {
    TextLength counter;
    Writer::Write(counter);
    return counter.length;
  }();
  FixedText<length> text;
  Writer::Write(text);
  return text;
}

}  // namespace constexpr_text
