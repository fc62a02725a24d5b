// A small JSON reader for what ffprobe prints (-of json): objects keep their
// members in file order, strings are decoded whole (\u0000 included, so a NUL
// inside a value does not cut it), numbers are kept as their text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fxhost {

struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string's bytes (UTF-8), or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // The first member of that name, or null when there is none (or this is
  // no object).
  const JsonValue* Member(std::string_view name) const;
};

// Throws Error naming the byte offset when the text is not one JSON value
// (surrounding white space allowed), or nests deeper than 64 levels.
JsonValue ParseJson(std::string_view text);

}  // namespace fxhost
