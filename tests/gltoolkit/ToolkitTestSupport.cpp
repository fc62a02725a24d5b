/*
 * Sets up the shared GL test fixture and its shader helpers. SetUp checks that the test's own
 * context is valid and that GLEW loaded, then drains any errors left over, and TearDown fails the
 * test if the body left a GL error. The helpers compile and link with direct GL calls, delete the
 * shader objects once linked, and read info logs into strings. Tests can therefore judge compile
 * and link results apart from the toolkit.
 */
#include "tests/gltoolkit/ToolkitTestSupport.h"

#include <X11/Xlib.h>

namespace qvx::test {

const char* const kPassThroughVertexShader = R"(#version 410 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
out vec2 uv;
void main() {
  gl_Position = position;
  uv = texCoord;
}
)";

const char* const kTexCoordFragmentShader = R"(#version 410 core
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(uv, 0.0, 1.0); }
)";

GLToolkitTest::XServerKeepAlive::XServerKeepAlive() {
  // The static opens one X connection the first time any fixture is built and never closes it; its
  // value is never read.
  static Display* const connection = XOpenDisplay(nullptr);
  (void)connection;
}

void GLToolkitTest::SetUp() {
  ASSERT_TRUE(context.Valid()) << context.Error();
  ASSERT_TRUE(LoadGLForTests()) << "GLEW could not load the OpenGL entry points";
  // glGetError hands back one error per call, so the loop drains every queued error; TearDown then
  // sees only errors the test body raised.
  while (glGetError() != GL_NO_ERROR) {
  }
}

void GLToolkitTest::TearDown() {
  if (context.Valid()) {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

GLint GetInteger(GLenum state) {
  GLint value = -1;
  glGetIntegerv(state, &value);
  return value;
}

GLint TextureBindingOnUnit(GLuint unit) {
  // Selecting `unit` changes the active unit for every later call, so the old one is saved and put
  // back.
  const GLint active = GetInteger(GL_ACTIVE_TEXTURE);
  glActiveTexture(GL_TEXTURE0 + unit);
  const GLint binding = GetInteger(GL_TEXTURE_BINDING_2D);
  glActiveTexture(static_cast<GLenum>(active));
  return binding;
}

namespace {

GLuint CompileShader(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // One extra byte keeps the buffer non-empty when the length is 0. Returning c_str() cuts at the
  // first NUL, dropping any unused padding.
  std::string log(static_cast<size_t>(length) + 1, '\0');
  glGetShaderInfoLog(shader, length + 1, nullptr, log.data());
  return log.c_str();
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(length) + 1, '\0');
  glGetProgramInfoLog(program, length + 1, nullptr, log.data());
  return log.c_str();
}

GLuint LinkStages(const char* vertexSource, const char* fragmentSource, std::string& log) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL keeps attached shaders until the program goes, so deleting them here only drops these
  // names.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  log = ProgramLog(program);
  return program;
}

}  // namespace

std::string CompileLogOf(GLenum type, const char* source) {
  const GLuint shader = CompileShader(type, source);
  std::string log = ShaderLog(shader);
  glDeleteShader(shader);
  return log;
}

std::string LinkLogOf(const char* vertexSource, const char* fragmentSource) {
  std::string log;
  // The program is deleted as soon as its log has been read.
  glDeleteProgram(LinkStages(vertexSource, fragmentSource, log));
  return log;
}

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource) {
  std::string log;
  const GLuint program = LinkStages(vertexSource, fragmentSource, log);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  // On a failed link the program is deleted and 0 is returned, so the caller never gets an
  // unlinked program.
  if (status != GL_TRUE) {
    ADD_FAILURE() << "test program does not link: " << log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace qvx::test
