/*
 * Drives plugMain with requests decoded from fuzz bytes and aborts on any answer or OpenGL state
 * that breaks the call contracts. The constructor makes one surfaceless context, a 16 x 16 input
 * texture and a host framebuffer, then records the host's bindings as the baseline every call must
 * leave intact. Run turns bytes into at most 256 requests; each picks a handle, builds its input
 * into the arena, calls plugMain, and is checked by CheckAnswer and, for frames, CheckFrameState.
 * The live and destroyed lists follow instance creation and destruction across requests, and
 * DestroyEverything empties both at the end of each input.
 */
#include "tests/fuzz/FuzzHost.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glcontext/GLState.h"
#include "interface/Exports.h"
#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"
#include "tests/support/GLContext.h"

namespace qvx::fuzz {
namespace {

// Failure widened to the 64-bit answer: 32 one bits. AsText treats it, like zero, as no text.
constexpr uint64_t kFailureAnswer = 0xFFFFFFFFu;
constexpr size_t kMaxLiveInstances = 4;      // creation compiles shaders: keep inputs fast
constexpr size_t kMaxRequestsPerInput = 256;
// Once 16 destroyed handles are remembered, the oldest is dropped in Request to make room for each
// new one.
constexpr size_t kMaxDestroyedRemembered = 16;

// Aborting makes libFuzzer record the input as a crash, with the printed reason on stderr.
[[noreturn]] void Finding(const char* format, ...) {
  std::fprintf(stderr, "FINDING: ");
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "\n");
  std::abort();
}

void LogCallback(const char* text) {
  // Reading up to the terminator lets the sanitizer report a log text that runs past its buffer.
  if (text != nullptr) (void)std::strlen(text);  // the text must end
}

const char* AsText(uint64_t answer) {
  if (answer == 0 || answer == kFailureAnswer) return nullptr;
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(answer));
}

// Asks the plugin for the parameter's type, passing the index as the input, and decides from that
// type whether the parameter's answers are texts.
bool TextValued(uint32_t index) {
  return IsTextValued(static_cast<int32_t>(plugMain(kGetParameterType, index, nullptr)));
}

GLint Integer(GLenum state) {
  GLint value = 0;
  glGetIntegerv(state, &value);
  return value;
}

void Append(std::string& list, const std::string& item) {
  // Joins non-empty items with ", ": appending "a" and then "b" to an empty list gives "a, b",
  // while an empty item leaves the list as it was.
  if (!item.empty()) list += (list.empty() ? "" : ", ") + item;
}

}  // namespace

FuzzHost::FuzzHost() : trace(std::getenv("QVX_FUZZ_TRACE") != nullptr) {
  // Being static, the context is made on the first construction and stays current for the rest of
  // the process.
  static qvx::test::EglSurfacelessContext context;  // current for the process's life
  if (!context.Valid() || !qvx::test::LoadGLForTests()) {
    std::fprintf(stderr, "fuzz host: no OpenGL 4.1 core context: %s\n", context.Error().c_str());
    std::exit(2);
  }
  glGenTextures(1, &gl.texture);
  glBindTexture(GL_TEXTURE_2D, gl.texture);
  // The first input's pixels: 16 x 16 RGBA8, every byte 0x80.
  std::vector<uint8_t> texels(16 * 16 * 4, 0x80);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The colour target has no initial data; it exists only to make the host framebuffer complete.
  GLuint colour = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &gl.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "fuzz host: the host framebuffer is incomplete\n");
    std::exit(2);
  }
  // Drains errors left by setup, so later checks see only errors raised during requests.
  while (glGetError() != GL_NO_ERROR) {
  }
  hostBindings = glcontext::GLBindings::Read();

  ThumbnailQuery query{};
  // The zero-initialised query carries a null buffer, so this call only reports the size; it is
  // stored in gl, which BuildInput receives.
  plugMain(kGetThumbnail, reinterpret_cast<uintptr_t>(&query), nullptr);
  gl.thumbnailWidth = query.width;
  gl.thumbnailHeight = query.height;
}

void FuzzHost::Run(const uint8_t* data, size_t size) {
  FuzzBytes bytes(data, size);
  for (size_t request = 0; request < kMaxRequestsPerInput && !bytes.Empty(); ++request) {
    const uint8_t op = bytes.Byte();
    // Op decoding examples: 0xFD clears the log callback, 0xF9 installs it, 0xF3 reads four more
    // bytes as any 32-bit code, and 0x45 gives code 69 % 64 = 5.
    if (op >= 0xFC) {
      SetLogCallback(nullptr);
    } else if (op >= 0xF8) {
      SetLogCallback(LogCallback);
    } else {
      Request(op >= 0xF0 ? bytes.U32() : op % 64u, bytes);
    }
    // Whatever BuildInput put in the arena lasts only for the request that built it.
    arena.Clear();
  }
  DestroyEverything();
  SetLogCallback(nullptr);
}

