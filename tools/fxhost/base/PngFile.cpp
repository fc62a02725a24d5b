#include "tools/fxhost/base/PngFile.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/PngText.h"

// libpng reports errors by longjmp. Every C++ object the jump could skip over
// lives on the heap behind a pointer made before setjmp, so nothing with a
// destructor is left half-done on the jumped-over frames.

namespace fxhost {
namespace {

struct ErrorText {
  char text[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* errorText = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(errorText->text, sizeof errorText->text, "%s", message != nullptr ? message : "unknown error");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // benign chunk quirks are no reason to stop

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

uint32_t BigEndian(const png_byte* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// A deflate stream expands at most about 1032 to 1 (a 258-byte match coded
// in two bits), so pixel data needs at least its raw size / 1032 compressed bytes.
constexpr uint64_t kMostDeflateExpansion = 1032;

// The raw size of the pixel data the header declares: one filter byte and
// the packed samples per row (interlaced pictures take a little more).
uint64_t DeclaredRawBytes(uint32_t width, uint32_t height, png_byte bitDepth, png_byte colourType) {
  uint64_t channels = 1;
  if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  else if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  const uint64_t rowBits = static_cast<uint64_t>(width) * channels * bitDepth;
  return static_cast<uint64_t>(height) * (1 + (rowBits + 7) / 8);
}

// The bytes of compressed pixel data: the lengths of every IDAT chunk,
// walked from chunk header to chunk header without reading the data, each
// counted only as far as the file really goes (a chunk may claim more).
uint64_t CompressedPixelBytes(FILE* file) {
  std::fseek(file, 0, SEEK_END);
  const long fileSize = std::ftell(file);
  uint64_t total = 0;
  std::fseek(file, 8, SEEK_SET);
  png_byte header[8];
  while (std::fread(header, 1, sizeof header, file) == sizeof header) {
    const uint32_t length = BigEndian(header);
    const long position = std::ftell(file);
    if (position < 0 || position >= fileSize) break;
    if (std::memcmp(header + 4, "IDAT", 4) == 0) {
      total += std::min<uint64_t>(length, static_cast<uint64_t>(fileSize - position));
    }
    if (std::memcmp(header + 4, "IEND", 4) == 0) break;
    if (static_cast<uint64_t>(length) + 4 > static_cast<uint64_t>(fileSize - position)) break;
    std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR);
  }
  return total;
}

std::string Megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// Checks the signature, the size in the header chunk and whether the file
// can hold the pixels it declares, before libpng reads on: a damaged or
// hostile header must be refused before anything trusts it.
File OpenPngForReading(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error("cannot open '" + path + "': " + std::strerror(errno));
  png_byte start[26] = {};  // signature, header chunk length and type, width, height, bit depth, colour type
  const size_t got = std::fread(start, 1, sizeof start, file.get());
  if (got < 8 || png_sig_cmp(start, 0, 8) != 0) throw Error("'" + path + "' is not a PNG file");
  if (got < sizeof start || std::memcmp(start + 12, "IHDR", 4) != 0) {
    throw Error("cannot read '" + path + "': truncated or damaged PNG (no header chunk)");
  }
  const uint32_t width = BigEndian(start + 16);
  const uint32_t height = BigEndian(start + 20);
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
    throw Error("cannot use '" + path + "': its size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside 1 to " + std::to_string(kLargestSide) + " pixels a side");
  }
  const uint64_t rawBytes = DeclaredRawBytes(width, height, start[24], start[25]);
  const uint64_t compressedBytes = CompressedPixelBytes(file.get());
  if (compressedBytes < rawBytes / kMostDeflateExpansion) {
    throw Error("cannot use '" + path + "': it declares " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels (" + Megabytes(rawBytes) + " raw) but holds only " + std::to_string(compressedBytes) +
                " bytes of compressed pixel data, which cannot expand to that (at most " +
                std::to_string(kMostDeflateExpansion) + " to 1); the file is damaged or made to exhaust memory");
  }
  std::fseek(file.get(), 8, SEEK_SET);
  return file;
}

// The picture grows as rows arrive: a header may declare far more pixels
// than the file's data holds (damaged, or made to exhaust memory), so no
// buffer is sized from the header and filled ahead of the data.
struct ReadResult {
  Image image;
  std::vector<png_byte> row;          // one decoded row (non-interlaced pictures)
  std::unique_ptr<png_byte[]> passPixels;  // the whole picture (interlaced: every pass revisits every row)
  std::vector<png_bytep> passRows;
};

// Appends one decoded row of 8- or 16-bit (big-endian) samples.
void AppendRow(Image& image, const png_byte* row) {
  const size_t rowSamples = static_cast<size_t>(image.width) * image.channels;
  const size_t at = image.samples.size();
  image.samples.resize(at + rowSamples);
  uint16_t* out = image.samples.data() + at;
  if (image.bitDepth == 16) {
    for (size_t i = 0; i < rowSamples; ++i) out[i] = static_cast<uint16_t>((row[2 * i] << 8) | row[2 * i + 1]);
  } else {
    for (size_t i = 0; i < rowSamples; ++i) out[i] = row[i];
  }
}

// One step of reading, run by ReadWithLibpng: `before` ahead of the header
// chunks (may be null), `step` once they are read. libpng's errors jump out of
// them, so they keep nothing with a destructor on their own frames.
using PngReadStep = void (*)(png_structp png, png_infop info, void* context);

// Sets up a libpng reader on a file OpenPngForReading has checked (its
// signature already read), runs `before`, reads up to the pixels and runs
// `step`. Returns false with errorText filled when libpng gave up.
bool ReadWithLibpng(FILE* file, ErrorText* errorText, PngReadStep before, PngReadStep step, void* context) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, errorText, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(errorText->text, sizeof errorText->text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  if (before != nullptr) before(png, info, context);
  png_read_info(png, info);
  step(png, info, context);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The pixels, into a ReadResult, row by row.
void ReadPixels(png_structp png, png_infop info, void* context) {
  ReadResult* result = static_cast<ReadResult*>(context);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const int colourType = png_get_color_type(png, info);
  result->image.width = width;  // checked against kLargestSide by OpenPngForReading
  result->image.height = height;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  result->image.channels = png_get_channels(png, info);
  result->image.bitDepth = png_get_bit_depth(png, info) == 16 ? 16 : 8;
  const size_t rowBytes = png_get_rowbytes(png, info);
  // Address space for the declared picture, but no page of it is touched
  // (and so taken) before its row has arrived.
  result->image.samples.reserve(static_cast<size_t>(width) * height * result->image.channels);
  if (passes == 1) {
    result->row.resize(rowBytes);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, result->row.data(), nullptr);
      AppendRow(result->image, result->row.data());
    }
  } else {
    // Rarely used for depth; the passes need the whole picture at once. Left
    // unfilled: a page is taken only once a pass writes into its rows.
    result->passPixels.reset(new png_byte[rowBytes * height]);
    result->passRows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) result->passRows[y] = result->passPixels.get() + y * rowBytes;
    png_read_image(png, result->passRows.data());
    for (png_uint_32 y = 0; y < height; ++y) AppendRow(result->image, result->passRows[y]);
  }
  png_read_end(png, nullptr);
}

// The text chunks arrive as they are stored and are decoded here: libpng's
// own text list ends every value at its first NUL.
constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";

void KeepTextChunks(png_structp png, png_infop, void*) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kTextChunks, 3);
}

