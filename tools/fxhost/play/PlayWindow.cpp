/*
 * Opens a GLFW window with an OpenGL 4.1 core context, loads the GL entry points and sets up Dear
 * ImGui on it. Each frame runs as BeginFrame (events, backend frames), the caller's drawing, then
 * EndFrame (ImGui's draw data over framebuffer 0, then the swap). A GLFW error callback keeps the
 * last message, so a thrown Error can say why something failed. Keys go from GLFW through the
 * window's user pointer to the stored handler, and the Inject calls feed script input into the
 * ImGui backend's own callbacks and IO. The constructor and destructor bracket all other calls,
 * since every other method uses the window or the ImGui context.
 */
#include "tools/fxhost/play/PlayWindow.h"

#include "tools/fxhost/gl/GLFunctions.h"  // GLEW before GLFW's own GL header

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// A function-local static holds the text of the most recent GLFW error between calls; it stays
// empty until GLFW reports one.
std::string& LastGlfwError() {
  static std::string text;
  return text;
}

// A null description is recorded as "unknown" so the message can always be built.
void RememberGlfwError(int code, const char* description) {
  LastGlfwError() = std::string(description != nullptr ? description : "unknown") + " (GLFW error " +
                    std::to_string(code) + ")";
}

// Joins the caller's text with the remembered GLFW reason, or with "no reason given" when GLFW
// reported none.
[[noreturn]] void FailWithGlfw(const std::string& what) {
  const std::string reason = LastGlfwError().empty() ? "no reason given" : LastGlfwError();
  throw Error(what + ": " + reason);
}

}  // namespace

PlayWindow::PlayWindow(const std::string& title, int width, int height, KeyHandler handler)
    : keyHandler(std::move(handler)) {
  // Set before glfwInit, so a failing initialisation still leaves its reason for the message.
  glfwSetErrorCallback(RememberGlfwError);
  if (!glfwInit()) FailWithGlfw("cannot open a window (is DISPLAY set to a running X server?)");
  // The version and profile requested here are what the "#version 410 core" passed to the ImGui
  // OpenGL backend below needs.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    // glfwInit succeeded, so GLFW is shut down here; a constructor that throws never runs the
    // destructor.
    glfwTerminate();
    FailWithGlfw("cannot open a window with an OpenGL 4.1 core context");
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);  // the display's rate, where the display has one
  try {
    // Needs the context made current above. On failure the window and GLFW are released here,
    // because the destructor will not run, and the same exception is rethrown.
    LoadGLFunctions();
  } catch (...) {
    glfwDestroyWindow(window);
    glfwTerminate();
    throw;
  }

  // Ours first: the ImGui backend keeps it and calls it from its own callback.
  glfwSetWindowUserPointer(window, this);
  // OnKey finds this object through the user pointer set just above; the class can be neither
  // copied nor moved, so the pointer stays valid while the window exists.
  glfwSetKeyCallback(window, OnKey);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the user's folder
  ImGui::StyleColorsDark();
  // true lets the backend install its own GLFW callbacks, which chain to the key callback set
  // above.
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 410 core");
}

// Teardown runs in reverse order of setup: the ImGui backends and context while the GL context
// still exists, then the window, then GLFW.
PlayWindow::~PlayWindow() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
}

// Static because GLFW takes a plain function; scancode and mods are dropped. A window without the
// user pointer, or an empty handler, is skipped.
void PlayWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
  auto* self = static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
  if (self != nullptr && self->keyHandler) self->keyHandler(key, action);
}

bool PlayWindow::ShouldClose() const { return glfwWindowShouldClose(window) != 0; }

void PlayWindow::Close() { glfwSetWindowShouldClose(window, GLFW_TRUE); }

void PlayWindow::BeginFrame() {
  // A minimised window shows nothing: a few frames a second are enough then.
  if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) != 0) {
    // Blocks for up to 0.25 s, so a minimised window runs about four frames a second.
    glfwWaitEventsTimeout(0.25);
  } else {
    glfwPollEvents();
  }
  // Runs after the events so this frame's input is in ImGui's IO before the caller's
  // ImGui::NewFrame.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
}

void PlayWindow::EndFrame() {
  ImGui::Render();
  // The frame's drawing may leave another framebuffer bound; ImGui must draw onto the window
  // across its full pixel size.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, FramebufferWidth(), FramebufferHeight());
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window);
}

bool PlayWindow::Fullscreen() const { return glfwGetWindowMonitor(window) != nullptr; }

void PlayWindow::ToggleFullscreen() {
  if (Fullscreen()) {
    glfwSetWindowMonitor(window, nullptr, windowedX, windowedY, windowedWidth, windowedHeight, GLFW_DONT_CARE);
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return;  // nowhere to go full screen
  glfwGetWindowPos(window, &windowedX, &windowedY);
  glfwGetWindowSize(window, &windowedWidth, &windowedHeight);
  // Takes the whole primary monitor at its current video mode's size and refresh rate.
  glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void PlayWindow::Resize(int width, int height) { glfwSetWindowSize(window, width, height); }

int PlayWindow::FramebufferWidth() const {
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  return width;
}

int PlayWindow::FramebufferHeight() const {
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  return height;
}

// For example, a 1600-pixel framebuffer in an 800-unit window gives 2.0. A zero-width window gives
// 1 instead of a division by zero.
float PlayWindow::PixelsPerUnit() const {
  int width = 0;
  int height = 0;
  glfwGetWindowSize(window, &width, &height);
  return width > 0 ? static_cast<float>(FramebufferWidth()) / static_cast<float>(width) : 1.0f;
}

void PlayWindow::InjectKey(int key, bool press) {
  // Goes through the backend's key callback as a real key would, so ImGui sees it and the
  // backend's chaining passes it on to OnKey; no modifiers are sent.
  ImGui_ImplGlfw_KeyCallback(window, key, glfwGetKeyScancode(key), press ? GLFW_PRESS : GLFW_RELEASE, 0);
}

void PlayWindow::InjectCharacter(unsigned int character) { ImGui_ImplGlfw_CharCallback(window, character); }

// Writes ImGui's IO directly, bypassing the GLFW backend; only the left button (index 0) is set.
void PlayWindow::InjectMouse(float x, float y, bool down) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(x, y);
  io.MouseDown[0] = down;
}

}  // namespace fxhost
