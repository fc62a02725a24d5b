// The specialised programs (effect/DepthVariantPrograms.h) seen from the
// host: every variant's pixels against the CPU reference, the switch from the
// full program to a variant in the middle of an animation, the GL calls of
// the frames that build one, the bound on how many are kept, their deletion
// with the instance, a driver without the parallel-compile query, and a
// variant the driver refuses. Which program a frame used is read from its
// glUseProgram call; the first frame of an instance always uses the full
// program, since its variant's compile only starts then.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effect/DepthShaders.h"
#include "effect/DepthVariantPrograms.h"
#include "tests/effect/EffectHarness.h"
#include "tests/support/GLCallRecorder.h"
#include "tests/support/GLContext.h"

namespace qvx::test {
namespace {

// The pixel tests' tolerance (EffectPixelsGLTest.cpp): a variant must give
// the full program's pixels.
constexpr float kTolerance = 2e-5f;
constexpr int kFramesToWaitForAVariant = 200;
constexpr uint32_t kSize = 32;

enum Parameter : uint32_t {
  kColormap = 0, kBlend, kShowEdges, kDepthSweep, kLumaPulse, kColormapCycle, kIsolateBand, kSpeed
};
constexpr float kDefaults[8] = {5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};

struct Settings {
  std::string name;
  float values[8];
  int expectedColormap;  // the integer the effect sends
};

Settings Make(const std::string& name, int colormap, float sent, unsigned steps, float blend, float speed) {
  Settings s{name, {}, colormap};
  std::copy(std::begin(kDefaults), std::end(kDefaults), s.values);
  s.values[kColormap] = sent;
  s.values[kBlend] = blend;
  s.values[kColormapCycle] = (steps & 1u) != 0 ? 0.45f : 0.0f;
  s.values[kDepthSweep] = (steps & 2u) != 0 ? 0.8f : 0.0f;
  s.values[kLumaPulse] = (steps & 4u) != 0 ? 0.6f : 0.0f;
  s.values[kIsolateBand] = (steps & 8u) != 0 ? 0.9f : 0.0f;
  s.values[kShowEdges] = (steps & 16u) != 0 ? 1.0f : 0.0f;
  s.values[kSpeed] = speed;
  return s;
}

// Every set of steps (each with one of the six maps in turn), every map alone
// and with every step, and the values at which a step's test is just off.
std::vector<Settings> VariantCases() {
  std::vector<Settings> cases;
  for (unsigned steps = 0; steps < 32; ++steps) {
    const int map = static_cast<int>(steps % 6);
    cases.push_back(Make("Steps" + std::to_string(steps) + "Map" + std::to_string(map), map,
                         static_cast<float>(map), steps, steps % 3 == 0 ? 1.0f : 0.7f, 0.5f + 0.1f * (steps % 4)));
  }
  for (int map = 0; map < 6; ++map) {
    cases.push_back(Make("Map" + std::to_string(map) + "Alone", map, static_cast<float>(map), 0, 1.0f, 0.5f));
    cases.push_back(Make("Map" + std::to_string(map) + "EveryStep", map, static_cast<float>(map), 31, 0.85f, 1.1f));
  }
  cases.push_back(Make("ColormapMinus3IsGrey", -3, -3.0f, 5, 1.0f, 0.5f));
  cases.push_back(Make("Colormap9IsGrey", 9, 9.0f, 18, 1.2f, 0.5f));
  // A negative pulse is no pulse step, yet it still sets the edges' glow.
  Settings negativePulse = Make("NegativePulseStillDimsTheEdges", 2, 2.0f, 16, 1.0f, 0.5f);
  negativePulse.values[kLumaPulse] = -0.8f;
  cases.push_back(negativePulse);
  Settings edgesAtHalf = Make("ShowEdgesExactlyHalfIsOff", 1, 1.0f, 2, 1.0f, 0.5f);
  edgesAtHalf.values[kShowEdges] = 0.5f;
  cases.push_back(edgesAtHalf);
  return cases;
}

// The program names of the frame's glUseProgram calls that are not 0.
std::vector<std::string> ProgramsUsed(const GLCallRecorder& recorder) {
  std::vector<std::string> programs;
  for (const GLCall& call : recorder.Calls())
    if (call.name == "glUseProgram" && call.arguments[0] != "0") programs.push_back(call.arguments[0]);
  return programs;
}

class DepthVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Valid()) << context.Error();
    ASSERT_TRUE(LoadGLForTests());
    texture = std::make_unique<InputTexture>(texels);
    input = texture->Describe(kSize, kSize);
    target = std::make_unique<FloatTarget>(kSize, kSize);
  }
  void TearDown() override {
    recorder.reset();
    effect.reset();
    target.reset();
    texture.reset();
  }

  // Another input: a picture inside a texture of the given size and wrap.
  void UseInput(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t width, uint32_t height, TextureWrap wrap) {
    texels = MakeDepthTexture(width, height, wrap);
    texture = std::make_unique<InputTexture>(texels);
    input = texture->Describe(pictureWidth, pictureHeight);
    target = std::make_unique<FloatTarget>(width, height);
  }

  // A new instance with the settings, recorded from its first frame on.
  void Create(const float (&settings)[8]) {
    recorder.reset();  // one recorder at a time
    effect.reset();
    effect = std::make_unique<EffectInstance>();
    ASSERT_NE(effect->Handle(), nullptr);
    std::copy(std::begin(settings), std::end(settings), values);
    for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(effect->SetParameter(i, values[i]), 0u);
    clock = ClockModel();
    recorder = std::make_unique<GLCallRecorder>();
  }
  void Set(uint32_t index, float value) {
    ASSERT_EQ(effect->SetParameter(index, value), 0u);
    values[index] = value;
  }

  // One good frame; answers the program it drew with.
  std::string Frame() {
    target->Clear(-7.0f, 9.0f, -5.0f, 0.5f);  // a colour no effect pixel has
    recorder->Clear();
    EXPECT_EQ(effect->Render(&input, target->Framebuffer()), 0u);
    clock.Frame(values[kSpeed]);
    const std::vector<std::string> programs = ProgramsUsed(*recorder);
    EXPECT_EQ(programs.size(), 1u);
    if (fullProgram.empty() && !programs.empty()) fullProgram = programs[0];
    return programs.empty() ? std::string() : programs[0];
  }
  // Frames until one draws with a program other than the full one.
  bool FramesUntilAVariant() {
    for (int i = 0; i < kFramesToWaitForAVariant; ++i)
      if (Frame() != fullProgram) return true;
    return false;
  }

  // The last frame's pixels against the reference at the model clock.
  void ExpectReferencePixels(int32_t colormap, const std::string& what) {
    DepthUniforms uniforms;
    const auto maxUV = ReferenceMaxUV(input.width, input.height, input.hardwareWidth, input.hardwareHeight);
    uniforms.maxU = maxUV[0];
    uniforms.maxV = maxUV[1];
    uniforms.blend = values[kBlend];
    uniforms.colormap = colormap;
    uniforms.showEdges = values[kShowEdges];
    uniforms.time = clock.Time();
    uniforms.depthSweep = values[kDepthSweep];
    uniforms.lumaPulse = values[kLumaPulse];
    uniforms.colormapCycle = values[kColormapCycle];
    uniforms.isolateBand = values[kIsolateBand];
    const DepthReferenceResult expected = RenderDepthReference(texels, uniforms);
    ASSERT_GT(expected.texelBoundaryMargin, 0.01) << what;
    ASSERT_GT(expected.cycleWrapMargin, 1e-5) << what << ": choose another clock";
    ASSERT_GT(expected.edgeThresholdMargin, 1e-5) << what;
    const std::vector<ReferenceRGBA> actual = target->ReadPixels();
    ASSERT_EQ(actual.size(), expected.pixels.size());
    const PixelDifference difference = ComparePixels(actual, expected.pixels);
    EXPECT_LE(difference.largest, kTolerance)
        << what << ": pixel " << difference.pixel << " channel " << difference.channel << ", got "
        << (&actual[difference.pixel].r)[difference.channel] << ", expected "
        << (&expected.pixels[difference.pixel].r)[difference.channel] << ", Time " << uniforms.time;
  }

  GlxContext context;
  ReferenceTexture texels = MakeDepthTexture(kSize, kSize, TextureWrap::kClampToEdge);
  std::unique_ptr<InputTexture> texture;
  TextureDescriptor input{};
  std::unique_ptr<FloatTarget> target;
  std::unique_ptr<EffectInstance> effect;
  std::unique_ptr<GLCallRecorder> recorder;
  float values[8] = {};
  ClockModel clock;
  std::string fullProgram;
};

