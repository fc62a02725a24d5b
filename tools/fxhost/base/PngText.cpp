/*
 * Decodes a PNG text chunk's raw bytes into a metadata entry. DecodePngTextChunk splits off the
 * keyword and the header fields for the chunk's type. TakeText then copies the rest or inflates it
 * with zlib, caps it at kLargestPngText and marks a cut with kCutNote. Keywords, and tEXt and zTXt
 * values, are re-encoded from Latin-1 to UTF-8.
 */
#include "tools/fxhost/base/PngText.h"

#include <zlib.h>

#include <vector>

namespace fxhost {
namespace {

// Appended after the cut text, so a cut value can be this note's length longer than
// kLargestPngText.
constexpr const char kCutNote[] = " [cut: the text is longer than 1 MB]";

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // Bytes 0x80 to 0xFF become two bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

// Inflates a zlib stream, keeping at most kLargestPngText bytes (*cut set
// when there was more). False when the stream is damaged.
bool Inflate(std::string_view compressed, std::string* text, bool* cut) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::vector<char> buffer(64 * 1024);
  int status = Z_OK;
  *cut = false;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const size_t produced = buffer.size() - stream.avail_out;
    // text comes in empty and is never appended past the limit, so room cannot fall below zero.
    const size_t room = kLargestPngText - text->size();
    text->append(buffer.data(), std::min(produced, room));
    if (produced > room) {
      *cut = true;
      // Inflating stops once the limit is passed; treating this as Z_STREAM_END makes the cut
      // value a success.
      status = Z_STREAM_END;
    }
    // Z_OK with no output and no input left means the data ended before the stream did; leaving
    // with Z_OK makes the result false.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) break;  // the stream ends early
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

// Splits off the NUL-terminated field at the front; false when there is no NUL.
bool TakeField(std::string_view* data, std::string_view* field) {
  const size_t end = data->find('\0');
  if (end == std::string_view::npos) return false;
  *field = data->substr(0, end);
  data->remove_prefix(end + 1);
  return true;
}

bool TakeText(std::string_view data, bool compressed, std::string* text) {
  if (!compressed) {
    const bool cut = data.size() > kLargestPngText;
    text->assign(data.substr(0, kLargestPngText));
    if (cut) *text += kCutNote;
    return true;
  }
  bool cut = false;
  if (!Inflate(data, text, &cut)) return false;
  if (cut) *text += kCutNote;
  return true;
}

}  // namespace

bool DecodePngTextChunk(std::string_view type, std::string_view data, MetadataEntry* entry) {
  std::string_view keyword;
  if (!TakeField(&data, &keyword) || keyword.empty()) return false;
  std::string text;
  if (type == "tEXt") {
    if (!TakeText(data, false, &text)) return false;
    *entry = {Latin1ToUtf8(keyword), Latin1ToUtf8(text)};
    return true;
  }
  if (type == "zTXt") {
    // In zTXt the byte after the keyword's NUL is the compression method.
    if (data.empty() || data[0] != 0) return false;  // method 0: zlib
    data.remove_prefix(1);
    if (!TakeText(data, true, &text)) return false;
    *entry = {Latin1ToUtf8(keyword), Latin1ToUtf8(text)};
    return true;
  }
  if (type == "iTXt") {
    if (data.size() < 2) return false;
    const bool compressed = data[0] != 0;
    // data[0] is the compression flag and data[1] the method; the method is checked only when the
    // flag is set.
    if (compressed && data[1] != 0) return false;
    data.remove_prefix(2);
    std::string_view language;
    std::string_view translatedKeyword;
    // Language and translated keyword must each end in a NUL, but neither is kept.
    if (!TakeField(&data, &language) || !TakeField(&data, &translatedKeyword)) return false;
    if (!TakeText(data, compressed, &text)) return false;
    *entry = {Latin1ToUtf8(keyword), text};
    return true;
  }
  return false;
}

}  // namespace fxhost
