#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs
# every test; then the framework tests again under AddressSanitizer+UBSan and
# the threading tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/install-deps.sh
# The tree keeps the house style (.clang-format); a mis-formatted file fails
# the run before anything is built.
bash scripts/check-format.sh
bash scripts/build.sh
# The cooperative client's tests run a socket.io server under Node.
bash scripts/install-coop-test-server.sh build/coop-test-server
# The test programs share one X server; -noreset keeps it from resetting
# whenever its last client leaves, which a program connecting at that moment
# would meet as a display it cannot connect to.
(cd build && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure -j"$jobs")

# A sanitizer build builds what the tests it runs need: each test program is a
# target of the test's name, which depends on everything the test loads; a test
# of another name has the whole build made.
build_for_tests() {
  local dir=$1 name targets=()
  shift
  for name in $(cd "$dir" && ctest -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'); do
    if ! ninja -C "$dir" -t query "$name" >/dev/null 2>&1; then
      targets=(all)
      break
    fi
    targets+=("$name")
  done
  [ ${#targets[@]} -gt 0 ] || targets=(all)
  cmake --build "$dir" --target "${targets[@]}"
}

if [ "${FACETDESK_SKIP_SANITIZERS:-0}" != 1 ]; then
  san_args=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DFACETDESK_AREAS=framework -DFACETDESK_BENCHMARKS=OFF)
  cmake -S . -B build-asan "${san_args[@]}" -DFACETDESK_SANITIZE=address,undefined >/dev/null
  build_for_tests build-asan -L framework
  (cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j"$jobs" -L framework)
  cmake -S . -B build-tsan "${san_args[@]}" -DFACETDESK_SANITIZE=thread >/dev/null
  build_for_tests build-tsan -L threading
  (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" -L threading)
  # The RAW converters' hammering test needs a few classes of the data area,
  # the sharpness panel's the Correlator plug-in of the stereo area: only
  # their own targets are built, not the areas around them.
  cmake -S . -B build-tsan-imaging "${san_args[@]}" -DFACETDESK_SANITIZE=thread \
    "-DFACETDESK_AREAS=framework;data;imaging;stereo" >/dev/null
  cmake --build build-tsan-imaging --target RawToneThreadingTests FocusGaugePanelThreadingTests
  tsan_options="halt_on_error=1 suppressions=$PWD/scripts/tsan-suppressions.txt"
  (cd build-tsan-imaging && TSAN_OPTIONS=$tsan_options ctest --output-on-failure \
    -R '^(RawToneThreadingTests|FocusGaugePanelThreadingTests)$')
fi
