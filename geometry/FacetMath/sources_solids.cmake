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
  src/solids/PlaneCrossings.cpp
  src/solids/PolyhedronCut.cpp
  src/solids/PolyhedronSection.cpp)
set(FACETMATH_SOLIDS_TESTS
  tests/solids/CgalSolidsTest.cpp
  tests/solids/CheckStreamTest.cpp
  tests/solids/PointsHullTest.cpp
  tests/solids/SectionCutTest.cpp)
set(FACETMATH_SOLIDS_BENCH
  tests/solids/SolidsBench.cpp)