TEST_F(DepthVariants, EveryVariantGivesTheReferencePixels) {
  for (const Settings& settings : VariantCases()) {
    SCOPED_TRACE(settings.name);
    fullProgram.clear();
    Create(settings.values);
    ASSERT_TRUE(FramesUntilAVariant()) << "the variant was never ready";
    ExpectReferencePixels(settings.expectedColormap, settings.name);
    // A few frames later, with the clock moved on, still the same variant.
    const std::string variant = Frame();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Frame(), variant);
    ExpectReferencePixels(settings.expectedColormap, settings.name + ", later");
    effect.reset();
  }
}

// The edge step's neighbours wrap as the texture does and lie one texel of
// the whole allocated texture away, in a variant as in the full program.
TEST_F(DepthVariants, EdgeVariantsFollowTheTexturesWrapAndSize) {
  const struct {
    const char* name;
    uint32_t pictureWidth, pictureHeight, width, height;
    TextureWrap wrap;
  } inputs[] = {{"Repeat", 32, 32, 32, 32, TextureWrap::kRepeat},
                {"MirroredRepeat", 32, 32, 32, 32, TextureWrap::kMirroredRepeat},
                {"PictureInLargerTexture", 40, 24, 64, 32, TextureWrap::kClampToEdge}};
  const Settings settings = Make("EdgesAndSweep", 1, 1.0f, 2 | 16, 1.0f, 0.5f);
  for (const auto& shape : inputs) {
    SCOPED_TRACE(shape.name);
    UseInput(shape.pictureWidth, shape.pictureHeight, shape.width, shape.height, shape.wrap);
    fullProgram.clear();
    Create(settings.values);
    ASSERT_TRUE(FramesUntilAVariant());
    ExpectReferencePixels(1, shape.name);
  }
}

