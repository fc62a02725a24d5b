# GLFW for the Windows cross build (fxhost play's window), compiled from
# Debian's glfw3 source package as a static library: its platform-neutral
# files and its Win32 ones, WGL making the OpenGL context.
qvx_fetch_debian_source(glfw3 glfw_source)

set(glfw_files context init input monitor vulkan window egl_context osmesa_context wgl_context
    win32_init win32_joystick win32_monitor win32_thread win32_time win32_window)
list(TRANSFORM glfw_files PREPEND ${glfw_source}/src/)
list(TRANSFORM glfw_files APPEND .c)
add_library(qvx_glfw_static STATIC ${glfw_files})
target_compile_definitions(qvx_glfw_static PRIVATE _GLFW_WIN32 UNICODE _UNICODE)
target_include_directories(qvx_glfw_static SYSTEM PUBLIC ${glfw_source}/include)
target_link_libraries(qvx_glfw_static PUBLIC gdi32 user32 shell32)
add_library(glfw ALIAS qvx_glfw_static)
