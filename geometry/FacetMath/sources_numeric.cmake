# Numeric kernel: sources, tests and benchmarks (paths relative to this folder).
# Extra libraries for the tests or the benchmark go to FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS
# with list(APPEND ...).
set(FACETMATH_NUMERIC_SOURCES
  src/numeric/Func1Search.cpp
  src/numeric/SLU.cpp
  src/numeric/GaussJordan.cpp
  src/numeric/LeastSquares.cpp
  src/numeric/HouseholderLeastSquares.cpp
  src/numeric/LUDecomposition.cpp
  src/numeric/MatrixMultiply.cpp
  src/numeric/MatrixOps.cpp
  src/numeric/EigenSolvers.cpp
  src/numeric/Polynomials.cpp
  src/numeric/Medians.cpp
  src/numeric/OrderStatistics.cpp)
set(FACETMATH_NUMERIC_TESTS)
set(FACETMATH_NUMERIC_BENCH)
