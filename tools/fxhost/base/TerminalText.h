// Text from files and modules made safe to print on a terminal: a control
// character in it could forge lines ("\nModule: Evil") or drive the terminal
// (ESC sequences set its title or clear it). Every control character is shown
// as an escape instead, so one entry stays one line and shows what it holds.
#pragma once

#include <string>
#include <string_view>

namespace fxhost {

// \n \r \t \\ \e for newline, carriage return, tab, backslash and ESC; any
// other C0 control, DEL, a C1 control (U+0080 to U+009F) and a byte that is
// not part of valid UTF-8 as \xHH per byte. NUL is \x00: nothing is cut.
// Valid UTF-8 text otherwise passes unchanged.
std::string EscapeForTerminal(std::string_view text);

// For fxhost's own lines (errors, information) that may quote a file's or a
// library's words: only C0 controls and DEL are escaped (\e for ESC, \t,
// \xHH), so paths with backslashes and texts in any encoding read as before.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace fxhost