// Reading the pixels skips the text chunks unread: libpng would otherwise
// decode each into its own list, nothing here uses that list, and a damaged
// length makes it fill a buffer of that length first.
void SkipTextChunks(png_structp png, png_infop, void*) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
}

// The text chunks met on the way to the pixels, into a Metadata.
void ReadTexts(png_structp png, png_infop info, void* context) {
  Metadata* metadata = static_cast<Metadata*>(context);
  png_unknown_chunkp chunks = nullptr;
  const int count = png_get_unknown_chunks(png, info, &chunks);
  for (int i = 0; i < count; ++i) {
    const std::string_view type(reinterpret_cast<const char*>(chunks[i].name), 4);
    const std::string_view data(reinterpret_cast<const char*>(chunks[i].data), chunks[i].size);
    MetadataEntry entry;
    if (DecodePngTextChunk(type, data, &entry)) metadata->push_back(std::move(entry));
  }
}

std::unique_ptr<ReadResult> ReadPngFile(const std::string& path) {
  File file = OpenPngForReading(path);
  auto result = std::make_unique<ReadResult>();
  auto errorText = std::make_unique<ErrorText>();
  if (!ReadWithLibpng(file.get(), errorText.get(), SkipTextChunks, ReadPixels, result.get())) {
    throw Error("cannot read '" + path + "': truncated or damaged PNG (" + errorText->text + ")");
  }
  return result;
}