TEST_F(DepthVariants, TheSwitchMidAnimationKeepsClockAndPicture) {
  const float everything[8] = {4.0f, 0.8f, 1.0f, 0.6f, 0.5f, 0.4f, 0.7f, 0.9f};
  Create(everything);
  std::vector<std::string> programs;
  for (int i = 0; i < 12; ++i) {
    programs.push_back(Frame());
    ExpectReferencePixels(4, "frame " + std::to_string(i));
  }
  EXPECT_EQ(programs.front(), fullProgram);
  EXPECT_NE(programs.back(), fullProgram) << "no switch to the variant within 12 frames";
  // Switching settings mid-run: the full program again until that variant is
  // ready, the clock going on all the while.
  Set(kColormap, 1.0f);
  Set(kShowEdges, 0.0f);
  for (int i = 0; i < 6; ++i) {
    Frame();
    ExpectReferencePixels(1, "after the change, frame " + std::to_string(i));
  }
}

// The calls before glBindFramebuffer are the variant's work; from there on a
// frame makes the same calls whichever program it uses.
std::vector<GLCall> VariantWork(const GLCallRecorder& recorder) {
  std::vector<GLCall> work;
  for (const GLCall& call : recorder.Calls()) {
    if (call.name == "glBindFramebuffer") break;
    work.push_back(call);
  }
  return work;
}

