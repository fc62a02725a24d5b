# Dear ImGui for the Windows cross build (fxhost play's panel), compiled from
# Debian's imgui source package: the core, the std::string helpers and the
# GLFW and OpenGL 3 backends, on the GLFW above. The backend loads its GL
# functions itself. Windows' input-method hooks are left out: they would
# import imm32.dll, and the GLFW backend does without them.
qvx_fetch_debian_source(imgui imgui_source)

add_library(qvx_imgui STATIC
  ${imgui_source}/imgui.cpp
  ${imgui_source}/imgui_draw.cpp
  ${imgui_source}/imgui_tables.cpp
  ${imgui_source}/imgui_widgets.cpp
  ${imgui_source}/misc/cpp/imgui_stdlib.cpp
  ${imgui_source}/backends/imgui_impl_glfw.cpp
  ${imgui_source}/backends/imgui_impl_opengl3.cpp)
target_compile_definitions(qvx_imgui PUBLIC IMGUI_DISABLE_WIN32_DEFAULT_IME_FUNCTIONS)
target_include_directories(qvx_imgui SYSTEM PUBLIC ${imgui_source} ${imgui_source}/misc/cpp)
target_link_libraries(qvx_imgui PUBLIC qvx_glfw_static)
