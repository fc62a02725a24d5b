// Instance creation (code 18: factory, defaults, InitGL with the shader
// build) and destruction (code 19: ReleaseGL, deletion), and the first frame
// after creation, in which a driver that compiles program variants lazily
// (Mesa does) finishes the program's machine code. Also the frames around the
// switch to the effect's specialised program: the first frame (full program,
// the variant's compile started), the first frame drawn with the variant
// (where llvmpipe generates its machine code) and the frame after it.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <ctime>

#include "bench/support/BenchGL.h"
#include "bench/support/FrameScene.h"
#include "bench/support/FrameStatistics.h"
#include "effect/DepthShaders.h"
#include "effect/DepthVariant.h"
#include "interface/Exports.h"
#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"

namespace qvx::bench {
namespace {

// Fixed counts: the untimed part of each iteration (making or drawing with an
// instance) costs far more than the timed part, so a minimum time would run
// for minutes.
constexpr int kCreations = 40;
constexpr int kFirstFrames = 8;

FrameScene* fullHd = nullptr;  // the first frame's
FrameScene* small = nullptr;   // the frame drawn before destruction

void* Create() {
  Viewport viewport{0, 0, 1920, 1080};
  const uint64_t answer = plugMain(kCreateInstance, reinterpret_cast<uintptr_t>(&viewport), nullptr);
  return answer == kFailure ? nullptr : reinterpret_cast<void*>(static_cast<uintptr_t>(answer));
}

// An instance made while the driver seems to lack the parallel-compile
// query: it never builds a variant, so its first frame is the full
// program's alone.
void* CreateWithoutVariants() {
  const GLboolean khr = __GLEW_KHR_parallel_shader_compile;
  const GLboolean arb = __GLEW_ARB_parallel_shader_compile;
  __GLEW_KHR_parallel_shader_compile = GL_FALSE;
  __GLEW_ARB_parallel_shader_compile = GL_FALSE;
  void* handle = Create();
  __GLEW_KHR_parallel_shader_compile = khr;
  __GLEW_ARB_parallel_shader_compile = arb;
  return handle;
}

// The program of the last glUseProgram other than 0.
PFNGLUSEPROGRAMPROC originalUseProgram = nullptr;
GLuint lastProgram = 0;
void GLAPIENTRY NoteProgram(GLuint program) {
  if (program != 0) lastProgram = program;
  originalUseProgram(program);
}

void Destroy(void* handle) { plugMain(kDestroyInstance, 0, handle); }

void DrawFrame(void* handle, FrameScene& scene) {
  plugMain(kRenderFrame, reinterpret_cast<uintptr_t>(scene.Request()), handle);
  glFinish();
}

void CreateInstance(benchmark::State& state) {
  FrameSamples samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    void* handle = Create();
    glFinish();
    const Clock::time_point end = Clock::now();
    if (handle == nullptr) {
      state.SkipWithError("code 18 failed");
      break;
    }
    Destroy(handle);
    glFinish();
    samples.Add(Seconds(start, end));
    state.SetIterationTime(Seconds(start, end));
  }
  state.counters["median_ms"] = samples.Median() * 1e3;
}

void DestroyInstance(benchmark::State& state) {
  FrameSamples samples;
  for (auto _ : state) {
    void* handle = Create();
    if (handle == nullptr) {
      state.SkipWithError("code 18 failed");
      break;
    }
    DrawFrame(handle, *small);  // destroy an instance that has drawn, as a host does
    const Clock::time_point start = Clock::now();
    Destroy(handle);
    glFinish();
    const Clock::time_point end = Clock::now();
    samples.Add(Seconds(start, end));
    state.SetIterationTime(Seconds(start, end));
  }
  state.counters["median_ms"] = samples.Median() * 1e3;
}

// The calling thread's CPU time: where a compile the driver does not move
// to a thread of its own is paid (llvmpipe rasterises on threads of its own).
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void FirstFrameAfterCreation(benchmark::State& state, bool variants) {
  FrameSamples samples, threadCpu;
  for (auto _ : state) {
    void* handle = variants ? Create() : CreateWithoutVariants();
    if (handle == nullptr) {
      state.SkipWithError("code 18 failed");
      break;
    }
    glFinish();
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    DrawFrame(handle, *fullHd);
    const Clock::time_point end = Clock::now();
    threadCpu.Add(ThreadCpuSeconds() - cpuStart);
    Destroy(handle);
    samples.Add(Seconds(start, end));
    state.SetIterationTime(Seconds(start, end));
  }
  state.counters["median_ms"] = samples.Median() * 1e3;
  state.counters["thread_cpu_ms"] = threadCpu.Median() * 1e3;
}

// Every optional step on: the largest variant.
void SetEverythingOn(void* handle) {
  const float values[8] = {4.0f, 0.8f, 1.0f, 0.6f, 0.5f, 0.4f, 0.7f, 0.5f};
  for (uint32_t index = 0; index < 8; ++index) {
    ParameterAssignment assignment{};
    assignment.parameterIndex = index;
    assignment.value.floatValue = values[index];
    plugMain(kSetParameter, reinterpret_cast<uintptr_t>(&assignment), handle);
  }
}

double TimedFrame(void* handle) {
  const Clock::time_point start = Clock::now();
  DrawFrame(handle, *fullHd);
  return Seconds(start, Clock::now());
}

void SwitchToTheVariant(benchmark::State& state) {
  FrameSamples first, waiting, switched, after;
  for (auto _ : state) {
    void* handle = Create();
    // Swapped after code 18: the module's own GLEW initialisation (once per
    // module load, at the first creation) sets every pointer afresh.
    if (originalUseProgram == nullptr) {
      originalUseProgram = __glewUseProgram;
      __glewUseProgram = &NoteProgram;
    }
    if (handle == nullptr) {
      state.SkipWithError("code 18 failed");
      break;
    }
    SetEverythingOn(handle);
    glFinish();
    const double firstFrame = TimedFrame(handle);
    const GLuint fullProgram = lastProgram;
    first.Add(firstFrame);
    double frame = 0.0;
    for (int i = 0; i < 50; ++i) {
      frame = TimedFrame(handle);
      if (lastProgram != fullProgram) break;
      waiting.Add(frame);
    }
    if (lastProgram == fullProgram) {
      state.SkipWithError("the variant never drew");
      Destroy(handle);
      break;
    }
    switched.Add(frame);
    after.Add(TimedFrame(handle));
    Destroy(handle);
    state.SetIterationTime(frame);
  }
  state.counters["first_ms"] = first.Median() * 1e3;
  state.counters["waiting_ms"] = waiting.Median() * 1e3;  // full-program frames while it compiled
  state.counters["switch_ms"] = switched.Median() * 1e3;
  state.counters["after_ms"] = after.Median() * 1e3;
}

// What starting a variant's compile costs the frame that starts it, and how
// long until the driver reports it done: the effect's own calls, timed one
// variant after the other (each step set with Turbo, so each is new to the
// driver unless its on-disk cache already holds it).
void VariantCompile(benchmark::State& state) {
  const char* pieces[3] = {depthFragmentShaderText, nullptr, depthFragmentShaderText + 18};
  const GLint lengths[3] = {18, -1, -1};
  char defines[DepthVariant::kDefinesCapacity];
  FrameSamples calls, untilDone, callsCpu;
  uint8_t steps = 0;
  for (auto _ : state) {
    DepthVariant variant;
    variant.colormap = 4;
    variant.steps = steps;
    steps = static_cast<uint8_t>((steps + 1) % 64);
    variant.WriteDefines(defines);
    pieces[1] = defines;
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vertex, 1, &depthVertexShaderText, nullptr);
    glCompileShader(vertex);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragment, 3, pieces, lengths);
    glCompileShader(fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    const Clock::time_point started = Clock::now();
    callsCpu.Add(ThreadCpuSeconds() - cpuStart);
    GLint done = GL_FALSE;
    while (done != GL_TRUE) glGetProgramiv(program, GL_COMPLETION_STATUS_KHR, &done);
    const Clock::time_point end = Clock::now();
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) state.SkipWithError("a variant did not link");
    glDeleteProgram(program);
    glDeleteShader(fragment);
    glDeleteShader(vertex);
    calls.Add(Seconds(start, started));
    untilDone.Add(Seconds(start, end));
    state.SetIterationTime(Seconds(start, started));
  }
  state.counters["calls_ms"] = calls.Median() * 1e3;
  state.counters["calls_thread_cpu_ms"] = callsCpu.Median() * 1e3;
  state.counters["until_done_ms"] = untilDone.Median() * 1e3;
}

}  // namespace
}  // namespace qvx::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qvx::bench::BenchGL gl;
  qvx::bench::DescribeMachine(gl);
  // Mesa keeps compiled programs in an on-disk cache: with it a repeated
  // creation skips the compiler. scripts/bench runs this program both ways.
  const char* cacheSwitch = std::getenv("MESA_SHADER_CACHE_DISABLE");
  benchmark::AddCustomContext("mesa_shader_cache",
                              cacheSwitch != nullptr && std::string(cacheSwitch) == "true" ? "disabled" : "enabled");
  qvx::bench::FrameScene fullHdScene(1920, 1080);
  qvx::bench::FrameScene smallScene(64, 64);
  qvx::bench::fullHd = &fullHdScene;
  qvx::bench::small = &smallScene;
  plugMain(qvx::kInitialise, 0, nullptr);
  // The module initialises GLEW at its first creation, setting the extension
  // flags afresh; CreateWithoutVariants needs that done before it.
  qvx::bench::Destroy(qvx::bench::Create());
  benchmark::RegisterBenchmark("Lifecycle/create_18", qvx::bench::CreateInstance)
      ->UseManualTime()
      ->Iterations(qvx::bench::kCreations)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lifecycle/destroy_19", qvx::bench::DestroyInstance)
      ->UseManualTime()
      ->Iterations(qvx::bench::kCreations)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lifecycle/first_frame_1080p", qvx::bench::FirstFrameAfterCreation, true)
      ->UseManualTime()
      ->Iterations(qvx::bench::kFirstFrames)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lifecycle/first_frame_1080p/no_variants", qvx::bench::FirstFrameAfterCreation, false)
      ->UseManualTime()
      ->Iterations(qvx::bench::kFirstFrames)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lifecycle/variant_compile", qvx::bench::VariantCompile)
      ->UseManualTime()
      ->Iterations(32)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lifecycle/switch_to_variant_1080p/all_on", qvx::bench::SwitchToTheVariant)
      ->UseManualTime()
      ->Iterations(qvx::bench::kFirstFrames)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qvx::bench::fullHd = nullptr;
  qvx::bench::small = nullptr;
  return 0;
}
