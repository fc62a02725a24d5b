# libtiff for the Windows cross build (fxhost reads float TIFF in process, as
# on Linux), compiled from Debian's tiff source package as a static library
# on the MinGW-w64 zlib of Png.cmake, with Win32 file access. The codecs that
# need no other library are in (LZW, Deflate, PackBits, PixarLog, LogLuv, the
# fax ones, NeXT, ThunderScan); JPEG, JBIG, LERC, LZMA, ZSTD and WebP, which
# would each bring a library, are out. Its two configuration headers are
# written here from its own templates.
qvx_fetch_debian_source(tiff tiff_source)

set(tiff_config_directory ${CMAKE_BINARY_DIR}/_deps/tiff-config)
foreach(feature CCITT_SUPPORT LOGLUV_SUPPORT LZW_SUPPORT NEXT_SUPPORT PACKBITS_SUPPORT PIXARLOG_SUPPORT
                THUNDER_SUPPORT ZIP_SUPPORT MDI_SUPPORT SUBIFD_SUPPORT DEFAULT_EXTRASAMPLE_AS_ALPHA
                CHECK_JPEG_YCBCR_SUBSAMPLING STRIPCHOP_DEFAULT HAVE_ASSERT_H HAVE_FCNTL_H HAVE_IO_H
                HAVE_SETMODE HAVE_SYS_TYPES_H HAVE_UNISTD_H HAVE_IEEEFP USE_WIN32_FILEIO)
  set(${feature} ON)
endforeach()
set(SIZEOF_SIZE_T 8)
set(STRIP_SIZE_DEFAULT 8192)
set(TIFF_MAX_DIR_COUNT 1048576)
set(HOST_FILLORDER FILLORDER_LSB2MSB)
set(HOST_BIG_ENDIAN 0)
set(TIFF_INT8_T int8_t)
set(TIFF_INT16_T int16_t)
set(TIFF_INT32_T int32_t)
set(TIFF_INT64_T int64_t)
set(TIFF_UINT8_T uint8_t)
set(TIFF_UINT16_T uint16_t)
set(TIFF_UINT32_T uint32_t)
set(TIFF_UINT64_T uint64_t)
set(TIFF_SSIZE_T int64_t)
set(PACKAGE_NAME LibTIFF)
set(PACKAGE_TARNAME tiff)
set(PACKAGE_VERSION 4.5.0)
set(PACKAGE_STRING "LibTIFF 4.5.0")
set(PACKAGE_BUGREPORT "")
set(PACKAGE_URL "")
set(LIBJPEG_12_PATH "")
configure_file(${tiff_source}/libtiff/tif_config.h.cmake.in ${tiff_config_directory}/tif_config.h)
configure_file(${tiff_source}/libtiff/tiffconf.h.cmake.in ${tiff_config_directory}/tiffconf.h)

file(GLOB tiff_files ${tiff_source}/libtiff/tif_*.c)
list(REMOVE_ITEM tiff_files ${tiff_source}/libtiff/tif_unix.c)
add_library(qvx_tiff_static STATIC ${tiff_files})
target_include_directories(qvx_tiff_static SYSTEM PUBLIC ${tiff_source}/libtiff ${tiff_config_directory})
target_link_libraries(qvx_tiff_static PUBLIC qvx_zlib_static)
add_library(TIFF::TIFF ALIAS qvx_tiff_static)
