# qvx_add_module(<target> <source>...): one plug-in module, built the way hosts
# load it. A loadable module (never linked against) named as it is, with no
# "lib" prefix; qvx::framework linked whole; everything hidden but the two
# entry points plugMain and SetLogCallback. On Linux the export list
# (exports.map beside this file) says so to the linker, which also refuses
# undefined symbols; with MinGW-w64 the entry points' dllexport marks do, and
# the C and C++ runtimes go inside so that the DLL needs only Windows' own
# libraries. The project builds its own module with this function, and the
# installed package hands the same one to plug-ins written outside it.
set_property(GLOBAL PROPERTY QVX_MODULE_EXPORT_LIST "${CMAKE_CURRENT_LIST_DIR}/exports.map")

function(qvx_add_module target)
  if(NOT ARGN)
    message(FATAL_ERROR "qvx_add_module(${target}): no source files given")
  endif()
  get_property(export_list GLOBAL PROPERTY QVX_MODULE_EXPORT_LIST)

  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE qvx::framework)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  if(WIN32)
    set_target_properties(${target} PROPERTIES SUFFIX ".dll")
    if(MINGW)
      target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
  elseif(APPLE)
    set_target_properties(${target} PROPERTIES BUNDLE TRUE SUFFIX "" BUNDLE_EXTENSION "bundle")
    target_link_options(${target} PRIVATE
      "LINKER:-exported_symbol,_plugMain" "LINKER:-exported_symbol,_SetLogCallback")
  else()
    target_link_options(${target} PRIVATE "LINKER:--version-script=${export_list}" "LINKER:--no-undefined")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${export_list}")
  endif()
endfunction()
