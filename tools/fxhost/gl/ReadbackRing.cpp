/*
 * Copies rendered frames into pixel-pack buffers and hands each to a consumer once its fence
 * signals, in the order the frames were started. Slot numbers move between free and inFlight:
 * Start takes a free slot (making a buffer while fewer than mostSlots exist, otherwise finishing
 * the oldest copy), queues the copy and a fence, and pushes the slot onto inFlight; FinishOldest
 * maps the oldest finished buffer, returns its slot to free and calls the consumer. The GL context
 * must be current for every call.
 */
#include "tools/fxhost/gl/ReadbackRing.h"

#include <algorithm>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/gl/GLFunctions.h"

namespace fxhost {

size_t ReadbackRing::SlotsFor(uint32_t width, uint32_t height, size_t slotCount) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  // 1920x1080 frames take 8294400 bytes, so 268435456 / 8294400 gives 32; a 16384x16384 frame
  // gives 0, which the max raises to one slot.
  const size_t fitting = bytes == 0 ? slotCount : kLargestRingBytes / bytes;
  return std::max<size_t>(1, std::min(slotCount, fitting));
}

ReadbackRing::ReadbackRing(uint32_t frameWidth, uint32_t frameHeight, size_t slotCount)
    : width(frameWidth), height(frameHeight), frameBytes(static_cast<size_t>(frameWidth) * frameHeight * 4),
      mostSlots(SlotsFor(frameWidth, frameHeight, slotCount)) {
  slots.reserve(mostSlots);  // Slot references stay valid as slots are added
}

size_t ReadbackRing::MakeSlot() {
  Slot slot;
  glGenBuffers(1, &slot.buffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
  glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes), nullptr, GL_STREAM_READ);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  slots.push_back(slot);
  CheckGLError("making a read-back buffer");
  return slots.size() - 1;
}

ReadbackRing::~ReadbackRing() {
  for (Slot& slot : slots) {
    if (slot.fence != nullptr) glDeleteSync(slot.fence);
    glDeleteBuffers(1, &slot.buffer);
  }
}

void ReadbackRing::Start(GLuint framebuffer, uint64_t frameIndex, const Consumer& consume) {
  // A buffer is added before anything is waited for, so blocking starts only when all mostSlots
  // copies are in flight, which also keeps inFlight non-empty for FinishOldest.
  if (free.empty() && slots.size() < mostSlots) free.push_back(MakeSlot());
  if (free.empty()) FinishOldest(true, consume);
  const size_t number = free.back();
  free.pop_back();
  Slot& slot = slots[number];
  slot.frameIndex = frameIndex;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // With a pack buffer bound the last argument is an offset into it, so the copy is queued rather
  // than done now; RGBA8 rows are multiples of 4 bytes, so frameBytes covers the frame exactly.
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();  // the fence must reach the GL, or a later zero-timeout check never sees it signalled
  inFlight.push_back(number);
  CheckGLError("reading the frame back");
}

void ReadbackRing::Collect(bool wait, const Consumer& consume) {
  // Without wait, stops at the first copy not yet done, so finished frames behind it still wait
  // their turn.
  while (!inFlight.empty() && FinishOldest(wait, consume)) {
  }
}

bool ReadbackRing::FinishOldest(bool wait, const Consumer& consume) {
  Slot& slot = slots[inFlight.front()];
  GLenum state = glClientWaitSync(slot.fence, 0, 0);
  while (wait && state == GL_TIMEOUT_EXPIRED) {
    state = glClientWaitSync(slot.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);  // 1 s at a time
  }
  if (state == GL_WAIT_FAILED) throw Error("waiting for a frame's read-back failed");
  if (state == GL_TIMEOUT_EXPIRED) return false;

  glDeleteSync(slot.fence);
  slot.fence = nullptr;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
  const void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frameBytes), GL_MAP_READ_BIT);
  if (pixels == nullptr) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    throw Error("cannot map a frame's read-back buffer");
  }
  const uint64_t frameIndex = slot.frameIndex;
  const size_t number = inFlight.front();
  inFlight.pop_front();
  // The slot is back in free before the consumer runs: if it throws, the frame is dropped but the
  // slot stays reusable.
  free.push_back(number);
  // The consumer may throw (a failed encoder); the buffer is unmapped either way.
  struct Unmap {
    ~Unmap() {
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
      glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
  } unmap;
  consume(frameIndex, static_cast<const uint8_t*>(pixels));
  return true;
}

}  // namespace fxhost
