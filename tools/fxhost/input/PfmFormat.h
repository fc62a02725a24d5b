// The Portable Float Map: a text header ("PF" for three channels, "Pf" for
// one; width and height; a scale whose sign gives the byte order, negative
// for little endian) and then 32-bit floats, rows stored bottom to top.
// Pure parsing, read by fxhost itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/fxhost/base/Image.h"

namespace fxhost {

// The header can be no longer than this.
constexpr size_t kPfmLongestHeader = 256;

struct PfmHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 1;
  bool littleEndian = true;
  size_t dataOffset = 0;  // where the floats begin
  uint64_t DataBytes() const { return uint64_t{width} * height * channels * 4; }
};

// Parses the header at the start of the bytes (the first kPfmLongestHeader
// of the file, or all of a shorter one). Throws Error naming the file.
PfmHeader ParsePfmHeader(const std::string& head, const std::string& name);

// The pixels (DataBytes() of them at data) as a float picture, top row
// first, in the machine's byte order.
Image DecodePfmPixels(const PfmHeader& header, const char* data);

}  // namespace fxhost
