# Checks that the module's folders include one way only:
#   interface/ <- framework/ <- ffglex/ <- host/ <- effect/
# interface/ includes nothing of the project; each folder includes only its
# own headers and those of the folders it is built on.
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckIncludes.cmake
cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(allowed_interface "interface")
set(allowed_framework "interface;framework")
set(allowed_ffglex "interface;framework;ffglex")
set(allowed_host "interface;framework;host")
set(allowed_effect "interface;framework;ffglex;host;effect")

set(faults "")
foreach(folder interface framework ffglex host effect)
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    string(APPEND faults "  ${folder}/ has no sources\n")
  endif()
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]*" included_folder "${included}")
      if(NOT included MATCHES "/" OR NOT included_folder IN_LIST allowed_${folder})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND faults "  ${name} includes \"${included}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes that point the wrong way:\n${faults}")
endif()
message(STATUS "interface/, framework/, ffglex/, host/ and effect/ include one way")
