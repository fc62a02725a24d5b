/*
 * A recursive-descent JSON reader over a string_view. Parser keeps a byte offset into the text.
 * Value dispatches on the first byte after white space and recurses into objects and arrays with a
 * depth count, while String and Number consume their own tokens. Every failure throws Error naming
 * the byte offset. ParseJson uses one Parser per call and needs the whole document, with only
 * white space after the value.
 */
#include "tools/fxhost/base/JsonReader.h"

#include <cstdint>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// Deep enough for any ffprobe output; shallow enough that hostile nesting
// cannot exhaust the stack.
constexpr int kDeepestNesting = 64;

class Parser {
 public:
  explicit Parser(std::string_view source) : text(source) {}

  JsonValue Document() {
    JsonValue value = Value(0);
    SkipSpace();
    // Rejects trailing content such as "1 2".
    if (at != text.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Error("malformed JSON at byte " + std::to_string(at) + ": " + what);
  }

  void SkipSpace() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }

  // Skips white space first, so callers can test for the next punctuation anywhere between tokens.
  bool Take(char c) {
    SkipSpace();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("'") + c + "' expected");
  }

  // Does not skip white space: Value calls it only after SkipSpace, with the literal starting at
  // the current byte.
  bool TakeWord(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }

  JsonValue Value(int depth) {
    // The top-level value has depth 0 and each enclosing object or array adds 1, so a value
    // reached at depth 64 fails before any further recursion.
    if (depth >= kDeepestNesting) Fail("nested deeper than " + std::to_string(kDeepestNesting) + " levels");
    SkipSpace();
    if (at >= text.size()) Fail("a value expected");
    JsonValue value;
    const char c = text[at];
    if (c == '{') {
      ++at;
      value.kind = JsonValue::Kind::kObject;
      if (Take('}')) return value;
      do {
        SkipSpace();
        if (at >= text.size() || text[at] != '"') Fail("a member name expected");
        std::string name = String();
        Expect(':');
        // Members keep their order, and duplicate names are all kept; Member finds the first.
        value.members.emplace_back(std::move(name), Value(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at;
      value.kind = JsonValue::Kind::kArray;
      if (Take(']')) return value;
      do value.items.push_back(Value(depth + 1));
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      value.text = String();
    } else if (TakeWord("true") || TakeWord("false")) {
      value.kind = JsonValue::Kind::kBoolean;
      // The first byte tells which of the two literals matched.
      value.boolean = c == 't';
    } else if (TakeWord("null")) {
      value.kind = JsonValue::Kind::kNull;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::kNumber;
      // Numbers stay as their source text, for example "-1.5e3", leaving conversion and range
      // checks to the caller.
      value.text = Number();
    } else {
      Fail("a value expected");
    }
    return value;
  }

  std::string Number() {
    const size_t start = at;
    const auto digits = [&] {
      const size_t first = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      // Each run of digits needs at least one digit, so "-", "1." and "1e" fail; leading zeros, as
      // in "012", are accepted.
      if (at == first) Fail("a digit expected");
    };
    if (text[at] == '-') ++at;
    digits();
    if (at < text.size() && text[at] == '.') {
      ++at;
      digits();
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      digits();
    }
    return std::string(text.substr(start, at - start));
  }

  uint32_t Hex4() {
    // The bound is checked first, so a short escape at the end of the text fails with a message
    // before any digit is read.
    if (at + 4 > text.size()) Fail("four hex digits expected");
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<uint32_t>(c - 'A' + 10);
      else Fail("a hex digit expected");
    }
    return value;
  }

  // Example: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
  static void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
      out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }

  // A \u escape; a surrogate pair makes one code point, a lone surrogate U+FFFD.
  void UnicodeEscape(std::string& out) {
    uint32_t codePoint = Hex4();
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && text.substr(at, 2) == "\\u") {
      const size_t mark = at;
      at += 2;
      const uint32_t low = Hex4();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
      } else {
        // A second escape that is not a low surrogate is rewound, and String reads it again on its
        // own.
        at = mark;
      }
    }
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) codePoint = 0xFFFD;
    AppendUtf8(out, codePoint);
  }

  std::string String() {
    ++at;  // the opening quote
    std::string out;
    while (true) {
      if (at >= text.size()) Fail("the string does not end");
      const char c = text[at++];
      if (c == '"') return out;
      if (c != '\\') {
        // Raw bytes, control characters included, are kept: printing escapes them.
        out.push_back(c);
        continue;
      }
      if (at >= text.size()) Fail("the string does not end");
      const char escape = text[at++];
      switch (escape) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': UnicodeEscape(out); break;
        // Stepping back makes the reported offset point at the escape letter.
        default: --at; Fail("unknown escape");
      }
    }
  }

  std::string_view text;
  size_t at = 0;
};

}  // namespace

// A linear search; the answer is nullptr when the name is absent or when this value is not an
// object, since the parser fills members only for objects.
const JsonValue* JsonValue::Member(std::string_view name) const {
  for (const auto& member : members)
    if (member.first == name) return &member.second;
  return nullptr;
}

JsonValue ParseJson(std::string_view text) { return Parser(text).Document(); }

}  // namespace fxhost
