# What `cmake --install` puts where, in two components:
#  - runtime: the module, fxhost, the licence and the README for people who
#    install the module into a host (the release archives hold this alone);
#  - development: the framework for writing another plug-in: its headers, its
#    static libraries, and the CMake package (find_package(Quorvalentix)) that
#    gives qvx::framework and qvx_add_module.
# On Windows the module sits beside fxhost.exe, where fxhost looks for it
# first; elsewhere in <libdir>/quorvalentix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(WIN32)
  set(QVX_INSTALL_RUNTIME_DIR .)
  set(QVX_INSTALL_MODULE_DIR .)
  set(QVX_INSTALL_DOC_DIR .)
else()
  set(QVX_INSTALL_RUNTIME_DIR ${CMAKE_INSTALL_BINDIR})
  set(QVX_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/quorvalentix)
  set(QVX_INSTALL_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

if(TARGET Quorvalentix)
  install(TARGETS Quorvalentix LIBRARY DESTINATION ${QVX_INSTALL_MODULE_DIR} COMPONENT runtime)
endif()
if(TARGET fxhost)
  install(TARGETS fxhost RUNTIME DESTINATION ${QVX_INSTALL_RUNTIME_DIR} COMPONENT runtime)
endif()
install(FILES LICENSE DESTINATION ${QVX_INSTALL_DOC_DIR} COMPONENT runtime)
install(FILES packaging/README-install.txt DESTINATION ${QVX_INSTALL_DOC_DIR} RENAME README.txt COMPONENT runtime)

# The Windows binaries carry the libraries the cross build compiled into them
# (GLEW, libpng and zlib, Imath and OpenEXR, libtiff, GLFW, Dear ImGui,
# CLI11), so their copyright notices go with them, as Debian records them for
# each source.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(third_party_notices
    glew ${glew_source}/debian/copyright
    libpng ${png_source}/debian/copyright
    zlib /usr/share/doc/libz-mingw-w64-dev/copyright
    imath ${imath_source}/debian/copyright
    openexr ${openexr_source}/debian/copyright
    libtiff ${tiff_source}/debian/copyright
    glfw ${glfw_source}/debian/copyright
    imgui ${imgui_source}/debian/copyright
    cli11 /usr/share/doc/libcli11-dev/copyright)
  while(third_party_notices)
    list(POP_FRONT third_party_notices name notice)
    install(FILES ${notice} DESTINATION third-party RENAME ${name}.txt COMPONENT runtime)
  endwhile()
endif()

# The developer files. The Windows cross build compiles GLEW into the tree
# rather than finding an installed one; its package carries that GLEW (the
# static library and its header) for the plug-ins built on it.
set(QVX_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/quorvalentix)
set(QVX_INSTALL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvalentix)

foreach(layer framework ffglex)
  install(DIRECTORY ${layer}/ DESTINATION ${QVX_INSTALL_INCLUDE_DIR}/${layer}
          COMPONENT development FILES_MATCHING PATTERN "*.h")
endforeach()

set(QVX_PACKAGE_BUNDLES_GLEW OFF)
set(bundled_targets)
if(TARGET qvx_glew_static)
  set(QVX_PACKAGE_BUNDLES_GLEW ON)
  set(bundled_targets qvx_glew_static)
  install(FILES ${glew_source}/include/GL/glew.h DESTINATION ${QVX_INSTALL_INCLUDE_DIR}/glew/GL COMPONENT development)
endif()

install(TARGETS quorvalentix_interface quorvalentix_framework quorvalentix_ffglex quorvalentix_host
                qvx_framework_whole ${bundled_targets}
        EXPORT QuorvalentixTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        FILE_SET HEADERS DESTINATION ${QVX_INSTALL_INCLUDE_DIR} COMPONENT development)
install(EXPORT QuorvalentixTargets NAMESPACE qvx:: DESTINATION ${QVX_INSTALL_PACKAGE_DIR} COMPONENT development)

configure_package_config_file(cmake/QuorvalentixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/QuorvalentixConfig.cmake
  INSTALL_DESTINATION ${QVX_INSTALL_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/QuorvalentixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/QuorvalentixConfig.cmake
  ${PROJECT_BINARY_DIR}/package/QuorvalentixConfigVersion.cmake
  cmake/QuorvalentixModule.cmake
  cmake/exports.map
  DESTINATION ${QVX_INSTALL_PACKAGE_DIR} COMPONENT development)
