// What one frame hands the GL: the calls in order, the ten uniforms with
// their exact values, the viewport, and what stays bound afterwards. Uniform
// values are caught on their way to the driver (GLEW's pointers swapped on
// top of the real driver), so floats are compared bit for bit.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "interface/FunctionCodes.h"
#include "tests/effect/EffectHarness.h"
#include "tests/support/GLCallRecorder.h"
#include "tests/support/GLContext.h"
#include "tests/support/PlugMainCalls.h"

namespace qvx::test {
namespace {

// One uniform set caught on its way to the driver, under the name of the lookup made just before
// it.
struct UniformSet {
  std::string name;
  std::vector<float> values;  // one, or two for MaxUV
  bool integer = false;
};

// Globals, because the hooks are plain GL entry points with no context argument. Frame() clears
// them before each render.
std::vector<UniformSet> uniformSets;
// Pairing each set with the latest lookup works only because the effect looks each location up
// right before setting it, as the count check in the first test confirms.
std::string lastLookup;

// Records the name, then forwards, so the effect still receives the driver's real location.
GLint GLAPIENTRY CatchLookup(GLuint program, const GLchar* name) {
  lastLookup = name;
  return GLCallRecorder::Original<&__glewGetUniformLocation>()(program, name);
}
// Integer values are stored as floats and flagged, so one vector type serves all uniform kinds.
// Each hook forwards after recording, so rendering is unchanged.
void GLAPIENTRY CatchInt(GLint location, GLint value) {
  uniformSets.push_back({lastLookup, {static_cast<float>(value)}, true});
  GLCallRecorder::Original<&__glewUniform1i>()(location, value);
}
void GLAPIENTRY CatchFloat(GLint location, GLfloat value) {
  uniformSets.push_back({lastLookup, {value}, false});
  GLCallRecorder::Original<&__glewUniform1f>()(location, value);
}
void GLAPIENTRY CatchVec2(GLint location, GLfloat x, GLfloat y) {
  uniformSets.push_back({lastLookup, {x, y}, false});
  GLCallRecorder::Original<&__glewUniform2f>()(location, x, y);
}

// The order in which a frame must set its uniforms, and the names it must use.
const char* const kUniformOrder[10] = {"InputTexture", "MaxUV",     "Blend",      "Colormap",      "ShowEdges",
                                       "Time",         "DepthSweep", "LumaPulse", "ColormapCycle", "IsolateBand"};

class EffectFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Valid()) << context.Error();
    ASSERT_TRUE(LoadGLForTests());
    // texels is already made when the fixture is constructed, since it is a member initialiser, so
    // the upload can use it here.
    texture = std::make_unique<InputTexture>(texels);
    input = texture->Describe(16, 16);
    target = std::make_unique<FloatTarget>(16, 16);
    effect = std::make_unique<EffectInstance>();
    ASSERT_NE(effect->Handle(), nullptr);
    // The swaps are made only after the instance exists, because the module reloads GLEW's
    // pointers at its first instance and would overwrite an earlier swap.
    recorder = std::make_unique<GLCallRecorder>();
    recorder->Substitute<&__glewGetUniformLocation>(CatchLookup);
    recorder->Substitute<&__glewUniform1i>(CatchInt);
    recorder->Substitute<&__glewUniform1f>(CatchFloat);
    recorder->Substitute<&__glewUniform2f>(CatchVec2);
  }
  void TearDown() override {
    // The recorder goes first, restoring the original pointers before the instance is destroyed.
    // The rest are released in reverse of their creation.
    recorder.reset();
    effect.reset();
    target.reset();
    texture.reset();
  }

  // Renders one good frame and answers the uniforms it set, in order.
  std::vector<UniformSet> Frame() {
    // Both the caught uniforms and the recorded call list are cleared, so each frame is checked
    // alone.
    uniformSets.clear();
    recorder->Clear();
    EXPECT_EQ(effect->Render(&input, target->Framebuffer()), 0u);
    return uniformSets;
  }
  // Each call renders a fresh frame and so advances the clock once. It answers the first
  // component, or NaN plus a failure if the uniform was never set.
  float FrameValue(const char* name) {
    for (const UniformSet& set : Frame())
      if (set.name == name) return set.values[0];
    ADD_FAILURE() << name << " was not set";
    return NAN;
  }

  GlxContext context;
  ReferenceTexture texels = MakeDepthTexture(16, 16, TextureWrap::kClampToEdge);
  std::unique_ptr<InputTexture> texture;
  TextureDescriptor input{};
  std::unique_ptr<FloatTarget> target;
  std::unique_ptr<EffectInstance> effect;
  std::unique_ptr<GLCallRecorder> recorder;
};

