# The release archives, made by CPack from the runtime component alone:
#   Quorvalentix-<version>-Linux-x86_64.tar.gz   (Linux build)
#   Quorvalentix-<version>-win64.zip             (MinGW-w64 build)
# Each holds the module, fxhost, README.txt, LICENSE and SHA256SUMS (the
# checksums of the other files, for `sha256sum -c`). CPack also writes a
# .sha256 file beside each archive. scripts/package makes both.
set(CPACK_PACKAGE_NAME Quorvalentix)
set(CPACK_PACKAGE_VENDOR "Quorvalentix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Depth-map visualiser video-effect module and its stand-alone host")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
# The runtime component only: the developer files are for `cmake --install`.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Quorvalentix;runtime;/")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/WriteChecksums.cmake)
# CPack (and `cmake --build --target install`) install what is built, and
# build nothing first: scripts/package builds the module and fxhost itself,
# and the archive test must not rebuild the whole tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