std::vector<std::string> Names(const std::vector<GLCall>& calls) {
  std::vector<std::string> names;
  for (const GLCall& call : calls) names.push_back(call.name);
  return names;
}

TEST_F(DepthVariants, OnlyTheFramesThatBuildAVariantMakeMoreCalls) {
  Create(kDefaults);
  std::vector<std::string> usual = {"glBindFramebuffer", "glUseProgram", "glActiveTexture"};
  for (int i = 0; i < 10; ++i) {
    usual.push_back("glGetUniformLocation");
    usual.push_back(i == 0 || i == 3 ? "glUniform1i" : i == 1 ? "glUniform2f" : "glUniform1f");
  }
  usual.insert(usual.end(), {"glBindVertexArray", "glBindVertexArray", "glActiveTexture", "glUseProgram"});
  auto fromFramebuffer = [&] {
    std::vector<std::string> names = recorder->Names();
    names.erase(names.begin(), std::find(names.begin(), names.end(), "glBindFramebuffer"));
    return names;
  };

  Frame();
  EXPECT_EQ(fromFramebuffer(), usual);
  // The first frame starts the compile and does not wait for it.
  EXPECT_EQ(Names(VariantWork(*recorder)),
            (std::vector<std::string>{"glCreateShader", "glShaderSource", "glCompileShader", "glCreateShader",
                                      "glShaderSource", "glCompileShader", "glCreateProgram", "glAttachShader",
                                      "glAttachShader", "glLinkProgram"}));
  // Then frames ask whether it is done, and only that, until it is.
  std::string program = fullProgram;
  for (int i = 0; i < kFramesToWaitForAVariant && program == fullProgram; ++i) {
    program = Frame();
    EXPECT_EQ(fromFramebuffer(), usual);
    for (const GLCall& call : VariantWork(*recorder)) {
      EXPECT_EQ(call.name, "glGetProgramiv");
      EXPECT_TRUE(call.arguments[1] == std::to_string(GL_COMPLETION_STATUS_KHR) ||
                  call.arguments[1] == std::to_string(GL_LINK_STATUS))
          << call.arguments[1];
    }
  }
  ASSERT_NE(program, fullProgram);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Frame(), program);
    EXPECT_EQ(recorder->Names(), usual) << "a frame with a ready variant makes no other call";
  }
}

TEST_F(DepthVariants, KeepsAtMostItsCapacityAndDeletesEveryOneWithTheInstance) {
  Create(kDefaults);
  std::set<GLuint> programs, shaders;
  auto collect = [&] {
    for (const GLCall& call : recorder->Calls()) {
      if (call.name == "glCreateProgram") programs.insert(static_cast<GLuint>(std::stoul(call.result)));
      if (call.name == "glCreateShader") shaders.insert(static_cast<GLuint>(std::stoul(call.result)));
    }
  };
  auto alive = [&] {
    size_t count = 0;
    for (GLuint program : programs) count += glIsProgram(program) == GL_TRUE ? 1 : 0;
    return count;
  };
  // Eleven different variants, one after the other, then the first again.
  for (int round = 0; round < 12; ++round) {
    const int k = round % 11;
    Set(kColormap, static_cast<float>(k % 6));
    Set(kShowEdges, k >= 6 ? 1.0f : 0.0f);
    Set(kDepthSweep, k >= 8 ? 0.5f : 0.0f);
    Frame();
    collect();
    std::string program = Frame();
    collect();
    for (int i = 0; i < kFramesToWaitForAVariant && program == fullProgram; ++i) {
      program = Frame();
      collect();
    }
    ASSERT_NE(program, fullProgram) << "round " << round;
    EXPECT_LE(alive(), static_cast<size_t>(DepthVariantPrograms::kCapacity)) << "round " << round;
    ExpectReferencePixels(k % 6, "round " + std::to_string(round));
  }
  EXPECT_EQ(programs.size(), 12u) << "the first variant had been dropped and was built again";

  recorder.reset();
  effect.reset();  // code 19: ReleaseGL
  EXPECT_EQ(alive(), 0u);
  for (GLuint shader : shaders) EXPECT_NE(glIsShader(shader), GL_TRUE) << "shader " << shader;
}

