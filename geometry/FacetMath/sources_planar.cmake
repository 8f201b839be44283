# Planar geometry: sources, tests and benchmarks (paths relative to this folder).
# Extra libraries for the tests or the benchmark go to FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS
# with list(APPEND ...).
set(FACETMATH_PLANAR_SOURCES
  src/planar/Intersect2.cpp
  src/planar/Hull2.cpp
  src/planar/ListTransfers.cpp
  src/planar/Triangulation.cpp
  src/planar/Extents.cpp
  src/planar/PolygonCut.cpp
  src/planar/PolygonIntersection.cpp
  src/planar/PolygonShapes.cpp
  src/planar/Constructions.cpp
  src/planar/SegmentContours.cpp
  src/planar/FractFinder.cpp)
set(FACETMATH_PLANAR_TESTS
  tests/planar/TriangulationTest.cpp
  tests/planar/Hull2Test.cpp
  tests/planar/Intersect2Test.cpp
  tests/planar/ExtentsTest.cpp
  tests/planar/PolygonCutTest.cpp
  tests/planar/PolygonIntersectionTest.cpp
  tests/planar/PlanarEdgeCasesTest.cpp
  tests/planar/PolygonShapesTest.cpp
  tests/planar/CgalReferenceTest.cpp
  tests/planar/ConstructionsTest.cpp
  tests/planar/ListTransfersTest.cpp
  tests/planar/SegmentContoursTest.cpp
  tests/planar/FractFinderTest.cpp)
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
find_package(CGAL REQUIRED)
list(APPEND FACETMATH_TEST_LIBS qhull_r opencv_core opencv_imgproc geos_c CgalReference)
set(FACETMATH_PLANAR_BENCH
  tests/planar/PlanarBenchmark.cpp)
list(APPEND FACETMATH_BENCH_LIBS qhull_r CGAL::CGAL geos_c)
