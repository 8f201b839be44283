# Library frame and primitives: sources, tests and benchmarks (paths relative to this folder).
set(FACETMATH_FRAME_SOURCES
  src/frame/Library.cpp)
set(FACETMATH_FRAME_TESTS
  tests/frame/LibraryTest.cpp)
set(FACETMATH_FRAME_BENCH)
