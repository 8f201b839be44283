# Solids: sections, cuts, point tests, hulls, check and repair and the "POL1" record
# (paths relative to this folder). Extra libraries for the tests or the benchmark go to
# FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS with list(APPEND ...).
set(FACETMATH_SOLIDS_SOURCES
  src/solids/ConvexHull3.cpp
  src/solids/Intersect3.cpp
  src/solids/LegacyPolyhedron.cpp
  src/solids/PolyhedronBuilders.cpp
  src/solids/PolyhedronCheck.cpp
  src/solids/PolyhedronDistance.cpp
  src/solids/PolyhedronDoctor.cpp
  src/solids/PolyhedronIntersection.cpp
  src/solids/PlaneCrossings.cpp
  src/solids/PolyhedronCut.cpp
  src/solids/PolyhedronSection.cpp
  src/solids/SolidBuild.cpp
  src/solids/SolidCleanup.cpp
  src/solids/SolidOutline.cpp
  src/solids/VertList.cpp)
set(FACETMATH_SOLIDS_TESTS
  tests/solids/CgalSolidsTest.cpp
  tests/solids/CheckStreamTest.cpp
  tests/solids/PointsHullTest.cpp
  tests/solids/SectionCutTest.cpp
  tests/solids/VertListTest.cpp)
set(FACETMATH_SOLIDS_BENCH
  tests/solids/SolidsBench.cpp)
# CGAL is the reference of the section, cut, inside and intersection tests and sits
# beside the intersection benchmark; qhull beside the hull benchmark (its programs
# rbox and qconvex serve the hull tests).
find_package(CGAL REQUIRED)
list(APPEND FACETMATH_TEST_LIBS CGAL::CGAL)
list(APPEND FACETMATH_BENCH_LIBS qhull_r CGAL::CGAL)

# The mesh check tool and the fuzzer of the "POL1" reader need the library target,
# which exists only after this list is read: they are added at the end of the folder.
function(facetmath_solids_extras)
  add_executable(FacetMathMeshCheck tests/solids/MeshCheckTool.cpp)
  target_link_libraries(FacetMathMeshCheck PRIVATE FacetMath)
  set_target_properties(FacetMathMeshCheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                                      BUILD_RPATH "${QVL_BIN_DIR}")
  add_test(NAME FacetMathMeshCheckCube
           COMMAND FacetMathMeshCheck ${CMAKE_CURRENT_SOURCE_DIR}/tests/solids/data/cube.off)
  add_test(NAME FacetMathMeshCheckOpenBox
           COMMAND FacetMathMeshCheck ${CMAKE_CURRENT_SOURCE_DIR}/tests/solids/data/open-box.obj)
  # The open box must be reported with its Euler defect.
  set_tests_properties(FacetMathMeshCheckOpenBox PROPERTIES PASS_REGULAR_EXPRESSION "Euler: Faces \\(5\\) - Edges \\(12\\) \\+ Vertices \\(8\\) - 2 = -1")
  set_tests_properties(FacetMathMeshCheckCube PROPERTIES PASS_REGULAR_EXPRESSION "VelPolyhedron::check: OK")
  set_tests_properties(FacetMathMeshCheckCube FacetMathMeshCheckOpenBox PROPERTIES LABELS geometry)

  find_program(FACETMATH_CLANG14 clang++-14)
  if(FACETMATH_CLANG14)
    set(fuzz ${CMAKE_BINARY_DIR}/tests/PolyStreamFuzz)
    set(fuzzSources
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/solids/PolyStreamFuzz.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/src/solids/LegacyPolyhedron.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/Library.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/VelPolyhedron.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/Face.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/Vectors.cpp)
    add_custom_command(OUTPUT ${fuzz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
      COMMAND ${FACETMATH_CLANG14} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
              -I${CMAKE_CURRENT_SOURCE_DIR}/include -I${CMAKE_CURRENT_SOURCE_DIR}/src ${fuzzSources} -o ${fuzz}
      DEPENDS ${fuzzSources}
      COMMENT "Building the POL1 reader fuzzer")
    add_custom_target(PolyStreamFuzzer ALL DEPENDS ${fuzz})
    add_test(NAME PolyStreamFuzz
             COMMAND sh -c "mkdir -p corpus && ${fuzz} -max_total_time=10 -rss_limit_mb=2048 corpus"
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(PolyStreamFuzz PROPERTIES LABELS geometry TIMEOUT 120)
  endif()
endfunction()
cmake_language(DEFER CALL facetmath_solids_extras)
