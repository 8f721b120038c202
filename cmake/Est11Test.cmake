# est11_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [XVFB])
# One Qt Test executable per test, run headless by CTest.
function(est11_add_test name)
  cmake_parse_arguments(T "XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE EST11_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             EST11_BINARY_DIR="${PROJECT_BINARY_DIR}")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(folder IN_LIST EST11_CORE_TEST_DIRS)
    list(APPEND T_LABELS core)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Each test runs twice: under the C locale and under the users' own, Brazilian Portuguese, where
  # the C library writes numbers with a decimal comma. The twins share the executable's files, so
  # they never run at the same time.
  foreach(locale C.UTF-8 pt_BR.UTF-8)
    if(locale STREQUAL "C.UTF-8")
      set(test_name ${name})
      set(locale_env "LC_ALL=C.UTF-8")
      set(locale_label "")
    else()
      set(test_name ${name}_pt_BR)
      set(locale_env "LANG=pt_BR.UTF-8;LC_ALL=pt_BR.UTF-8")
      set(locale_label pt_BR)
    endif()
    if(T_XVFB)
      add_test(NAME ${test_name} COMMAND xvfb-run -a $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${test_name} COMMAND ${name})
    endif()
    set_tests_properties(${test_name} PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      LABELS "${T_LABELS};${locale_label}"
      RESOURCE_LOCK ${name}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime;${locale_env};QT_LOGGING_RULES=qt.qpa.*=false")
  endforeach()
endfunction()

# Adds every subdirectory of the current folder that has a CMakeLists.txt, so modules can land one by one.
macro(est11_add_present_subdirectories)
  foreach(sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endmacro()

# est11_add_bench_smoke(<benchmark> [arguments...])
# A small run of a benchmark (a few hundred rows) in the test suite: it fails when the benchmark cannot
# run (exits non-zero or crashes). Its figures mean nothing; the benchmark's own run measures.
function(est11_add_bench_smoke bench)
  add_test(NAME smoke_${bench} COMMAND ${bench} ${ARGN})
  set_tests_properties(smoke_${bench} PROPERTIES
    TIMEOUT 300
    LABELS "bench-smoke"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()