void* FuzzHost::PickHandle(FuzzBytes& bytes) {
  // The selector byte mod 8 gives null for 0, a live handle for 1 to 4, a destroyed handle for 5,
  // a raw 64-bit value for 6, and an address inside neverIssued for 7.
  switch (bytes.Byte() % 8) {
    case 1: case 2: case 3: case 4: {
      const uint8_t which = bytes.Byte();
      // With no live instance, or none destroyed in case 5, the pick falls back to null.
      return live.empty() ? nullptr : live[which % live.size()];
    }
    case 5: {
      const uint8_t which = bytes.Byte();
      return destroyed.empty() ? nullptr : destroyed[which % destroyed.size()];
    }
    case 6:
      return reinterpret_cast<void*>(static_cast<uintptr_t>(bytes.U64()));
    case 7:
      return neverIssued + bytes.Byte() % sizeof neverIssued;
    default:
      return nullptr;
  }
}

void FuzzHost::Request(uint32_t code, FuzzBytes& bytes) {
  void* handle = PickHandle(bytes);
  const BuiltInput built = BuildInput(code, bytes, arena, gl);
  // The handle and input bytes have already been consumed at this point, so a creation dropped at
  // the cap still advances the byte stream.
  if (code == kCreateInstance && live.size() >= kMaxLiveInstances) return;
  // Liveness is decided before the call, because a successful destroy changes the list only
  // afterwards.
  const bool handleLive = std::find(live.begin(), live.end(), handle) != live.end();
  // Saved so that CheckFrameState can require a refused frame to leave the binding unchanged.
  const GLint framebufferBefore = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
  // Frames are finished before an instance goes, as a host that shows its
  // frames has them: Mesa's software driver never frees the compiled code of
  // a program deleted while a frame that used it is still queued, and the
  // process would grow by megabytes a second.
  if (code == kDestroyInstance) glFinish();

  const uint64_t answer = plugMain(code, built.input, handle);
  if (trace)
    std::fprintf(stderr, "code %u handle %p%s input 0x%llx -> 0x%llx\n", code, handle, handleLive ? " (live)" : "",
                 static_cast<unsigned long long>(built.input), static_cast<unsigned long long>(answer));

  CheckAnswer(code, built, handle, handleLive, answer);
  // What every call leaves: no program, no vertex array, no array buffer.
  if (const std::string wrong = glcontext::CheckCallBindings(hostBindings, glcontext::GLBindings::Read());
      !wrong.empty())
    Finding("code %u: %s", code, wrong.c_str());
  // Frame state is predictable only for a live instance that was given a real record.
  if (code == kRenderFrame && handleLive && !built.nullRecord) CheckFrameState(built.frame, answer, framebufferBefore);
  for (int pending = 0; pending < 16 && glGetError() != GL_NO_ERROR; ++pending) {
    // errors caused by the host's own nonsense (unknown names, huge sizes)
  }

  // A creation counts when the answer's low 32 bits are not kFailure and the answer is nonzero.
  // The address is removed from destroyed because a new instance may reuse a freed one.
  if (code == kCreateInstance && static_cast<uint32_t>(answer) != kFailure && answer != 0) {
    void* made = reinterpret_cast<void*>(static_cast<uintptr_t>(answer));
    live.push_back(made);
    destroyed.erase(std::remove(destroyed.begin(), destroyed.end(), made), destroyed.end());
  }
  if (code == kDestroyInstance && handleLive) {
    live.erase(std::find(live.begin(), live.end(), handle));
    if (destroyed.size() == kMaxDestroyedRemembered) destroyed.erase(destroyed.begin());
    destroyed.push_back(handle);
  }
}

