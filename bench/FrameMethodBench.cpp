// Which difference of method moves the measured cost of Turbo alone against
// the pass-through, at 1920x1080. bench_frame_cost measures it with its tiled
// depth input (linear filtering), a pass-through that reads at uv * MaxUV and
// forces alpha to 1 (as the effect does), and the full program drawn in the
// same rotation. A harness of its own may use a plain gradient, another
// filtering, a plain texture(uv) or an unfiltered texelFetch pass-through,
// and the effect and the pass-through alone. Each benchmark changes some of
// these and keeps the rest:
//
//   Method/<input>/<filter>/<pass-through>/<rotation>
//     input         tiles (bench_frame_cost's) or gradient (left to right)
//     filter        linear (bench_frame_cost's), nearest, or unset (GL's
//                   defaults: mipmaps wanted, none there, texture incomplete)
//     pass-through  scaled (bench_frame_cost's), plain or fetch
//     rotation      three (with the full program, as bench_frame_cost) or two
//
// Every frame ends in glFinish inside its own timed interval; which program
// goes first rotates frame by frame; frames are timed once the effect draws
// with its specialised program. Counters: the medians in wall-clock and
// process CPU time and their ratios, as bench_frame_cost reports them.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchGL.h"
#include "bench/support/EffectUnderTest.h"
#include "bench/support/FrameScene.h"
#include "bench/support/FrameStatistics.h"
#include "bench/support/FullProgram.h"
#include "bench/support/PassThrough.h"

namespace qvx::bench {
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kWarmUpFrames = 3;
constexpr int kVariantFrames = 50;

using Content = FrameScene::Content;
using Filter = FrameScene::Filter;
using Reads = PassThrough::Reads;

struct Method {
  const char* name;
  Content content;
  Filter filter;
  Reads passThrough;
  bool withFullProgram;
};

constexpr Method kMethods[] = {
    {"tiles/linear/scaled/three", Content::kTiledDepth, Filter::kLinear, Reads::kOne, true},  // bench_frame_cost
    {"tiles/linear/scaled/two", Content::kTiledDepth, Filter::kLinear, Reads::kOne, false},
    {"gradient/linear/scaled/three", Content::kGradient, Filter::kLinear, Reads::kOne, true},
    {"tiles/linear/plain/three", Content::kTiledDepth, Filter::kLinear, Reads::kPlain, true},
    {"gradient/linear/plain/two", Content::kGradient, Filter::kLinear, Reads::kPlain, false},
    {"gradient/nearest/plain/two", Content::kGradient, Filter::kNearest, Reads::kPlain, false},
    {"gradient/unset/plain/two", Content::kGradient, Filter::kUnset, Reads::kPlain, false},
    {"gradient/linear/fetch/two", Content::kGradient, Filter::kLinear, Reads::kFetch, false},
};

struct Fixture {
  PassThrough scaled{Reads::kOne};
  PassThrough plain{Reads::kPlain};
  PassThrough fetch{Reads::kFetch};
  FullProgram fullProgram;
  EffectUnderTest effect{kWidth, kHeight};
  std::vector<std::unique_ptr<FrameScene>> scenes;

  FrameScene& SceneFor(const Method& method) {
    for (size_t i = 0; i < std::size(kMethods); ++i) {
      if (kMethods[i].content == method.content && kMethods[i].filter == method.filter) {
        if (scenes.size() <= i) scenes.resize(std::size(kMethods));
        if (!scenes[i]) scenes[i] = std::make_unique<FrameScene>(kWidth, kHeight, method.content, method.filter);
        return *scenes[i];
      }
    }
    return *scenes.front();  // every method is in the table
  }
  PassThrough& PassThroughFor(const Method& method) {
    return method.passThrough == Reads::kPlain ? plain : method.passThrough == Reads::kFetch ? fetch : scaled;
  }
};
Fixture* fixture = nullptr;

struct FrameTime {
  double wall;
  double cpu;
};

template <typename Draw>
FrameTime TimedFrame(Draw draw) {
  const double cpuStart = ProcessCpuSeconds();
  const Clock::time_point start = Clock::now();
  draw();
  glFinish();
  const Clock::time_point end = Clock::now();
  return {Seconds(start, end), ProcessCpuSeconds() - cpuStart};
}

struct Medians {
  FrameSamples wall, cpu;
  void Add(FrameTime time) {
    wall.Add(time.wall);
    cpu.Add(time.cpu);
  }
};

void TurboAgainstPassThrough(benchmark::State& state, const Method* method) {
  FrameScene& scene = fixture->SceneFor(*method);
  PassThrough& passThrough = fixture->PassThroughFor(*method);
  fixture->effect.Apply(kTurboSettings);
  const auto drawPass = [&] { return TimedFrame([&] { passThrough.Draw(scene); }); };
  const auto drawEffect = [&] { return TimedFrame([&] { fixture->effect.Render(scene.Request()); }); };
  const auto drawFull = [&] { return TimedFrame([&] { fixture->fullProgram.Draw(scene, kTurboSettings); }); };

  for (int frame = 0; frame < kWarmUpFrames; ++frame) {
    drawPass();
    if (method->withFullProgram) drawFull();
  }
  for (int frame = 0; frame < kVariantFrames; ++frame) {
    drawEffect();
    if (fixture->effect.LastFrameUsedAVariant()) break;
  }
  drawEffect();  // the variant's first draw generates its machine code

  const int programs = method->withFullProgram ? 3 : 2;
  Medians effect, pass;
  int turn = 0;
  for (auto _ : state) {
    FrameTime effectTime{};
    for (int k = 0; k < programs; ++k) {
      switch ((turn + k) % programs) {
        case 0: pass.Add(drawPass()); break;
        case 1:
          effectTime = drawEffect();
          effect.Add(effectTime);
          break;
        default: drawFull(); break;
      }
    }
    turn = (turn + 1) % programs;
    state.SetIterationTime(effectTime.wall);
  }
  state.counters["variant"] = fixture->effect.LastFrameUsedAVariant() ? 1.0 : 0.0;
  const double passWall = pass.wall.Median();
  const double passCpu = pass.cpu.Median();
  const double effectWall = effect.wall.Median();
  const double effectCpu = effect.cpu.Median();
  state.counters["pass_ms"] = passWall * 1e3;
  state.counters["pass_cpu_ms"] = passCpu * 1e3;
  state.counters["effect_ms"] = effectWall * 1e3;
  state.counters["effect_cpu_ms"] = effectCpu * 1e3;
  state.counters["ratio"] = passWall > 0.0 ? effectWall / passWall : 0.0;
  state.counters["cpu_ratio"] = passCpu > 0.0 ? effectCpu / passCpu : 0.0;
}

void RegisterAll() {
  for (const Method& method : kMethods) {
    const std::string name = std::string("Method/") + method.name;
    benchmark::RegisterBenchmark(name.c_str(), TurboAgainstPassThrough, &method)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace qvx::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qvx::bench::BenchGL gl;
  qvx::bench::DescribeMachine(gl);
  qvx::bench::Fixture fixture;
  qvx::bench::fixture = &fixture;
  qvx::bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qvx::bench::fixture = nullptr;
  return 0;
}
