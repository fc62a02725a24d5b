// PNG text chunks decoded from their bytes: tEXt and zTXt (Latin-1, made
// UTF-8 here) and iTXt (UTF-8), compressed or not. Read this way rather than
// through libpng's text list, which ends each value at its first NUL: a
// value is kept whole, whatever it holds, and printing escapes it.
#pragma once

#include <string>
#include <string_view>

#include "tools/fxhost/base/Metadata.h"

namespace fxhost {

// The most text one chunk may inflate to; beyond it the value is cut there
// and says so (a compressed chunk could otherwise expand a thousandfold).
constexpr size_t kLargestPngText = size_t{1} << 20;

// Decodes one chunk of the given type ("tEXt", "zTXt" or "iTXt"). False
// when the type is another or the data is malformed (no keyword, an unknown
// compression method, a compressed stream that does not inflate).
bool DecodePngTextChunk(std::string_view type, std::string_view data, MetadataEntry* entry);

}  // namespace fxhost