// The expectations come from the code's contract line (interface/FunctionCodes.h).
void FuzzHost::CheckAnswer(uint32_t code, const BuiltInput& built, void* handle, bool handleLive, uint64_t answer) {
  const FunctionContract& contract = ContractOf(code);
  // A code with no handler must answer the 32-bit failure value.
  if (!IsHandled(code) && answer != kFailureAnswer)
    Finding("unhandled code %u answered 0x%llx", code, static_cast<unsigned long long>(answer));
  // For instance-answered codes, any handle that is not live must get the contract's failure
  // answer.
  if (contract.answeredBy == AnsweredBy::kInstance && !handleLive && answer != contract.failure)
    Finding("code %u with handle %p, which is not live, answered 0x%llx", code, handle,
            static_cast<unsigned long long>(answer));
  if (built.nullRecord && answer != contract.failure)
    Finding("code %u with a null record answered 0x%llx", code, static_cast<unsigned long long>(answer));
  if (code == kEnableCapability16 && answer != kFailureAnswer) Finding("code 49 answered success");
  // A destroy of a live handle must answer zero.
  if (code == kDestroyInstance && handleLive && answer != 0)
    Finding("destroying live handle %p answered 0x%llx", handle, static_cast<unsigned long long>(answer));
  // A new instance must not reuse the address of an instance still in live.
  if (code == kCreateInstance && answer != kFailureAnswer &&
      std::find(live.begin(), live.end(), reinterpret_cast<void*>(static_cast<uintptr_t>(answer))) != live.end())
    Finding("code 18 answered the handle of an instance that is still alive");
  if (contract.input == Input::kTextCopyRequest && !built.nullRecord) {
    const auto* request = reinterpret_cast<const TextCopyRequest*>(static_cast<uintptr_t>(built.input));
    // A text copy into a zero-size buffer must fail, since there is no room even for the
    // terminator.
    if (request->bufferSize == 0 && answer != contract.failure)
      Finding("code %u with a zero-size buffer answered 0x%llx", code, static_cast<unsigned long long>(answer));
  }

  // Texts and records handed out must be readable to their end (the
  // sanitizer sees a read past them).
  const uint32_t index = static_cast<uint32_t>(built.input);
  switch (contract.answer) {
    case Answer::kText:
      if (const char* text = AsText(answer); text != nullptr) {
        if (code != kGetParameterDisplay) {
          (void)std::strlen(text);
        } else if (strnlen(text, 16) == 16) {  // it lives in a 16-byte buffer
          Finding("display text of parameter %u is longer than 15 characters", index);
        }
      }
      break;
    case Answer::kTextOrFloatBits:
      // Parameters that are not text-valued answer float bits, which must never be read as an
      // address.
      if (TextValued(index))
        if (const char* text = AsText(answer)) (void)std::strlen(text);
      break;
    case Answer::kRecordAddress:
      if (answer != 0 && code == kGetIdentity) {
        PluginIdentity identity;
        // Copying the whole record lets the sanitizer report an answered record that is shorter
        // than PluginIdentity.
        std::memcpy(&identity, reinterpret_cast<const void*>(static_cast<uintptr_t>(answer)), sizeof identity);
      }
      if (answer != 0 && code == kGetDetails) {
        const auto* details = reinterpret_cast<const PluginDetails*>(static_cast<uintptr_t>(answer));
        if (details->description != nullptr) (void)std::strlen(details->description);
        if (details->about != nullptr) (void)std::strlen(details->about);
      }
      break;
    default:
      break;
  }
}

void FuzzHost::CheckFrameState(const FrameFacts& facts, uint64_t answer, GLint framebufferBefore) {
  // Any answer other than success counts as a refusal here, and a refused frame must leave the
  // draw framebuffer binding as it was.
  if (static_cast<uint32_t>(answer) != kSuccess) {
    // A refused frame changes nothing.
    if (Integer(GL_DRAW_FRAMEBUFFER_BINDING) != framebufferBefore) Finding("a refused frame changed the framebuffer");
    return;
  }
  // A frame without a first input must be refused.
  if (!facts.firstInputPresent) Finding("a frame without a first input answered success");
  // The framebuffer and viewport checks only where the request lets the
  // host predict them (a fuzzed framebuffer name, a size the GL refused).
  const glcontext::GLBindings after = glcontext::GLBindings::Read();
  // The texture unit is always checked; the framebuffer and viewport only when the request made
  // them predictable.
  std::string wrong = glcontext::CheckFrameTextureUnit(hostBindings, after);
  if (facts.framebufferExists) Append(wrong, glcontext::CheckFrameFramebuffer(after, facts.framebuffer));
  if (facts.viewportPredictable)
    Append(wrong, glcontext::CheckFrameViewport(after, facts.viewportWidth, facts.viewportHeight));
  if (!wrong.empty()) Finding("a frame: %s", wrong.c_str());
  // GL errors fail a frame only when all of its inputs were valid.
  if (facts.everythingValid)
    if (const std::string errors = glcontext::TakeGLErrors(); !errors.empty())
      Finding("a frame with valid inputs: %s", errors.c_str());
}

void FuzzHost::DestroyEverything() {
  // Runs before the destroys, for the same reason as in Request.
  glFinish();  // see Request
  for (void* handle : live)
    if (const uint64_t answer = plugMain(kDestroyInstance, 0, handle); answer != 0)
      Finding("destroying live handle %p answered 0x%llx", handle, static_cast<unsigned long long>(answer));
  live.clear();
  // The destroyed list is emptied as well, so no handle from this input is picked while processing
  // the next.
  destroyed.clear();
}

}  // namespace qvx::fuzz
