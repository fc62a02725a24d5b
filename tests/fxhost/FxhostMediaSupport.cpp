/*
 * Builds test inputs: RunFfmpeg runs the ffmpeg command line inside a folder and returns its error
 * output, and WriteExr builds a whole uncompressed scanline OpenEXR file in memory, then writes it
 * in one go. WriteExr writes the header attributes, then an offset table, then one block per scan
 * line, all little-endian through Put32 and PutFloat, with half channels converted by HalfBits.
 * RoundToHalf sends a float through HalfBits and back through HalfValue, giving the value a half
 * channel will hold.
 */
#include "tests/fxhost/FxhostMediaSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

// Re-biases the exponent from 127 to 15 and keeps the top 10 mantissa bits: 1.0f has bits
// 0x3F800000, its exponent field 127 becomes 15, and the result is 15 << 10 = 0x3C00.
uint16_t HalfBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  // NaN is caught before the exponent test because a NaN's exponent field also lands at or above
  // 31 and would otherwise come out as infinity; it becomes a quiet half NaN that keeps the sign.
  if (std::isnan(value)) return static_cast<uint16_t>(sign | 0x7E00u);
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  uint32_t mantissa = bits & 0x7FFFFFu;
  if (std::isinf(value) || exponent >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
  if (exponent <= 0) return static_cast<uint16_t>(sign);  // tiny values: zero (the tests use none)
  // Round the 23-bit mantissa to 10 bits, to nearest even.
  uint32_t half = (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
  // The 13 dropped bits decide rounding: above 0x1000 rounds up, and exactly 0x1000 rounds up only
  // when the kept value is odd, so ties go to the even neighbour.
  const uint32_t rest = mantissa & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1u) != 0)) ++half;  // may carry into the exponent: right
  return static_cast<uint16_t>(sign | half);
}

// Exponent 31 stays infinity or NaN, exponent 0 reads as signed zero, and others are re-biased:
// 0x3C00 has exponent 15, which becomes field 127, giving 1.0f.
float HalfValue(uint16_t half) {
  const uint32_t sign = (half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1F;
  const uint32_t mantissa = half & 0x3FFu;
  uint32_t bits = sign;
  if (exponent == 31) bits |= 0x7F800000u | (mantissa << 13);
  else if (exponent != 0) bits |= ((exponent - 15 + 127) << 23) | (mantissa << 13);
  float value = 0.0f;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Low byte first: 0x01020304 becomes the bytes 04 03 02 01.
void Put32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutFloat(std::string* out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  Put32(out, bits);
}

// Name, NUL, type name, NUL, the value's byte count, then the value bytes.
void Attribute(std::string* out, const std::string& name, const std::string& type, const std::string& value) {
  *out += name + '\0' + type + '\0';
  Put32(out, static_cast<uint32_t>(value.size()));
  *out += value;
}

}  // namespace

// The shell changes into the folder first so relative names resolve there; standard error goes to
// a hidden file that is read and removed whatever the outcome, so it does not stay among the
// folder's files.
std::string RunFfmpeg(const std::vector<std::string>& arguments, const std::string& folder) {
  const std::string errPath = folder + "/.ffmpeg-errors";
  std::string command = "cd " + ShellQuote(folder) + " && ffmpeg -hide_banner -loglevel error -nostdin -y";
  for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
  command += " 2>" + ShellQuote(errPath);
  const int status = std::system(command.c_str());
  std::ifstream file(errPath);
  std::stringstream text;
  text << file.rdbuf();
  std::filesystem::remove(errPath);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return "ffmpeg failed: " + text.str();
}

float RoundToHalf(float value) { return HalfValue(HalfBits(value)); }

void WriteExr(const std::string& path, uint32_t width, uint32_t height, std::vector<ExrChannel> channels) {
  // The vector is taken by value, so sorting leaves the caller's order alone; the channel list and
  // every scan line both follow this sorted order.
  std::sort(channels.begin(), channels.end(), [](const ExrChannel& a, const ExrChannel& b) { return a.name < b.name; });
  std::string header("\x76\x2f\x31\x01", 4);
  Put32(&header, 2);  // version 2, single-part scanline
  std::string list;
  for (const ExrChannel& channel : channels) {
    list += channel.name + '\0';
    Put32(&list, channel.half ? 1 : 2);
    Put32(&list, 0);  // linear flag and reserved bytes
    Put32(&list, 1);  // sampling
    Put32(&list, 1);
  }
  list += '\0';
  Attribute(&header, "channels", "chlist", list);
  Attribute(&header, "compression", "compression", std::string(1, '\0'));
  std::string window;
  // Inclusive corners xMin, yMin, xMax, yMax: a 96 by 48 picture gives 0, 0, 95, 47.
  for (uint32_t value : {0u, 0u, width - 1, height - 1}) Put32(&window, value);
  Attribute(&header, "dataWindow", "box2i", window);
  Attribute(&header, "displayWindow", "box2i", window);
  Attribute(&header, "lineOrder", "lineOrder", std::string(1, '\0'));
  std::string one;
  PutFloat(&one, 1.0f);
  Attribute(&header, "pixelAspectRatio", "float", one);
  Attribute(&header, "screenWindowCenter", "v2f", std::string(8, '\0'));
  Attribute(&header, "screenWindowWidth", "float", one);
  header += '\0';

  // One scan line a block: its y, its size, then each channel's samples.
  std::vector<std::string> blocks;
  for (uint32_t y = 0; y < height; ++y) {
    std::string data;
    for (const ExrChannel& channel : channels) {
      for (uint32_t x = 0; x < width; ++x) {
        const float value = channel.values[static_cast<size_t>(y) * width + x];
        if (channel.half) {
          const uint16_t half = HalfBits(value);
          data.push_back(static_cast<char>(half & 0xFF));
          data.push_back(static_cast<char>(half >> 8));
        } else {
          PutFloat(&data, value);
        }
      }
    }
    std::string block;
    Put32(&block, y);
    Put32(&block, static_cast<uint32_t>(data.size()));
    blocks.push_back(block + data);
  }
  std::string file = header;
  // One 8-byte offset per scan line follows the header, so the first block starts at header.size()
  // + 8 * height, and each later one moves by the sizes of the blocks before it, their 8 bytes of
  // y and size included.
  uint64_t offset = header.size() + 8ull * height;
  for (const std::string& block : blocks) {
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<char>((offset >> (8 * i)) & 0xFF));
    offset += block.size();
  }
  for (const std::string& block : blocks) file += block;
  std::ofstream out(path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  ASSERT_TRUE(out.good()) << path;
}

}  // namespace qvx::test
