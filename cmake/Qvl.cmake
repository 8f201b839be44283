# Build helpers shared by every deliverable.

# Adds every immediate sub-folder of the current folder that holds a
# CMakeLists.txt, in sorted order.
function(qvl_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qvl_add_test(Name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [XVFB])
# One GoogleTest executable, registered with CTest under its own name.
function(qvl_add_test name)
  cmake_parse_arguments(T "XVFB" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${QVL_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(env "QVL_BIN_DIR=${QVL_BIN_DIR};QVL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QVL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
  list(APPEND env ${T_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# qvl_add_benchmark(Name SOURCES ... [LIBS ...])
function(qvl_add_benchmark name)
  if(NOT FACETDESK_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark Threads::Threads ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks
                                           BUILD_RPATH "${QVL_BIN_DIR}")
endfunction()
