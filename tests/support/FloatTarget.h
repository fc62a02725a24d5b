// A framebuffer whose one colour attachment is a GL_RGBA32F texture, so what
// a shader writes comes back unrounded: values above 1 and below 0 survive
// to be compared.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "tests/support/DepthReference.h"

namespace qvx::test {

class FloatTarget {
 public:
  // Leaves the framebuffer bindings as it found them.
  FloatTarget(uint32_t width, uint32_t height);
  ~FloatTarget();
  FloatTarget(const FloatTarget&) = delete;
  FloatTarget& operator=(const FloatTarget&) = delete;

  GLuint Framebuffer() const { return framebuffer; }
  uint32_t Width() const { return width; }
  uint32_t Height() const { return height; }

  // Binds it for drawing and reading and sets the viewport to its size.
  void Bind() const;
  // Binds it (as Bind) and fills it with one colour.
  void Clear(float r, float g, float b, float a) const;
  // RGBA per pixel, bottom row first (the GL's order); the read binding is
  // left as found.
  std::vector<float> Read() const;
  // The same pixels as the CPU reference's type.
  std::vector<ReferenceRGBA> ReadPixels() const;

 private:
  uint32_t width;
  uint32_t height;
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

}  // namespace qvx::test
