/*
 * Drives the linked-in effect through plugMain as a host would. The constructor initialises the
 * module, creates one instance and wraps GLEW's glUseProgram pointer so that lastProgram records
 * every nonzero program bound. Render takes the program of the first frame as fullProgram, and
 * LastFrameUsedAVariant compares later frames against it.
 */
#include "bench/support/EffectUnderTest.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>

#include "interface/Exports.h"
#include "interface/FunctionCodes.h"

namespace qvx::bench {

//                                          map   blend edges sweep pulse cycle band  speed
const EffectSettings kDefaultSettings = {"defaults", {5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f}};
const EffectSettings kAllEffectsSettings = {"all_on", {4.0f, 0.8f, 1.0f, 0.6f, 0.5f, 0.4f, 0.7f, 0.5f}};
// Turbo and turbo_edges differ only in index 2, the edges column.
const EffectSettings kTurboSettings = {"turbo", {4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f}};
const EffectSettings kTurboEdgesSettings = {"turbo_edges", {4.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f}};

namespace {

uint64_t Address(const void* record) { return reinterpret_cast<uintptr_t>(record); }

// The program of the last glUseProgram other than 0, noted by swapping GLEW's
// pointer (one indirection more per call, the same for every program).
PFNGLUSEPROGRAMPROC originalUseProgram = nullptr;
GLuint lastProgram = 0;
// Zero is skipped so that unbinding a program does not erase the note; every call is still
// forwarded.
void GLAPIENTRY NoteProgram(GLuint program) {
  if (program != 0) lastProgram = program;
  originalUseProgram(program);
}

}  // namespace

EffectUnderTest::EffectUnderTest(uint32_t viewportWidth, uint32_t viewportHeight) {
  plugMain(kInitialise, 0, nullptr);
  Viewport viewport{0, 0, viewportWidth, viewportHeight};
  const uint64_t answer = plugMain(kCreateInstance, Address(&viewport), nullptr);
  // A zero answer is also refused, since it would make a null handle.
  if (answer == kFailure || answer == 0) {
    std::fprintf(stderr, "benchmark: code 18 failed\n");
    std::exit(2);
  }
  handle = reinterpret_cast<void*>(static_cast<uintptr_t>(answer));
  // The pointer is swapped only once; wrapping a second time would make originalUseProgram point
  // at NoteProgram itself, and each call would recurse forever.
  if (originalUseProgram == nullptr) {
    originalUseProgram = __glewUseProgram;
    __glewUseProgram = &NoteProgram;
  }
}

EffectUnderTest::~EffectUnderTest() { plugMain(kDestroyInstance, 0, handle); }

bool EffectUnderTest::LastFrameUsedAVariant() const { return lastProgram != fullProgram; }

void EffectUnderTest::Apply(const EffectSettings& settings) {
  // Each of the eight values is sent as a float, in index order, one code-8 call each.
  for (uint32_t index = 0; index < 8; ++index) {
    ParameterAssignment assignment{};
    assignment.parameterIndex = index;
    assignment.value.floatValue = settings.values[index];
    plugMain(kSetParameter, Address(&assignment), handle);
  }
}

uint64_t EffectUnderTest::Render(FrameRenderRequest* request) {
  const uint64_t answer = plugMain(kRenderFrame, Address(request), handle);
  // If the first frame binds no program, fullProgram stays 0 and the next frame's program is taken
  // instead.
  if (fullProgram == 0) fullProgram = lastProgram;
  return answer;
}

}  // namespace qvx::bench