TEST_F(EffectFrame, SetsTheTenUniformsByNameInOrderWithTheDefaults) {
  // Expected defaults: texture unit 0, MaxUV (1, 1) because the 16 x 16 picture fills its texture,
  // and Time 1/60, which is 0.5 x 2/60 after the first frame.
  const std::vector<UniformSet> sets = Frame();
  ASSERT_EQ(sets.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(sets[i].name, kUniformOrder[i]);
  const std::vector<std::vector<float>> expected = {{0.0f}, {1.0f, 1.0f}, {1.0f}, {5.0f}, {0.0f},
                                                    {1.0f / 60.0f}, {0.0f}, {0.0f}, {0.0f}, {0.0f}};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(sets[i].values, expected[i]) << sets[i].name;
  EXPECT_TRUE(sets[0].integer && sets[3].integer) << "InputTexture and Colormap are integers";
  EXPECT_EQ(recorder->Count("glGetUniformLocation"), 10u) << "every location is looked up afresh";
}

TEST_F(EffectFrame, MakesItsCallsInOrderAndLeavesOnlyFramebufferAndViewport) {
  // A steady frame: the first frames start and poll the compile of the
  // settings' specialised program (DepthVariantsGLTest.cpp checks those).
  Frame();
  Frame();
  Frame();
  // glBindTexture, glViewport and glDrawArrays are direct exports and not seen here.
  std::vector<std::string> expected = {"glBindFramebuffer", "glUseProgram", "glActiveTexture"};
  for (int i = 0; i < 10; ++i) {
    expected.push_back("glGetUniformLocation");
    // Uniforms 0 and 3 (InputTexture, Colormap) are integers, 1 (MaxUV) is a pair, and the rest
    // are single floats.
    expected.push_back(i == 0 || i == 3 ? "glUniform1i" : i == 1 ? "glUniform2f" : "glUniform1f");
  }
  // The quad's vertex array is bound then unbound, then the texture unit and program are reset.
  expected.insert(expected.end(), {"glBindVertexArray", "glBindVertexArray", "glActiveTexture", "glUseProgram"});
  EXPECT_EQ(recorder->Names(), expected);
  const std::vector<GLCall>& calls = recorder->Calls();
  ASSERT_EQ(calls.size(), expected.size());
  // The first call binds the host's framebuffer given in the request.
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{std::to_string(GL_FRAMEBUFFER), std::to_string(target->Framebuffer())}));
  EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{std::to_string(GL_TEXTURE0)}));
  // The last recorded call is glUseProgram(0), leaving no program in use.
  EXPECT_EQ(calls[calls.size() - 1].arguments, (std::vector<std::string>{"0"}));

  GLint value = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(value, static_cast<GLint>(target->Framebuffer())) << "the host's framebuffer stays bound";
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE0);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
  EXPECT_EQ(value, 0);
}

// MaxUV is picture over allocated size: 1280/2048 = 0.625 and 720/1024 = 0.703125, both exact in
// float.
TEST_F(EffectFrame, ViewportAndMaxUVFollowTheAllocatedTexture) {
  // A 1280 x 720 picture in a 2048 x 1024 texture.
  GLuint large = 0;
  glGenTextures(1, &large);
  glBindTexture(GL_TEXTURE_2D, large);
  // No texel data is given, because only the uniforms and the viewport are checked here.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 2048, 1024, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  input = TextureDescriptor{1280, 720, 2048, 1024, large};
  const std::vector<UniformSet> sets = Frame();
  ASSERT_EQ(sets.size(), 10u);
  EXPECT_EQ(sets[1].values, (std::vector<float>{0.625f, 0.703125f}));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 2048, 1024}));
  glDeleteTextures(1, &large);
}

