# Run by CPack once the files of an archive are staged, before it packs them:
# writes SHA256SUMS at the archive's top, one "<sha256>  <path>" line per
# file (sorted, paths relative to that top), the format `sha256sum -c` reads.
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(REMOVE_ITEM staged SHA256SUMS)
list(SORT staged)
if(NOT staged)
  message(FATAL_ERROR "WriteChecksums: nothing staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
set(sums "")
foreach(path IN LISTS staged)
  file(SHA256 "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${path}" hash)
  string(APPEND sums "${hash}  ${path}\n")
endforeach()
file(WRITE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/SHA256SUMS" "${sums}")
