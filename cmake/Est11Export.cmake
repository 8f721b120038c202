include(GenerateExportHeader)

# est11_export_header(<target> [BASE_NAME <name>])
# Writes <name>_export.h (default: the target's name) with the macro <NAME>_EXPORT that marks what the
# library shows to others; everything else is hidden. The header is found through the target.
function(est11_export_header target)
  cmake_parse_arguments(E "" "BASE_NAME" "" ${ARGN})
  if(NOT E_BASE_NAME)
    set(E_BASE_NAME ${target})
  endif()
  generate_export_header(${target} BASE_NAME ${E_BASE_NAME}
                         EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/exports/${E_BASE_NAME}_export.h)
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/exports)
endfunction()
