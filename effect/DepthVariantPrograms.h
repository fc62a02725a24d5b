// The specialised depth programs of one effect instance (DepthVariant.h),
// built from the same two texts as the full program while frames go on.
//
// No frame waits for a compile: a frame asks for its variant's program and
// gets it only once the driver reports it linked; until then the effect
// draws with its full program, which gives the same pixels. A compile is
// started and polled through the driver's parallel-compile completion query
// (GL_KHR_parallel_shader_compile or GL_ARB_parallel_shader_compile); on a
// driver without either, asking for the status would wait, so no variant is
// built there and every frame uses the full program.
//
// At most kCapacity variants are kept, the least recently used giving way,
// and one compile is under way at a time, so settings that change every
// frame do not queue compiles. GL objects are made and deleted only inside
// ProgramFor (a refused or displaced variant) and Release, with the
// instance's context current.
// A call that finds its variant ready makes no GL call and allocates nothing.
#pragma once

#include <cstdint>

#include "effect/DepthVariant.h"

class DepthVariantPrograms {
 public:
  static constexpr int kCapacity = 6;

  DepthVariantPrograms() = default;
  DepthVariantPrograms(const DepthVariantPrograms&) = delete;
  DepthVariantPrograms& operator=(const DepthVariantPrograms&) = delete;

  // Whether the current context offers the completion query; decided once,
  // at InitGL. Off, ProgramFor always answers 0 and makes no GL call.
  void Enable(bool parallelCompileOffered) { enabled = parallelCompileOffered; }

  // The linked program of `variant`, or 0 while it is not ready (the caller
  // then uses the full program). Polls the compile under way, if any, and
  // starts this variant's compile if it has none and none is under way.
  uint32_t ProgramFor(DepthVariant variant);

  // Deletes every program and shader; safe when empty and twice.
  void Release();

 private:
  enum class State : uint8_t { kEmpty, kCompiling, kReady, kFailed };
  struct Slot {
    DepthVariant variant;
    State state = State::kEmpty;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    uint64_t lastUse = 0;  // the request count when last asked for
    char defines[DepthVariant::kDefinesCapacity] = {};
  };

  void Poll(Slot& slot);
  void Start(Slot& slot, DepthVariant variant);
  Slot& SlotToReuse();
  static void Clear(Slot& slot);

  bool enabled = false;
  uint32_t vertexShader = 0;  // shared by every variant; made with the first
  Slot* compiling = nullptr;
  uint64_t requests = 0;
  Slot slots[kCapacity];
};
