/*
 * Decodes fuzz bytes into the 64-bit input of one plugMain request. BuildInput looks up the input
 * kind for the code. Plain kinds become an integer at once. Record kinds first spend one byte on a
 * one-in-eight chance of a null record; otherwise they get a zero-filled arena block whose fields
 * come from small helpers (Index, Size, Float, Double, Text, GLName). Every helper reads from the
 * same FuzzBytes in field order, so reordering fields changes how every saved input decodes. Frame
 * requests also fill FrameFacts with what the host can predict about the call, for the checks made
 * after it.
 */
#include "tests/fuzz/FuzzRecords.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "interface/Exports.h"
#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"

namespace qvx::fuzz {
namespace {

// Sizes up to this are drawn into a 16 x 16 target without surprises; larger
// ones are clamped or refused by the GL, which is the host's doing.
constexpr uint32_t kSmallSize = 64;

// The block comes from RecordArena::Allocate, which zero-fills it, so any field the builder leaves
// alone reads as zero.
template <typename Record>
Record* NewRecord(RecordArena& arena) {
  return static_cast<Record*>(arena.Allocate(sizeof(Record)));
}

// Mostly a small index (every registered parameter and the first few beyond),
// sometimes any 32-bit value.
uint32_t Index(FuzzBytes& bytes) {
  // Bytes 0..199 give a small index (199 % 12 = 7), so about 78% of indices fall in 0..11; bytes
  // 200..255 read four more bytes for a full 32-bit value.
  const uint8_t choice = bytes.Byte();
  return choice < 200 ? choice % 12u : bytes.U32();
}

uint32_t Size(FuzzBytes& bytes) {
  // Bytes 0..191 give 0..64 (choice % 65), so zero appears as well as every small size (130 gives
  // 0, 191 gives 61); bytes 192..255 read a full 32-bit value.
  const uint8_t choice = bytes.Byte();
  return choice < 192 ? choice % (kSmallSize + 1) : bytes.U32();
}

// Any bit pattern, or one of the values hosts get wrong.
float Float(FuzzBytes& bytes) {
  static const float kSpecial[] = {
      std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::infinity(),  -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
      FLT_MAX, -FLT_MAX, 1e30f, -1e30f, -0.0f, 0.0f, 0.5f, 1.0f, -1.0f, 5.0f, 2147483648.0f, -2147483904.0f};
  // Bytes 0..127 reinterpret four further bytes as a float; 128..255 index the 18-entry table, so
  // 128 % 18 = 2 picks positive infinity.
  const uint8_t choice = bytes.Byte();
  if (choice < 128) {
    const uint32_t bits = bytes.U32();
    float value;
    // The bit pattern is copied rather than read through a cast pointer, which keeps the
    // reinterpretation within the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  return kSpecial[choice % (sizeof kSpecial / sizeof kSpecial[0])];
}

double Double(FuzzBytes& bytes) {
  static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), 1e300, -1e300,
                                    std::numeric_limits<double>::denorm_min(), 0.0, 1.0};
  // Same split as Float, over an 8-entry table: choice 130 gives 130 % 8 = 2, negative infinity.
  const uint8_t choice = bytes.Byte();
  if (choice < 128) {
    const uint64_t bits = bytes.U64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  return kSpecial[choice % (sizeof kSpecial / sizeof kSpecial[0])];
}

// A NUL-terminated text of up to 47 bytes, or null when `nullable` and the bytes say so.
const char* Text(FuzzBytes& bytes, RecordArena& arena, bool nullable) {
  const uint8_t choice = bytes.Byte();
  // Because 48 is a multiple of 8, choice % 48 keeps the remainder mod 8; so when nullable,
  // lengths 0, 8, 16, ... never occur, and an empty nullable text is never produced.
  if (nullable && choice % 8 == 0) return nullptr;
  const size_t length = choice % 48u;
  char* text = static_cast<char*>(arena.Allocate(length + 1));
  bytes.Fill(text, length);
  // The terminator is written after the content, so the text ends inside its own block even when
  // the content holds NUL bytes.
  text[length] = '\0';
  return text;
}

uint32_t GLName(FuzzBytes& bytes, GLuint real) {
  // Half the time the host's real object, a quarter of the time name 0, and a quarter any 32-bit
  // name.
  switch (bytes.Byte() % 4) {
    case 0:
    case 1: return real;
    case 2: return 0;
    default: return bytes.U32();
  }
}

TextureDescriptor* Texture(FuzzBytes& bytes, RecordArena& arena, const HostGLObjects& gl) {
  auto* texture = NewRecord<TextureDescriptor>(arena);
  texture->width = Size(bytes);
  texture->height = Size(bytes);
  texture->hardwareWidth = Size(bytes);
  texture->hardwareHeight = Size(bytes);
  texture->textureName = GLName(bytes, gl.texture);
  return texture;
}

// Zero is excluded, so only 1..64 counts as small.
bool Small(uint32_t size) { return size >= 1 && size <= kSmallSize; }

FrameRenderRequest* Frame(FuzzBytes& bytes, RecordArena& arena, const HostGLObjects& gl, FrameFacts& facts) {
  auto* request = NewRecord<FrameRenderRequest>(arena);
  // Bits 0-1 give the count (0..3). Bit 2 picks an empty array over null when the count is 0. Bit
  // 3 leaves the array null despite a nonzero count: 0x0B gives count 3 and no array.
  const uint8_t shape = bytes.Byte();
  request->inputTextureCount = shape % 4u;
  if (request->inputTextureCount == 0) {
    // No inputs: either no array at all or an empty one.
    request->inputTextures = (shape & 4) ? static_cast<TextureDescriptor**>(arena.Allocate(0)) : nullptr;
  } else if (shape & 8) {
    request->inputTextures = nullptr;  // a count without an array: refused, never followed
  } else {
    request->inputTextures = static_cast<TextureDescriptor**>(
        arena.Allocate(request->inputTextureCount * sizeof(TextureDescriptor*)));
    for (uint32_t entry = 0; entry < request->inputTextureCount; ++entry)
      request->inputTextures[entry] = bytes.Byte() % 4 == 0 ? nullptr : Texture(bytes, arena, gl);
  }
  request->hostFramebuffer = GLName(bytes, gl.framebuffer);

  // Only the first input feeds the facts; when it is absent they keep their defaults (all false,
  // zero sizes).
  const TextureDescriptor* first =
      request->inputTextureCount > 0 && request->inputTextures != nullptr ? request->inputTextures[0] : nullptr;
  facts.firstInputPresent = first != nullptr;
  facts.framebuffer = request->hostFramebuffer;
  // Name 0 counts as existing alongside the host's framebuffer; an arbitrary name counts only if
  // it equals the host's.
  facts.framebufferExists = request->hostFramebuffer == gl.framebuffer || request->hostFramebuffer == 0;
  if (first != nullptr) {
    // The sizes are copied even when not small, but the viewport check uses them only when both
    // hardware sizes are in 1..64. everythingValid also needs the real texture and the host's own
    // framebuffer, not 0.
    facts.viewportPredictable = Small(first->hardwareWidth) && Small(first->hardwareHeight);
    facts.viewportWidth = static_cast<GLint>(first->hardwareWidth);
    facts.viewportHeight = static_cast<GLint>(first->hardwareHeight);
    facts.everythingValid = facts.viewportPredictable && first->textureName == gl.texture &&
                            request->hostFramebuffer == gl.framebuffer;
  }
  return request;
}

uint64_t Address(const void* record) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record)); }

}  // namespace

