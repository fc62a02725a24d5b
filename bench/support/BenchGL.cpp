/*
 * Makes the benchmarks' OpenGL context as QVX_BENCH_CONTEXT asks, loads the GL entry points
 * through glcontext, and adds the driver, context and CPU to Google Benchmark's context block. Any
 * failure while setting up prints one line and exits with status 2, because no figure could be
 * measured without GL.
 */
#include "bench/support/BenchGL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "glcontext/GLEntryPoints.h"

namespace qvx::bench {
namespace {

std::string GLText(GLenum name) {
  const GLubyte* text = glGetString(name);
  // glGetString answers null on error, for example with no current context; "?" keeps the report
  // printable.
  return text != nullptr ? reinterpret_cast<const char*>(text) : "?";
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // A match only at position 0 is a prefix test: "model name\t: X" gives "X", since colon + 2
    // skips ": ".
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "?";
}

[[noreturn]] void GiveUp(const std::string& why) {
  std::fprintf(stderr, "benchmark: %s\n", why.c_str());
  std::exit(2);
}

}  // namespace

BenchGL::BenchGL() {
  const char* chosen = std::getenv("QVX_BENCH_CONTEXT");
  // With the variable unset, GLX is used.
  const std::string kind = chosen != nullptr ? chosen : "glx";
  if (kind != "glx" && kind != "egl") GiveUp("QVX_BENCH_CONTEXT must be glx or egl, not '" + kind + "'");
  try {
    context = glcontext::CreateGLContext(kind);
  } catch (const std::exception& error) {
    GiveUp(error.what());
  }
  // The GLX description is built from DISPLAY; the EGL context describes itself.
  if (kind == "glx") {
    const char* display = std::getenv("DISPLAY");
    how = std::string("GLX on ") + (display != nullptr ? display : "?");
  } else {
    how = context->Describe();
  }
  // The entry points are loaded only after the context exists; an empty answer means success.
  if (const std::string failure = glcontext::LoadGLEntryPoints(); !failure.empty())
    GiveUp("cannot load the OpenGL entry points: " + failure);
}

BenchGL::~BenchGL() = default;

std::string BenchGL::DriverText() const { return GLText(GL_RENDERER) + " / " + GLText(GL_VERSION); }

void DescribeMachine(const BenchGL& gl) {
  benchmark::AddCustomContext("gl_driver", gl.DriverText());
  benchmark::AddCustomContext("gl_context", gl.ContextText());
  benchmark::AddCustomContext("cpu_model", CpuModel());
}

}  // namespace qvx::bench
