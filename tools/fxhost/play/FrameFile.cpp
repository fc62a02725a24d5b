#include "tools/fxhost/play/FrameFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/NumberPattern.h"
#include "tools/fxhost/base/PngFile.h"

namespace fxhost {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then IHDR: length, type, 13 bytes of data, CRC.
constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
// A frame is saved at once, while the window waits: zlib's fast end.
constexpr int kFrameCompression = 3;
// Numbered names tried before giving up on a pattern.
constexpr uint64_t kMostNumbers = 1000000;

// PNG's chunk checksum: CRC-32 (polynomial 0xEDB88320, reflected), bit by
// bit; a frame's few text chunks make speed irrelevant.
uint32_t ChunkCrc(const uint8_t* bytes, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

bool ValidKeyword(const std::string& keyword) {
  if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ') return false;
  for (unsigned char c : keyword) {
    if (c < 32 || (c > 126 && c < 161)) return false;
  }
  return keyword.find("  ") == std::string::npos;
}

std::vector<uint8_t> ITextChunk(const TextRecord& record) {
  if (!ValidKeyword(record.first)) throw Error("'" + record.first + "' cannot be a PNG text keyword");
  std::vector<uint8_t> data(record.first.begin(), record.first.end());
  // Keyword end, no compression (flag and method), empty language tag and translated keyword.
  data.insert(data.end(), {0, 0, 0, 0, 0});
  data.insert(data.end(), record.second.begin(), record.second.end());

  std::vector<uint8_t> chunk;
  AppendBigEndian(chunk, static_cast<uint32_t>(data.size()));
  const size_t typeStart = chunk.size();
  chunk.insert(chunk.end(), {'i', 'T', 'X', 't'});
  chunk.insert(chunk.end(), data.begin(), data.end());
  AppendBigEndian(chunk, ChunkCrc(chunk.data() + typeStart, chunk.size() - typeStart));
  return chunk;
}

}  // namespace

std::vector<uint8_t> AddTextChunks(const std::vector<uint8_t>& png, const std::vector<TextRecord>& records) {
  const bool headerFirst = png.size() >= kHeaderEnd && std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) &&
                           png[8] == 0 && png[9] == 0 && png[10] == 0 && png[11] == 13 && png[12] == 'I' &&
                           png[13] == 'H' && png[14] == 'D' && png[15] == 'R';
  if (!headerFirst) throw Error("not a PNG that starts with its header chunk");
  std::vector<uint8_t> result(png.begin(), png.begin() + kHeaderEnd);
  for (const TextRecord& record : records) {
    const std::vector<uint8_t> chunk = ITextChunk(record);
    result.insert(result.end(), chunk.begin(), chunk.end());
  }
  result.insert(result.end(), png.begin() + kHeaderEnd, png.end());
  return result;
}

void SaveFrame(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
               const std::vector<TextRecord>& records) {
  if (rgba.size() != static_cast<size_t>(width) * height * 4) throw Error("a frame of the wrong size for " + path);
  PrepareOutputFolder(path);
  AtomicFile file(path);
  WritePng(file.TemporaryPath(), width, height, 4, 8, rgba.data(), static_cast<size_t>(width) * 4, kFrameCompression);
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(file.TemporaryPath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw Error("cannot read back " + file.TemporaryPath());
  }
  bytes = AddTextChunks(bytes, records);
  {
    std::ofstream out(file.TemporaryPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Error("cannot write " + path + " completely");
  }
  file.Commit();
}

std::string NextFreeName(const std::string& pattern) {
  if (!IsNumberPattern(pattern)) {
    throw Error("the frame name '" + pattern + "' must hold exactly one number like %04d");
  }
  std::error_code error;
  for (uint64_t number = 1; number <= kMostNumbers; ++number) {
    const std::string name = FormatNumberPattern(pattern, number);
    if (!std::filesystem::exists(name, error)) return name;
  }
  throw Error("every name of '" + pattern + "' up to " + std::to_string(kMostNumbers) + " is taken");
}

}  // namespace fxhost
