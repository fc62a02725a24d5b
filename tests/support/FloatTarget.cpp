/*
 * Owns a float framebuffer for shader tests and needs a current GL context for construction, use
 * and destruction. The constructor makes the RGBA32F texture and the framebuffer, then restores
 * the earlier bindings. Bind and Clear make it the target, and Read copies it back as floats,
 * which ReadPixels groups into pixels. The destructor deletes both objects.
 */
#include "tests/support/FloatTarget.h"

#include <gtest/gtest.h>

namespace qvx::test {

// Both bindings are saved because binding GL_FRAMEBUFFER below replaces the draw and the read
// binding alike, and each is restored separately at the end.
FloatTarget::FloatTarget(uint32_t width_, uint32_t height_) : width(width_), height(height_) {
  GLint drawnBefore = 0;
  GLint readBefore = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawnBefore);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A null data pointer only allocates storage: the contents stay undefined until the texture is
  // cleared or drawn to.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_FLOAT, nullptr);
  // The default minification filter uses mipmaps, and with only level 0 the texture would be
  // incomplete if it were ever sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // EXPECT rather than ASSERT, since a constructor cannot return early: an incomplete framebuffer
  // is recorded as a failure and the test goes on.
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawnBefore));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
}

FloatTarget::~FloatTarget() {
  // Deleting a bound framebuffer binds 0 in its place.
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

// This sets both the draw and the read binding, and leaves them set. The viewport is reset so that
// drawing covers this target rather than the last one's size.
void FloatTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void FloatTarget::Clear(float r, float g, float b, float a) const {
  Bind();
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<float> FloatTarget::Read() const {
  // Computed in size_t before the multiplication; for example, 4x2 pixels gives 4*2*4 = 32 floats.
  std::vector<float> pixels(static_cast<size_t>(width) * height * 4, 0.0f);
  GLint readBefore = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Rows of RGBA floats take 16*width bytes, so with alignment 4 no row is padded. It is set here
  // in case earlier code changed it.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_FLOAT, pixels.data());
  // Only the read binding was touched, so only it is put back; the draw binding is left as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
  return pixels;
}

// Every four floats become one pixel, in the same bottom-row-first order.
std::vector<ReferenceRGBA> FloatTarget::ReadPixels() const {
  const std::vector<float> channels = Read();
  std::vector<ReferenceRGBA> pixels(channels.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = {channels[4 * i + 0], channels[4 * i + 1], channels[4 * i + 2], channels[4 * i + 3]};
  return pixels;
}

}  // namespace qvx::test
