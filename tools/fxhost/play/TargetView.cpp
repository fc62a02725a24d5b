/*
 * Shows the render target in the window by blitting it, flipped upright, into an area fitted to
 * its aspect, and reads its pixels back as tightly packed RGBA8 bytes.
 */
#include "tools/fxhost/play/TargetView.h"

#include "tools/fxhost/gl/GLFunctions.h"
#include "tools/fxhost/gl/RenderTarget.h"

namespace fxhost {

void ShowTarget(const RenderTarget* target, const PixelRect& area) {
  // The whole window is cleared first, so the margins around the fitted picture are dark grey even
  // when no target is shown.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (target == nullptr) return;
  const PixelRect fitted = FitPicture(target->Width(), target->Height(), area);
  // An area too small to hold any fitted picture leaves just the cleared window.
  if (fitted.width == 0 || fitted.height == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->Framebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // The picture's top row is the framebuffer's row 0: it goes to the top.
  glBlitFramebuffer(0, 0, static_cast<GLint>(target->Width()), static_cast<GLint>(target->Height()), fitted.x,
                    fitted.y + fitted.height, fitted.x + fitted.width, fitted.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

std::vector<uint8_t> ReadTarget(const RenderTarget& target) {
  std::vector<uint8_t> rgba(static_cast<size_t>(target.Width()) * target.Height() * 4);
  // With no pixel pack buffer bound, glReadPixels writes into the vector rather than into a buffer
  // object.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Alignment 1 packs rows with no padding, so each row is exactly width × 4 bytes, which is what
  // the vector's size assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()), GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  CheckGLError("reading the frame back");
  return rgba;
}

}  // namespace fxhost