void* RecordArena::Allocate(size_t bytes) {
  // Each block is its own exact-size, zero-filled allocation held until Clear; growing the vector
  // moves only the owning pointers, so earlier addresses stay valid.
  blocks.emplace_back(new uint8_t[bytes]());
  return blocks.back().get();
}

BuiltInput BuildInput(uint32_t code, FuzzBytes& bytes, RecordArena& arena, const HostGLObjects& gl) {
  BuiltInput built;
  const Input kind = ContractOf(code).input;
  // Plain kinds never spend the null-record byte.
  if (!IsRecord(kind)) {
    switch (kind) {
      case Input::kParameterIndex:
      case Input::kCapabilityNumber:
      case Input::kInputIndex:
        built.input = Index(bytes);
        break;
      case Input::kCapability16Value:
        // An odd byte gives exactly kCapability16; an even one reads any 32-bit value.
        built.input = bytes.Byte() % 2 ? kCapability16 : bytes.U32();
        break;
      default:
        built.input = bytes.U64();  // ignored, a sample rate, or a code nobody handles
        break;
    }
    return built;
  }

  // 32 of the 256 byte values give a null record; no further bytes are read for it.
  if (bytes.Byte() % 8 == 0) {
    built.nullRecord = true;
    return built;
  }
  switch (kind) {
    case Input::kParameterAssignment: {
      auto* assignment = NewRecord<ParameterAssignment>(arena);
      assignment->parameterIndex = Index(bytes);
      // The host reads the parameter's type first, as a host must.
      const auto type = static_cast<int32_t>(plugMain(kGetParameterType, assignment->parameterIndex, nullptr));
      if (IsTextValued(type)) {
        assignment->value.textValue = Text(bytes, arena, false);
      } else {
        const float value = Float(bytes);
        const uint32_t unused = bytes.U32();  // bytes 12..15 carry junk the module must ignore
        // The float goes at byte 8 and four junk bytes at byte 12, written by offset because the
        // junk has no named field.
        std::memcpy(reinterpret_cast<uint8_t*>(assignment) + 8, &value, sizeof value);
        std::memcpy(reinterpret_cast<uint8_t*>(assignment) + 12, &unused, sizeof unused);
      }
      built.input = Address(assignment);
      break;
    }
    case Input::kFrameRenderRequest:
      // Frame also fills built.frame for the post-call checks.
      built.input = Address(Frame(bytes, arena, gl, built.frame));
      break;
    case Input::kViewport: {
      auto* viewport = NewRecord<Viewport>(arena);
      viewport->x = Size(bytes);
      viewport->y = Size(bytes);
      viewport->width = Size(bytes);
      viewport->height = Size(bytes);
      built.input = Address(viewport);
      break;
    }
    case Input::kHostTime: {
      // An 8-byte block, so a module reading more than one double runs past it.
      auto* time = NewRecord<double>(arena);
      *time = Double(bytes);
      built.input = Address(time);
      break;
    }
    case Input::kIndexPair: {
      auto* pair = NewRecord<IndexPair>(arena);
      pair->parameterIndex = Index(bytes);
      pair->position = Index(bytes);
      built.input = Address(pair);
      break;
    }
    case Input::kElementAssignment: {
      auto* assignment = NewRecord<ElementAssignment>(arena);
      assignment->parameterIndex = Index(bytes);
      assignment->elementPosition = Index(bytes);
      assignment->value = Float(bytes);
      built.input = Address(assignment);
      break;
    }
    case Input::kBeatInfo: {
      auto* beat = NewRecord<BeatInfo>(arena);
      beat->beatsPerMinute = Float(bytes);
      beat->barPhase = Float(bytes);
      built.input = Address(beat);
      break;
    }
    case Input::kHostInfo: {
      auto* info = NewRecord<HostInfo>(arena);
      info->hostName = Text(bytes, arena, true);
      info->hostVersion = Text(bytes, arena, true);
      built.input = Address(info);
      break;
    }
    case Input::kRangeQuery: {
      auto* range = NewRecord<RangeQuery>(arena);
      range->parameterIndex = Index(bytes);
      range->minimum = Float(bytes);
      range->maximum = Float(bytes);
      built.input = Address(range);
      break;
    }
    case Input::kThumbnailQuery: {
      auto* query = NewRecord<ThumbnailQuery>(arena);
      query->width = bytes.U32();
      query->height = bytes.U32();
      // The size the module announced at start-up, exactly: a module that
      // writes more is caught by the sanitizer.
      const size_t bytesNeeded = size_t{gl.thumbnailWidth} * gl.thumbnailHeight * 4;
      query->pixels = bytes.Byte() % 2 ? arena.Allocate(bytesNeeded) : nullptr;
      built.input = Address(query);
      break;
    }
    case Input::kPendingEventQuery: {
      auto* query = NewRecord<PendingEventQuery>(arena);
      // Count is 0..7. The array, when present, holds exactly that many reports, so count 0 with
      // an odd byte gives a zero-length non-null block.
      query->count = bytes.Byte() % 8u;
      query->reports = bytes.Byte() % 2
                           ? static_cast<ParameterEventReport*>(arena.Allocate(query->count * sizeof(ParameterEventReport)))
                           : nullptr;
      built.input = Address(query);
      break;
    }
    case Input::kTextCopyRequest: {
      auto* request = NewRecord<TextCopyRequest>(arena);
      request->parameterIndex = Index(bytes);
      const uint8_t choice = bytes.Byte();
      // Choice 63 gives size 0 with a null buffer, 62 gives size 0 with a zero-length block, and
      // 200 gives a 200-byte buffer; sizes 1..63 never occur.
      request->bufferSize = choice < 64 ? 0u : choice;
      // A zero-size buffer may even be null; any other is exactly its size.
      request->buffer = request->bufferSize == 0 && (choice & 1) ? nullptr
                                                                 : static_cast<char*>(arena.Allocate(request->bufferSize));
      built.input = Address(request);
      break;
    }
    // Listed so the switch names every kind; these returned before the null-record byte.
    case Input::kNothing:
    case Input::kParameterIndex:
    case Input::kCapabilityNumber:
    case Input::kInputIndex:
    case Input::kSampleRate:
    case Input::kCapability16Value:
      break;  // not records: handled above
  }
  return built;
}

}  // namespace qvx::fuzz
