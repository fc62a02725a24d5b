// The play window: GLFW's window with an OpenGL 4.1 core context current on
// the calling thread, and Dear ImGui on it through its GLFW and OpenGL 3
// backends. Keys reach the handler through GLFW's key callback, which the
// ImGui backend passes on after its own bookkeeping; a script's input takes
// the same way in (the Inject calls).
#pragma once

#include <functional>
#include <string>

struct GLFWwindow;

namespace fxhost {

class PlayWindow {
 public:
  // Called for every key press, repeat and release (GLFW's key and action codes).
  using KeyHandler = std::function<void(int key, int action)>;

  // Opens the window (width x height screen units) and loads fxhost's GL
  // entry points. Throws Error when there is no display or no 4.1 core context.
  PlayWindow(const std::string& title, int width, int height, KeyHandler keyHandler);
  ~PlayWindow();
  PlayWindow(const PlayWindow&) = delete;
  PlayWindow& operator=(const PlayWindow&) = delete;

  bool ShouldClose() const;
  void Close();
  // Handles pending events and starts the backends' frame; ImGui::NewFrame follows.
  void BeginFrame();
  // Draws the panel over what the frame drew and shows the frame.
  void EndFrame();

  void ToggleFullscreen();
  bool Fullscreen() const;
  void Resize(int width, int height);
  // The drawable size in pixels, and pixels per screen unit (above 1 on high-density screens).
  int FramebufferWidth() const;
  int FramebufferHeight() const;
  float PixelsPerUnit() const;

  void InjectKey(int key, bool press);
  void InjectCharacter(unsigned int character);
  // The mouse for this frame; call between BeginFrame and ImGui::NewFrame.
  void InjectMouse(float x, float y, bool down);

 private:
  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);

  GLFWwindow* window = nullptr;
  KeyHandler keyHandler;
  int windowedX = 0;
  int windowedY = 0;
  int windowedWidth = 0;
  int windowedHeight = 0;
};

}  // namespace fxhost
