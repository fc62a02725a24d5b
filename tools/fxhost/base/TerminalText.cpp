/*
 * Escapes text for printing. EscapeForTerminal takes ASCII byte by byte and the rest sequence by
 * sequence, using Utf8SequenceLength to tell valid UTF-8 from stray bytes. EscapeControlCharacters
 * looks at single bytes only and passes every byte from 0x80 up.
 */
#include "tools/fxhost/base/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace fxhost {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
  // Four characters, such as \x1B, plus the NUL.
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

// The length of the valid UTF-8 sequence starting at text[at] (shortest
// form, no surrogates, at most U+10FFFF); 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t codePoint = 0;
  // Leads C0, C1 and F5 up could only start overlong or out-of-range forms, so they are refused.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before any byte past that end is read.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
  }
  const uint32_t smallest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
  // E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 is U+D800, a surrogate; F4 90
  // 80 80 is 0x110000, above the limit.
  if (codePoint < smallest || codePoint > 0x10FFFFu || (codePoint >= 0xD800u && codePoint <= 0xDFFFu)) return 0;
  return length;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      switch (byte) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case 0x1B: out += "\\e"; break;
        default:
          if (byte < 0x20 || byte == 0x7F) AppendHex(out, byte);
          else out.push_back(static_cast<char>(byte));
      }
      ++at;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, at);
    // U+0080 to U+009F (C2 80 to C2 9F) are the C1 controls; some terminals act on them.
    const bool c1Control = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || c1Control) {
      // An invalid byte is escaped alone and the scan resumes at the next byte; a C1 control's two
      // bytes, such as C2 9B, become \xC2\x9B.
      const size_t bytes = length == 0 ? 1 : length;
      for (size_t i = 0; i < bytes; ++i) AppendHex(out, static_cast<unsigned char>(text[at + i]));
      at += bytes;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) out += "\\e";
    else if (byte == '\t') out += "\\t";
    else if (byte < 0x20 || byte == 0x7F) AppendHex(out, byte);
    else out.push_back(c);
  }
  return out;
}

}  // namespace fxhost
