# Imath and OpenEXR for the Windows cross build (fxhost reads OpenEXR files in
# process, as on Linux), compiled from Debian's imath and openexr source
# packages as static libraries on the MinGW-w64 zlib of Png.cmake. Only the
# libraries the reader links are built: Imath, Iex, IlmThread, OpenEXRCore and
# OpenEXR; none of their tools, tests or examples. Their configuration
# headers are written here from their own templates with the values their
# build would pick for this target.
qvx_fetch_debian_source(imath imath_source)
qvx_fetch_debian_source(openexr openexr_source)

set(exr_config_directory ${CMAKE_BINARY_DIR}/_deps/openexr-config)

# Imath 3.1: the half type and the small vector and box classes.
set(IMATH_HALF_USE_LOOKUP_TABLE ON)
set(IMATH_HAVE_LARGE_STACK OFF)
set(IMATH_USE_NOEXCEPT ON)
set(IMATH_ENABLE_API_VISIBILITY OFF)
set(IMATH_NAMESPACE_CUSTOM 0)
set(IMATH_INTERNAL_NAMESPACE Imath_3_1)
set(IMATH_NAMESPACE Imath)
set(Imath_VERSION_MAJOR 3)
set(Imath_VERSION_MINOR 1)
set(Imath_VERSION_PATCH 6)
set(IMATH_VERSION 3.1.6)
set(IMATH_PACKAGE_NAME "Imath 3.1.6")
set(IMATH_LIB_VERSION 3.1.6)
set(IMATH_VERSION_RELEASE_TYPE "")
configure_file(${imath_source}/config/ImathConfig.h.in ${exr_config_directory}/ImathConfig.h)

file(GLOB imath_files ${imath_source}/src/Imath/*.cpp)
add_library(qvx_imath_static STATIC ${imath_files})
target_include_directories(qvx_imath_static SYSTEM PUBLIC ${imath_source}/src/Imath ${exr_config_directory})

# OpenEXR 3.1: Iex (its exceptions), IlmThread (its thread pool), OpenEXRCore
# (the C layer that parses and decompresses) and the C++ library on them.
set(OPENEXR_HAVE_LARGE_STACK OFF)
set(OPENEXR_NAMESPACE_CUSTOM 0)
set(OPENEXR_INTERNAL_IMF_NAMESPACE Imf_3_1)
set(OPENEXR_IMF_NAMESPACE Imf)
set(OPENEXR_VERSION 3.1.5)
set(OPENEXR_PACKAGE_NAME "OpenEXR 3.1.5")
set(OpenEXR_VERSION_MAJOR 3)
set(OpenEXR_VERSION_MINOR 1)
set(OpenEXR_VERSION_PATCH 5)
set(OPENEXR_VERSION_RELEASE_TYPE "")
set(OPENEXR_LIB_VERSION 3.1.5)
set(OPENEXR_ENABLE_API_VISIBILITY OFF)
set(OPENEXR_IMF_HAVE_LINUX_PROCFS OFF)
set(OPENEXR_IMF_HAVE_DARWIN OFF)
set(OPENEXR_IMF_HAVE_COMPLETE_IOMANIP ON)
set(OPENEXR_IMF_HAVE_SYSCONF_NPROCESSORS_ONLN OFF)
set(OPENEXR_IMF_HAVE_GCC_INLINE_ASM_AVX OFF)
set(IEX_NAMESPACE_CUSTOM 0)
set(IEX_INTERNAL_NAMESPACE Iex_3_1)
set(IEX_NAMESPACE Iex)
set(HAVE_UCONTEXT_H OFF)
set(IEX_HAVE_CONTROL_REGISTER_SUPPORT OFF)
set(IEX_HAVE_SIGCONTEXT_CONTROL_REGISTER_SUPPORT OFF)
set(ILMTHREAD_THREADING_ENABLED ON)
set(ILMTHREAD_HAVE_POSIX_SEMAPHORES OFF)
set(ILMTHREAD_NAMESPACE_CUSTOM 0)
set(ILMTHREAD_INTERNAL_NAMESPACE IlmThread_3_1)
set(ILMTHREAD_NAMESPACE IlmThread)
foreach(header OpenEXRConfig OpenEXRConfigInternal IexConfig IexConfigInternal IlmThreadConfig)
  configure_file(${openexr_source}/cmake/${header}.h.in ${exr_config_directory}/${header}.h)
endforeach()

set(exr_library_directory ${openexr_source}/src/lib)
file(GLOB exr_core_files ${exr_library_directory}/OpenEXRCore/*.c)
file(GLOB exr_files
  ${exr_library_directory}/Iex/*.cpp
  ${exr_library_directory}/IlmThread/*.cpp
  ${exr_library_directory}/OpenEXR/*.cpp)
add_library(qvx_openexr_static STATIC ${exr_core_files} ${exr_files})
# <OpenEXR/...> as the reader includes it, and each library's own folder, as
# their headers include one another.
target_include_directories(qvx_openexr_static SYSTEM PUBLIC
  ${exr_library_directory}
  ${exr_library_directory}/Iex
  ${exr_library_directory}/IlmThread
  ${exr_library_directory}/OpenEXRCore
  ${exr_library_directory}/OpenEXR)
target_link_libraries(qvx_openexr_static PUBLIC qvx_imath_static qvx_zlib_static)
# The library still defines the attribute accessors it marks deprecated.
target_compile_options(qvx_openexr_static PRIVATE -Wno-deprecated-declarations)
add_library(OpenEXR::OpenEXR ALIAS qvx_openexr_static)