// Sent value is the truncation toward zero of value + 0.5. For example, 2.5 gives 3, -0.4 gives
// 0.1 and so 0, -1.6 gives -1.1 and so -1, and 4.49 gives 4.99 and so 4.
TEST_F(EffectFrame, ColormapIsRoundedHalfUpByTruncation) {
  const struct {
    float value;
    float sent;
  } cases[] = {{2.4f, 2.0f}, {2.5f, 3.0f}, {-0.4f, 0.0f}, {5.0f, 5.0f}, {4.49f, 4.0f}, {-1.6f, -1.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    ASSERT_EQ(effect->SetParameter(0, c.value), 0u);
    EXPECT_EQ(FrameValue("Colormap"), c.sent) << "colormap " << c.value;
    // Only the sent integer is rounded. GetParameter answers the stored float unchanged.
    EXPECT_EQ(effect->GetParameter(0), c.value) << "the value itself is kept";
  }
}

// Values outside 0..1, such as 1.5, -0.25, 3 and 2, are neither clamped nor rescaled on the way to
// the shader.
TEST_F(EffectFrame, ParametersAreStoredUnchangedAndSentAsGiven) {
  const struct {
    uint32_t index;
    const char* uniform;
    float value;
  } cases[] = {{1, "Blend", 1.5f},        {2, "ShowEdges", 0.5f},   {3, "DepthSweep", -0.25f},
               {4, "LumaPulse", 3.0f},    {5, "ColormapCycle", 0.125f}, {6, "IsolateBand", 2.0f}};
  for (const auto& c : cases) {
    ASSERT_EQ(effect->SetParameter(c.index, c.value), 0u);
    EXPECT_EQ(effect->GetParameter(c.index), c.value) << c.uniform;
    EXPECT_EQ(FrameValue(c.uniform), c.value) << c.uniform;
  }
}

TEST_F(EffectFrame, IndexAbove7IsRefusedAndChangesNothing) {
  float before[8];
  for (uint32_t i = 0; i < 8; ++i) before[i] = effect->GetParameter(i);
  EXPECT_EQ(effect->SetParameter(8, 0.75f), kFailureAnswer);
  EXPECT_EQ(effect->SetParameter(1000, 0.75f), kFailureAnswer);
  // An index past the last answers bits 0, read here as 0.0f.
  EXPECT_EQ(effect->GetParameter(8), 0.0f);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(effect->GetParameter(i), before[i]) << "parameter " << i;
}

TEST_F(EffectFrame, ClockStepsBySpeedTimesTwoSixtiethsPerFrame) {
  // 0.5 x 2/60 = 1/60 is added before the first frame's Time is sent.
  EXPECT_EQ(FrameValue("Time"), static_cast<float>(1.0 / 60.0)) << "the first frame already counts";
  EXPECT_EQ(FrameValue("Time"), static_cast<float>(2.0 / 60.0));
  ASSERT_EQ(effect->SetParameter(7, 1.5f), 0u);
  // Speed 1.5 adds 3/60 to the 2/60 already run. The sum is compared within float tolerance.
  EXPECT_FLOAT_EQ(FrameValue("Time"), static_cast<float>(2.0 / 60.0 + 3.0 / 60.0));
  ASSERT_EQ(effect->SetParameter(7, 0.0f), 0u);
  // The frame after setting speed 0 adds nothing, so later frames must repeat its value.
  const float frozen = FrameValue("Time");
  EXPECT_EQ(FrameValue("Time"), frozen) << "speed 0 freezes the clock";
  EXPECT_EQ(FrameValue("Time"), frozen);
}

TEST_F(EffectFrame, NegativeSpeedRunsTheClockBelowZero) {
  ASSERT_EQ(effect->SetParameter(7, -0.5f), 0u);
  EXPECT_EQ(effect->GetParameter(7), -0.5f);
  // -0.5 x 2/60 = -1/60 per frame. Three frames give -3/60, with no clamp at zero.
  EXPECT_FLOAT_EQ(FrameValue("Time"), -1.0f / 60.0f);
  Frame();
  EXPECT_FLOAT_EQ(FrameValue("Time"), -3.0f / 60.0f);
}

TEST_F(EffectFrame, TimeWrapsAt100000WhileTheClockKeepsGrowing) {
  // One step of speed x 2/60 = 100001 time units.
  ASSERT_EQ(effect->SetParameter(7, 3000030.0f), 0u);
  EXPECT_EQ(effect->GetParameter(7), 3000030.0f);
  // The first step makes the clock 100001 and Time 1. The second makes it 200002 and Time 2.
  EXPECT_NEAR(FrameValue("Time"), 1.0f, 1e-4);
  EXPECT_NEAR(FrameValue("Time"), 2.0f, 1e-4);
  ASSERT_EQ(effect->SetParameter(7, 0.5f), 0u);
  // The clock holds 200002, so one step at speed 0.5 gives Time 2 + 1/60 rather than a restart
  // from 0.
  EXPECT_NEAR(FrameValue("Time"), 2.0f + 1.0f / 60.0f, 1e-4) << "the clock was not reset by the wrap";
}

TEST_F(EffectFrame, TimeIsTheWrappedDoubleClockConvertedToFloat) {
  // After many small steps the float "Time" must equal the double clock
  // rounded once, not a float sum of the steps.
  ClockModel clock;
  ASSERT_EQ(effect->SetParameter(7, 0.3f), 0u);
  float time = 0.0f;
  // Time is read before the model steps, so after 500 frames both reflect 500 steps.
  for (int i = 0; i < 500; ++i) {
    time = FrameValue("Time");
    clock.Frame(0.3f);
  }
  EXPECT_EQ(time, clock.Time());
}

TEST_F(EffectFrame, RefusedFramesMakeNoGLCallAndDoNotAdvanceTheClock) {
  EXPECT_EQ(FrameValue("Time"), static_cast<float>(1.0 / 60.0));
  // Framebuffer 0 is bound first, so a bind made by a refused frame would show below.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  recorder->Clear();
  EXPECT_EQ(effect->RenderWithoutInputs(target->Framebuffer()), kFailureAnswer);
  EXPECT_EQ(effect->Render(nullptr, target->Framebuffer()), kFailureAnswer);
  // The third refusal form: a count of 1 with no array.
  FrameRenderRequest countWithoutArray{};
  countWithoutArray.inputTextureCount = 1;
  countWithoutArray.hostFramebuffer = target->Framebuffer();
  EXPECT_EQ(CallWith(kRenderFrame, &countWithoutArray, effect->Handle()), kFailureAnswer);
  // No GL call at all is made for any of the three refused frames.
  EXPECT_EQ(recorder->Total(), 0u);
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(framebuffer, 0) << "the host's framebuffer was not bound";
  // Three render requests have been made since the first frame, but only the accepted one advances
  // the clock.
  EXPECT_EQ(FrameValue("Time"), static_cast<float>(2.0 / 60.0)) << "one step, not three";
}

}  // namespace
}  // namespace qvx::test