struct WriteState {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

bool WriteWithLibpng(WriteState* state, uint32_t width, uint32_t height, uint32_t channels, uint32_t bitDepth,
                     const png_bytep* rows, int compressionLevel, const std::vector<png_text>& texts,
                     ErrorText* errorText) {
  state->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errorText, OnPngError, OnPngWarning);
  if (state->png == nullptr) return false;
  state->info = png_create_info_struct(state->png);
  if (state->info == nullptr || setjmp(png_jmpbuf(state->png))) return false;
  static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                     PNG_COLOR_TYPE_RGB_ALPHA};
  png_init_io(state->png, state->file);
  png_set_compression_level(state->png, compressionLevel);
  if (compressionLevel <= 3) png_set_filter(state->png, 0, PNG_FILTER_SUB);  // cheap filter for fast writes
  png_set_IHDR(state->png, state->info, width, height, static_cast<int>(bitDepth), kColourTypes[channels - 1],
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!texts.empty()) png_set_text(state->png, state->info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(state->png, state->info);
  const uint16_t probe = 1;
  const bool littleEndian = *reinterpret_cast<const uint8_t*>(&probe) == 1;
  if (bitDepth == 16 && littleEndian) png_set_swap(state->png);  // PNG stores 16-bit samples big-endian
  png_write_image(state->png, const_cast<png_bytepp>(rows));
  png_write_end(state->png, nullptr);
  return true;
}

// A PNG keyword is 1 to 79 printable Latin-1 characters without leading,
// trailing or double spaces; a key that is not (a module may name its
// parameters freely) is made into one rather than failing the file.
std::string PngKeyword(const std::string& key) {
  std::string keyword;
  for (const unsigned char c : key) {
    const bool printable = (c >= 32 && c <= 126) || c >= 161;
    if (!printable || (c == ' ' && (keyword.empty() || keyword.back() == ' '))) continue;
    keyword.push_back(static_cast<char>(c));
  }
  if (keyword.size() > 79) keyword.resize(79);
  while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
  return keyword.empty() ? "Setting" : keyword;
}

// libpng's view of the metadata; the texts point into the entries and keywords.
std::vector<png_text> PngTexts(const Metadata& metadata, std::vector<std::string>& keywords) {
  std::vector<png_text> texts;
  keywords.clear();
  keywords.reserve(metadata.size());
  for (const MetadataEntry& entry : metadata) keywords.push_back(PngKeyword(entry.key));
  for (size_t i = 0; i < metadata.size(); ++i) {
    const MetadataEntry& entry = metadata[i];
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>(keywords[i].c_str());
    text.text = const_cast<png_charp>(entry.value.c_str());
    text.itxt_length = entry.value.size();
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

Image ReadPng(const std::string& path) { return std::move(ReadPngFile(path)->image); }

void WritePng(const std::string& path, uint32_t width, uint32_t height, uint32_t channels, uint32_t bitDepth,
              const void* rows, size_t rowStride, int compressionLevel, const Metadata& metadata) {
  if (channels < 1 || channels > 4 || (bitDepth != 8 && bitDepth != 16)) throw Error("unsupported PNG format");
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw Error("cannot write '" + path + "': " + std::strerror(errno));
  auto rowPointers = std::make_unique<std::vector<png_bytep>>(height);
  for (uint32_t y = 0; y < height; ++y) {
    (*rowPointers)[y] = const_cast<png_bytep>(static_cast<const png_byte*>(rows) + y * rowStride);
  }
  auto keywords = std::make_unique<std::vector<std::string>>();
  auto texts = std::make_unique<std::vector<png_text>>(PngTexts(metadata, *keywords));
  auto state = std::make_unique<WriteState>();
  auto errorText = std::make_unique<ErrorText>();
  state->file = file.get();
  const bool written =
      WriteWithLibpng(state.get(), width, height, channels, bitDepth, rowPointers->data(), compressionLevel,
                      *texts, errorText.get());
  png_destroy_write_struct(&state->png, &state->info);
  if (!written) throw Error("cannot write '" + path + "': " + errorText->text);
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    throw Error("cannot write '" + path + "': " + std::strerror(errno));
  }
}

void WritePng(const std::string& path, const Image& image, int compressionLevel, const Metadata& metadata) {
  if (image.bitDepth == 16) {
    WritePng(path, image.width, image.height, image.channels, 16, image.samples.data(),
             static_cast<size_t>(image.width) * image.channels * 2, compressionLevel, metadata);
    return;
  }
  std::vector<uint8_t> bytes(image.samples.begin(), image.samples.end());
  WritePng(path, image.width, image.height, image.channels, 8, bytes.data(),
           static_cast<size_t>(image.width) * image.channels, compressionLevel, metadata);
}

Metadata ReadPngMetadata(const std::string& path) {
  File file = OpenPngForReading(path);
  auto metadata = std::make_unique<Metadata>();
  auto errorText = std::make_unique<ErrorText>();
  if (!ReadWithLibpng(file.get(), errorText.get(), KeepTextChunks, ReadTexts, metadata.get())) {
    throw Error("cannot read '" + path + "': truncated or damaged PNG (" + errorText->text + ")");
  }
  return std::move(*metadata);
}

}  // namespace fxhost
