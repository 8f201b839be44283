# Solids: sections, cuts, point tests, hulls, check and repair and the "POL1" record
# (paths relative to this folder). Extra libraries for the tests or the benchmark go to
# FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS with list(APPEND ...).
set(FACETMATH_SOLIDS_SOURCES
  src/solids/ConvexHull3.cpp
  src/solids/ExactHull3.cpp
  src/solids/CoplanarMerge.cpp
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
  src/solids/SectionChains.cpp
  src/solids/SolidBuild.cpp
  src/solids/SolidCleanup.cpp
  src/solids/SimplifiedHull.cpp
  src/solids/SolidOutline.cpp
  src/solids/VertList.cpp)
set(FACETMATH_SOLIDS_TESTS
  tests/solids/CgalSolidsTest.cpp
  tests/solids/CheckStreamTest.cpp
  tests/solids/CutOnFaceTest.cpp
  tests/solids/HullEdgeCasesTest.cpp
  tests/solids/HullRecordTest.cpp
  tests/solids/IntersectionRecordTest.cpp
  tests/solids/IntersectionStateTest.cpp
  tests/solids/LargeIntersectionTest.cpp
  tests/solids/PointsHullTest.cpp
  tests/solids/SectionChainsTest.cpp
  tests/solids/SectionCutTest.cpp
  tests/solids/SolidRepairTest.cpp
  tests/solids/VertListTest.cpp)
set(FACETMATH_SOLIDS_BENCH
  tests/solids/NonConvexIntersectionBench.cpp
  tests/solids/SolidsBench.cpp)
# CGAL is the reference of the section, cut, inside and intersection tests (through
# CgalReference) and sits beside the intersection benchmark; qhull beside the hull
# benchmark (its programs rbox and qconvex serve the hull tests).
find_package(CGAL REQUIRED)
list(APPEND FACETMATH_TEST_LIBS CgalReference)
list(APPEND FACETMATH_BENCH_LIBS qhull_r CGAL::CGAL)

# The mesh check tool and the fuzzer of the "POL1" reader need the library target,
# which exists only after this list is read: they are added at the end of the folder.
function(facetmath_solids_extras)
  # The hulls decide sides with CGAL's filtered exact predicates. The library starts no
  # threads: everything runs on the caller's.
  target_link_libraries(FacetMath PRIVATE CGAL::CGAL)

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

  set(fm ${CMAKE_CURRENT_SOURCE_DIR})
  qvl_add_fuzzer(PolyStreamFuzz
    SOURCES ${fm}/tests/solids/PolyStreamFuzz.cpp ${fm}/src/solids/LegacyPolyhedron.cpp ${fm}/src/frame/Library.cpp
            ${fm}/src/frame/VelPolyhedron.cpp ${fm}/src/frame/Face.cpp ${fm}/src/frame/Vectors.cpp
    FLAGS -I${fm}/include -I${fm}/src
    # Counts stop at 65535 vertexes, edges and faces, about 1.5 MB of record.
    OPTIONS -max_len=2097152
    LABELS geometry)
endfunction()
cmake_language(DEFER CALL facetmath_solids_extras)
