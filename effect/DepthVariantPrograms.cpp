#include "effect/DepthVariantPrograms.h"

#include <GL/glew.h>

#include <cstring>

#include "effect/DepthShaders.h"
#include "framework/LogChannels.h"

namespace {

// The fragment text begins with this line; a variant's defines go right after it.
constexpr const char kVersionLine[] = "#version 410 core\n";
constexpr GLint kVersionLineLength = static_cast<GLint>(sizeof kVersionLine - 1);

constexpr const char* kFragmentPrefix = "Fragment Shader error: ";

}  // namespace

uint32_t DepthVariantPrograms::ProgramFor(DepthVariant variant) {
  if (!enabled) return 0;
  ++requests;
  if (compiling != nullptr) Poll(*compiling);

  for (Slot& slot : slots) {
    if (slot.state == State::kEmpty || slot.variant != variant) continue;
    slot.lastUse = requests;
    return slot.state == State::kReady ? slot.program : 0;
  }
  if (compiling == nullptr) Start(SlotToReuse(), variant);
  return 0;
}

void DepthVariantPrograms::Poll(Slot& slot) {
  GLint complete = GL_FALSE;
  glGetProgramiv(slot.program, GL_COMPLETION_STATUS_KHR, &complete);  // never waits
  if (complete != GL_TRUE) return;
  compiling = nullptr;

  GLint linked = GL_FALSE;
  glGetProgramiv(slot.program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) {
    slot.state = State::kReady;
    return;
  }
  // The text is the module's own, so this is a driver's refusal: say so once
  // and keep the failed slot, so that the variant is not retried every frame.
  char log[1024] = {};
  GLint compiled = GL_FALSE;
  glGetShaderiv(slot.fragmentShader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    glGetShaderInfoLog(slot.fragmentShader, sizeof log - 1, nullptr, log);
  } else {
    glGetProgramInfoLog(slot.program, sizeof log - 1, nullptr, log);
  }
  qvx::LogShaderError({kFragmentPrefix, log});
  glDeleteProgram(slot.program);
  glDeleteShader(slot.fragmentShader);
  slot.program = 0;
  slot.fragmentShader = 0;
  slot.state = State::kFailed;
}

void DepthVariantPrograms::Start(Slot& slot, DepthVariant variant) {
  Clear(slot);
  if (vertexShader == 0) {
    vertexShader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vertexShader, 1, &depthVertexShaderText, nullptr);
    glCompileShader(vertexShader);
  }
  slot.variant = variant;
  slot.lastUse = requests;
  variant.WriteDefines(slot.defines);
  // The version line, the defines, then the rest of the full program's text.
  const char* pieces[3] = {depthFragmentShaderText, slot.defines, depthFragmentShaderText + kVersionLineLength};
  const GLint lengths[3] = {kVersionLineLength, -1, -1};
  slot.fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(slot.fragmentShader, 3, pieces, lengths);
  glCompileShader(slot.fragmentShader);
  slot.program = glCreateProgram();
  glAttachShader(slot.program, vertexShader);
  glAttachShader(slot.program, slot.fragmentShader);
  glLinkProgram(slot.program);
  slot.state = State::kCompiling;
  compiling = &slot;
}

// An empty slot, else the least recently asked for (never the one compiling).
DepthVariantPrograms::Slot& DepthVariantPrograms::SlotToReuse() {
  Slot* chosen = nullptr;
  for (Slot& slot : slots) {
    if (slot.state == State::kEmpty) return slot;
    if (&slot == compiling) continue;
    if (chosen == nullptr || slot.lastUse < chosen->lastUse) chosen = &slot;
  }
  return *chosen;
}

void DepthVariantPrograms::Clear(Slot& slot) {
  if (slot.program != 0) glDeleteProgram(slot.program);
  if (slot.fragmentShader != 0) glDeleteShader(slot.fragmentShader);
  slot.program = 0;
  slot.fragmentShader = 0;
  slot.state = State::kEmpty;
}

void DepthVariantPrograms::Release() {
  for (Slot& slot : slots) Clear(slot);
  if (vertexShader != 0) glDeleteShader(vertexShader);
  vertexShader = 0;
  compiling = nullptr;
}
