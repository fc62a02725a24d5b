// Text from files printed on a terminal: control characters escaped, UTF-8
// kept, nothing cut.
#include <gtest/gtest.h>

#include <string>

#include "tools/fxhost/base/TerminalText.h"

namespace fxhost {
namespace {

// Holds one input and the exact string that EscapeForTerminal must return for it. The name becomes
// the suffix of the test's name.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string printed;
};

// gtest calls this overload to print a parameter, so a failing case is shown by its name and not
// by its raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

// Controls below 0x20 and 0x7F come out as \n, \r, \t, \e or uppercase \xHH, and a backslash is
// doubled. Valid UTF-8 stays as it is unless it encodes a C1 control (C2 9B). Invalid UTF-8, such
// as a lone byte, a truncated sequence, an overlong form or a surrogate, is escaped byte by byte.
// The NUL case passes its length, 12, so the literal is not cut at the \0.
const EscapeCase kCases[] = {
    {"PlainText", "Turbo 0.5", "Turbo 0.5"},
    {"ForgedLine", "x\nTAG:Module=Evil", "x\\nTAG:Module=Evil"},
    {"CarriageReturnAndTab", "a\rb\tc", "a\\rb\\tc"},
    {"Backslash", "C:\\depth", "C:\\\\depth"},
    {"TitleSequence", "\x1B]0;pwned\x07", "\\e]0;pwned\\x07"},
    {"ClearScreen", "\x1B[2J", "\\e[2J"},
    {"NulDoesNotCut", std::string("before\0after", 12), "before\\x00after"},
    {"DeleteCharacter", "a\x7F", "a\\x7F"},
    {"Utf8Kept", "Depth map visualizer \xE2\x80\x94 caf\xC3\xA9 \xF0\x9F\x8E\xA8",
     "Depth map visualizer \xE2\x80\x94 caf\xC3\xA9 \xF0\x9F\x8E\xA8"},
    {"C1ControlAsUtf8", "\xC2\x9B" "2J", "\\xC2\\x9B2J"},
    {"NoBreakSpaceKept", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
    {"LoneC1Byte", "\x9B" "2J", "\\x9B2J"},
    {"Latin1Byte", "caf\xE9", "caf\\xE9"},
    {"TruncatedSequence", "\xE2\x80", "\\xE2\\x80"},
    {"OverlongSlash", "\xC0\xAF", "\\xC0\\xAF"},
    {"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"Empty", "", ""},
};

class TerminalText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalText, EscapesControlsAndKeepsEverythingElse) {
  EXPECT_EQ(EscapeForTerminal(GetParam().text), GetParam().printed);
}

// Each instance is named after its case, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TerminalText, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& c) { return std::string(c.param.name); });

struct ControlCase {
  const char* name;
  std::string text;
  std::string printed;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

// This narrower escape keeps backslashes (so Windows paths stay as they are) and keeps every byte
// from 0x80 up, even invalid UTF-8 such as Latin-1 E9. Only controls and 0x7F change.
const ControlCase kControlCases[] = {
    {"WindowsPathKept", "C:\\depth\\frame.png", "C:\\depth\\frame.png"},
    {"EscapeSequence", "'\x1B[2Jx.png' does not exist", "'\\e[2Jx.png' does not exist"},
    {"BellAndTab", "a\x07" "b\tc", "a\\x07b\\tc"},
    {"Latin1Kept", "caf\xE9", "caf\xE9"},
    {"Utf8Kept", "\xE2\x80\x94", "\xE2\x80\x94"},
    {"DeleteCharacter", "\x7F", "\\x7F"},
};

class ControlCharacters : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacters, OnlyControlsAreEscaped) {
  EXPECT_EQ(EscapeControlCharacters(GetParam().text), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlCharacters, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& c) { return std::string(c.param.name); });

// Any lone byte from 0x80 up is invalid UTF-8, so it must be escaped. For example, 0x9B must come
// out as the four ASCII characters \x9B.
TEST(TerminalTextAllBytes, NoControlByteIsEverPrintedRaw) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string printed = EscapeForTerminal(std::string(1, static_cast<char>(byte)));
    for (const unsigned char c : printed) {
      EXPECT_FALSE(c < 0x20 || c == 0x7F || c >= 0x80) << "byte " << byte << " printed as " << printed;
    }
  }
}

}  // namespace
}  // namespace fxhost
