# Numeric kernel: sources, tests and benchmarks (paths relative to this folder).
# Extra libraries for the tests or the benchmark go to FACETMATH_TEST_LIBS / FACETMATH_BENCH_LIBS
# with list(APPEND ...).
set(FACETMATH_NUMERIC_SOURCES)
set(FACETMATH_NUMERIC_TESTS)
set(FACETMATH_NUMERIC_BENCH)
