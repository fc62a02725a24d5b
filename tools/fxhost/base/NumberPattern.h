// File names with one printf number in them ("frames/f_%04d.png"), for
// numbered input and output sequences, and the order of numbered names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

// The widest number a pattern may ask for: a file name is at most 255 bytes.
constexpr unsigned kWidestNumber = 255;

// True when the text holds exactly one %d or %u conversion (flags and width
// digits allowed, e.g. %04d, the width at most kWidestNumber) and no other %
// but "%%". Only such patterns are ever handed to printf.
bool IsNumberPattern(const std::string& pattern);

// A frame pattern written with hashes, as 3D packages name their output
// ("depth_####.exr"), as a printf pattern ("depth_%04d.exr"): the one run of
// '#' in the file name becomes a number padded with zeros to the run's length
// (a single '#' is an unpadded number) and every '%' a literal one. Empty when
// the file name holds no run of '#' or more than one, or the folder part
// holds a '%'.
std::string HashPatternToPrintf(const std::string& pattern);

// The pattern with the number put in. The pattern must pass IsNumberPattern.
std::string FormatNumberPattern(const std::string& pattern, uint64_t number);

// The numbers whose files exist, ascending: every file in the pattern's
// folder that the pattern makes from some number. The number must be in the
// file name, not in a folder name. Throws Error when the folder cannot be listed.
std::vector<uint64_t> FindPatternNumbers(const std::string& pattern);

// Name order with runs of digits compared as numbers: "frame_2" before
// "frame_10"; equal numbers with fewer leading zeros first.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace fxhost
