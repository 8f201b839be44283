# Fitting, moments, enclosing and inscribed figures: sources, tests and benchmarks
# (paths relative to this folder). Extra libraries for the tests or the benchmark go
# to FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS with list(APPEND ...).
set(FACETMATH_FITTING_SOURCES
  src/fitting/Moments.cpp
  src/fitting/LineFitting.cpp
  src/fitting/RoundFitting.cpp
  src/fitting/MinCircles.cpp
  src/fitting/EnclosingPolygons.cpp
  src/fitting/NearestPoint.cpp
  src/fitting/InscribedCircles.cpp
  src/fitting/MinSpheres.cpp
  src/fitting/MinSpherePlanes.cpp
  src/fitting/MinEllipse.cpp
  src/fitting/InscribedPolygons.cpp
  src/fitting/InscribedSolids.cpp
  src/fitting/InnerObject.cpp
  src/fitting/EdgeLines.cpp
  src/fitting/InnerFixEllipse.cpp
  src/fitting/InnerPolygon.cpp
  src/fitting/ThinnestCylinder.cpp
  src/fitting/EnclosingSolids.cpp
  src/fitting/MaxCircleInPolygon.cpp
  src/fitting/MaxPolygonNR.cpp
  src/fitting/MaxEllipseByArea.cpp)
# The thinnest cylinder's search (hidden in the library) is compiled into the tests as
# well, so its radius output can be checked on its own.
set(FACETMATH_FITTING_TESTS
  src/fitting/ThinnestCylinder.cpp
  tests/fitting/DeepWalksTest.cpp
  tests/fitting/ThinnestCylinderTest.cpp
  tests/fitting/MomentsTest.cpp
  tests/fitting/FittingTest.cpp
  tests/fitting/EnclosingTest.cpp
  tests/fitting/NearestPointTest.cpp
  tests/fitting/InscribedCirclesTest.cpp
  tests/fitting/EnclosingSpheresTest.cpp
  tests/fitting/InscribedPolygonsTest.cpp
  tests/fitting/InscribedSolidsTest.cpp
  tests/fitting/FittingCgalTest.cpp
  tests/fitting/MaxCircleInPolygonTest.cpp
  tests/fitting/MaxPolygonNRTest.cpp
  tests/fitting/MaxEllipseByAreaTest.cpp)
set(FACETMATH_FITTING_BENCH
  tests/fitting/FittingBench.cpp
  tests/fitting/ThinnestCylinderBench.cpp)
