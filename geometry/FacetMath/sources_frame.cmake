# Library frame and primitives: sources, tests and benchmarks (paths relative to this folder).
set(FACETMATH_FRAME_SOURCES
  src/frame/Conform.cpp
  src/frame/DbgPolyhedronErrorHandler.cpp
  src/frame/ErrorReport.cpp
  src/frame/Face.cpp
  src/frame/KelpList.cpp
  src/frame/Library.cpp
  src/frame/LinesAndPlanes.cpp
  src/frame/LinTran3.cpp
  src/frame/Ortho3.cpp
  src/frame/PolyhedronTopology.cpp
  src/frame/Projection.cpp
  src/frame/Random.cpp
  src/frame/Spin2.cpp
  src/frame/Spin3.cpp
  src/frame/StdPolyhedronErrorHandler.cpp
  src/frame/Vectors.cpp
  src/frame/VelPolygon.cpp
  src/frame/VelPolygonArray.cpp
  src/frame/VelPolyhedron.cpp
  src/frame/VelString.cpp)
set(FACETMATH_FRAME_TESTS
  tests/frame/ContainersTest.cpp
  tests/frame/ErrorHandlerTest.cpp
  tests/frame/LibraryTest.cpp
  tests/frame/PolygonTest.cpp
  tests/frame/PolyhedronHullTest.cpp
  tests/frame/PolyhedronTest.cpp
  tests/frame/PrimitivesTest.cpp
  tests/frame/RandomTest.cpp
  tests/frame/TopologyTest.cpp
  tests/frame/TransformTest.cpp)
set(FACETMATH_FRAME_BENCH
  tests/frame/FrameBench.cpp)

# References of the frame tests: OpenCV for polygon measures, GSL for Halton sequences,
# qhull for solid measures.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
find_package(GSL REQUIRED)
list(APPEND FACETMATH_TEST_LIBS opencv_core opencv_imgproc GSL::gsl qhull_r)
