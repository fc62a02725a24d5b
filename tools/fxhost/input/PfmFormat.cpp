/*
 * Turns the text of a Portable Float Map into a header and a float picture. ParsePfmHeader reads
 * the magic, width, height and scale as whitespace-separated words, takes the byte order from the
 * scale's sign and records where the pixel bytes begin. DecodePfmPixels must then get at least
 * DataBytes() bytes starting at that offset. It copies them row by row into a top-first float
 * buffer and byte-swaps each value when the file's order differs from the machine's.
 */
#include "tools/fxhost/input/PfmFormat.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngFile.h"

namespace fxhost {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Stores the 16-bit value 1 and looks at its first byte in memory: 1 there means the least
// significant byte comes first.
bool MachineIsLittleEndian() {
  const uint16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

}  // namespace

PfmHeader ParsePfmHeader(const std::string& head, const std::string& name) {
  const auto bad = [&](const std::string& why) { return Error("'" + name + "' is not a readable PFM file: " + why); };
  // "Pf\n" and "PF " pass; "P6\n", "pf\n" and a bare "PF" are refused.
  if (head.size() < 3 || head[0] != 'P' || (head[1] != 'F' && head[1] != 'f') || !IsSpace(head[2])) {
    throw bad("it does not begin with PF or Pf");
  }
  PfmHeader header;
  header.channels = head[1] == 'F' ? 3 : 1;
  size_t at = 2;
  // The next whitespace-separated word, at most 32 characters.
  auto word = [&]() {
    while (at < head.size() && IsSpace(head[at])) ++at;
    const size_t start = at;
    while (at < head.size() && !IsSpace(head[at])) ++at;
    if (at == start || at - start > 32) throw bad("the header ends early or is malformed");
    // A word that runs to the end of the bytes may have been cut off by the read limit, so it
    // counts as an early end; this also makes the character at 'at' the whitespace that follows
    // the word.
    if (at >= head.size()) throw bad("the header ends early");
    return head.substr(start, at - start);
  };
  auto side = [&](const char* what) {
    const std::string text = word();
    // Digits only, so no sign or leading space gets through; at most 9 of them keeps the value
    // under 10^9, so strtoul cannot overflow before the kLargestSide check.
    if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
      throw bad(std::string("its ") + what + " '" + text + "' is no whole number");
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value == 0) throw bad(std::string("its ") + what + " is 0");
    if (value > kLargestSide) {
      throw bad(std::string("its ") + what + " " + text + " is beyond " + std::to_string(kLargestSide));
    }
    return static_cast<uint32_t>(value);
  };
  header.width = side("width");
  header.height = side("height");
  const std::string scaleText = word();
  char* end = nullptr;
  const double scale = std::strtod(scaleText.c_str(), &end);
  // The whole word must parse, so "1.0x" is refused; "-1.0" means little endian, while "0", "inf"
  // and "nan" are refused.
  if (end != scaleText.c_str() + scaleText.size() || !std::isfinite(scale) || scale == 0.0) {
    throw bad("its scale '" + scaleText + "' is no non-zero number");
  }
  header.littleEndian = scale < 0.0;
  // Exactly one whitespace character ends the header.
  header.dataOffset = at + 1;
  return header;
}

Image DecodePfmPixels(const PfmHeader& header, const char* data) {
  const size_t rowValues = size_t{header.width} * header.channels;
  std::vector<float> values(rowValues * header.height);
  const bool swap = header.littleEndian != MachineIsLittleEndian();
  for (uint32_t row = 0; row < header.height; ++row) {
    // The file's first row is the picture's bottom one.
    const char* source = data + static_cast<size_t>(header.height - 1 - row) * rowValues * 4;
    float* target = values.data() + static_cast<size_t>(row) * rowValues;
    for (size_t i = 0; i < rowValues; ++i) {
      unsigned char bytes[4];
      std::memcpy(bytes, source + i * 4, 4);
      if (swap) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
      }
      std::memcpy(&target[i], bytes, 4);
    }
  }
  Image picture(header.width, header.height, header.channels, 16);
  picture.samples.clear();
  picture.SetFloats(std::move(values));
  return picture;
}

}  // namespace fxhost