TEST_F(DepthVariants, WithoutTheCompletionQueryEveryFrameUsesTheFullProgram) {
  // The module initialises GLEW at its first creation in a process, which
  // would set the extension flags afresh: let that happen first.
  std::make_unique<EffectInstance>().reset();
  const GLboolean khr = __GLEW_KHR_parallel_shader_compile;
  const GLboolean arb = __GLEW_ARB_parallel_shader_compile;
  __GLEW_KHR_parallel_shader_compile = GL_FALSE;
  __GLEW_ARB_parallel_shader_compile = GL_FALSE;
  const float turbo[8] = {4.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
  Create(turbo);
  __GLEW_KHR_parallel_shader_compile = khr;  // read once, at creation
  __GLEW_ARB_parallel_shader_compile = arb;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Frame(), fullProgram);
    EXPECT_EQ(recorder->Count("glCreateShader") + recorder->Count("glGetProgramiv"), 0u);
  }
  ExpectReferencePixels(4, "full program");
}

// Answers "not linked" for every program: only variants are linked while it is in place.
void GLAPIENTRY RefuseLinks(GLuint program, GLenum name, GLint* value) {
  GLCallRecorder::Original<&__glewGetProgramiv>()(program, name, value);
  if (name == GL_LINK_STATUS) *value = GL_FALSE;
}

TEST_F(DepthVariants, ARefusedVariantIsReportedOnceAndNotTriedAgain) {
  const float turbo[8] = {4.0f, 1.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.5f};
  Create(turbo);
  recorder->Substitute<&__glewGetProgramiv>(RefuseLinks);
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Frame(), fullProgram);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.rfind("Fragment Shader error: ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  ExpectReferencePixels(4, "full program after the refusal");
  recorder->Clear();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(recorder->Count("glCreateProgram"), 0u) << "the refused variant was tried again";
}

// Mesa compiles every variant above; the reference front end must accept them
// too, so that a stricter driver does not refuse one: every map with every
// step on and with none, and each step alone.
TEST(DepthVariantTexts, CompileAndLinkUnderGlslangValidator) {
  const std::string validator = QVX_GLSLANG_VALIDATOR;
  ASSERT_FALSE(validator.empty()) << "glslangValidator was not found: run scripts/bootstrap (glslang-tools)";
  const std::string directory = ::testing::TempDir();
  const std::string vertexPath = directory + "qvx_variant.vert";
  const std::string fragmentPath = directory + "qvx_variant.frag";
  std::ofstream(vertexPath) << depthVertexShaderText;
  std::vector<DepthVariant> variants;
  for (uint8_t map = 0; map <= DepthVariant::kGrayscale; ++map) {
    variants.push_back({map, 0});
    variants.push_back({map, 63});
  }
  for (uint8_t step = 1; step < 64; step <<= 1) variants.push_back({4, step});
  const std::string text = depthFragmentShaderText;
  const std::string version = "#version 410 core\n";
  for (const DepthVariant& variant : variants) {
    char defines[DepthVariant::kDefinesCapacity];
    variant.WriteDefines(defines);
    std::ofstream(fragmentPath) << version << defines << text.substr(version.size());
    const std::string command = "'" + validator + "' -l '" + vertexPath + "' '" + fragmentPath + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << "map " << int(variant.colormap) << " steps " << int(variant.steps);
  }
}

}  // namespace
}  // namespace qvx::test
