# Numeric kernel: sources, tests and benchmarks (paths relative to this folder).
# Extra libraries for the tests or the benchmark go to FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS
# with list(APPEND ...).
set(FACETMATH_NUMERIC_SOURCES
  src/numeric/Conform3Inverse.cpp
  src/numeric/EigenSolvers.cpp
  src/numeric/Func1Search.cpp
  src/numeric/GaussJordan.cpp
  src/numeric/HouseholderLeastSquares.cpp
  src/numeric/LeastSquares.cpp
  src/numeric/LUDecomposition.cpp
  src/numeric/MatrixMultiply.cpp
  src/numeric/MatrixOps.cpp
  src/numeric/Medians.cpp
  src/numeric/OrderStatistics.cpp
  src/numeric/Polynomials.cpp
  src/numeric/SLU.cpp)

# The internal routines (hidden in the library) are compiled into the tests as well,
# so they can be checked on their own.
set(FACETMATH_NUMERIC_TESTS
  src/numeric/HouseholderLeastSquares.cpp
  src/numeric/MatrixMultiply.cpp
  tests/numeric/Conform3InverseTest.cpp
  tests/numeric/EigenSolversTest.cpp
  tests/numeric/Func1SearchTest.cpp
  tests/numeric/LinearSystemsTest.cpp
  tests/numeric/MatrixTest.cpp
  tests/numeric/OrderStatisticsTest.cpp
  tests/numeric/PolynomialsTest.cpp)
set(FACETMATH_NUMERIC_BENCH
  tests/numeric/EigenSymBench.cpp)
# The shared benchmark takes its main() from Google Benchmark (an archive: a source
# that brings its own main simply wins).
list(APPEND FACETMATH_BENCH_LIBS benchmark::benchmark_main)

# GSL is the independent reference for the root finder, the searches and the polynomials.
find_package(GSL REQUIRED)
list(APPEND FACETMATH_TEST_LIBS GSL::gsl)

# The kernel's results are pinned to the last bit by its tests (exact roots, exact
# pivots, unchanged diagonals); fused multiply-adds would change them per machine.
set_source_files_properties(${FACETMATH_NUMERIC_SOURCES} ${FACETMATH_NUMERIC_TESTS}
  PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
