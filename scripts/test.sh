#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs
# every test; then the framework tests again under AddressSanitizer+UBSan, the
# tests that start the program against the whole program built under
# AddressSanitizer+UBSan, and the threading tests under ThreadSanitizer.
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
  # Every test that starts the program (label "program"), against every area
  # and plug-in built under AddressSanitizer+UBSan; -O1 with line tables keeps
  # the reports' stacks and costs less to build and run than -O0 with full
  # debug information. Programs under it unload the build's own libraries and
  # plug-ins for real but never a library from outside the build
  # (scripts/asan-keep-libraries.c), so that a leak's report still names the
  # outside library that made it; leaks that those make once per process are
  # listed in scripts/lsan-suppressions.txt. The programs' own time limits are
  # scaled for the sanitized build's pace. The movie merge stops as a memory
  # overflow once its process holds more than 1 GiB, which a sanitized
  # FacetDesk holds from its start, so the merge's end-to-end test runs in the
  # plain build only.
  cmake -S . -B build-asan-all -G Ninja -DCMAKE_BUILD_TYPE=Debug -UFACETDESK_AREAS -DFACETDESK_BENCHMARKS=OFF \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DFACETDESK_SANITIZE=address,undefined >/dev/null
  build_for_tests build-asan-all -L program
  cc -shared -fPIC -O1 -o build-asan-all/keep-libraries.so scripts/asan-keep-libraries.c
  ln -sfn ../build/coop-test-server build-asan-all/coop-test-server
  run_program_tests() {
    (cd build-asan-all && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" env \
      LD_PRELOAD="$PWD/keep-libraries.so" FACETDESK_OWN_LIBRARIES="$PWD" ASAN_OPTIONS=verify_asan_link_order=0 \
      LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan-suppressions.txt:print_suppressions=0" \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 FACETDESK_TEST_TIME_SCALE=4 \
      ctest --output-on-failure --test-output-size-failed 1000000000 -j"$jobs" -L program "$@")
  }
  # LeakSanitizer checks at exit from a tracer thread that stops every other
  # thread and reads their stacks, registers and TLS. Where it reads memory
  # that is not mapped (a thread whose stack pointer is outside its recorded
  # stack, on a signal stack for one, has the whole recorded stack read,
  # holes and all) the tracer dies with "Tracer caught signal 11", and the
  # process exits with LeakSanitizer's fatal error, status 1, which fails the
  # test whatever the test found. No option changes how the tracer stops and
  # reads the threads; leaving stacks or registers out of the scan
  # (use_stacks=0, use_registers=0) reports every object that only a live
  # thread's stack holds as a leak. A test that failed only that way, with no
  # failed test case of its own, runs once more; any other failure fails the
  # stage.
  if ! run_program_tests -E '^ClipJoinEndToEndTests$' --output-junit Testing/program-tests.xml; then
    retry=$(python3 - build-asan-all/Testing/program-tests.xml <<'EOF'
import re, sys, xml.etree.ElementTree as ET
names = []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") != "fail":
        continue
    out = "".join(case.itertext())
    if ("Tracer caught signal" not in out or "LeakSanitizer has encountered a fatal error" not in out
            or "[  FAILED  ]" in out):
        sys.exit(1)
    names.append(re.escape(case.get("name")))
print("|".join(names))
EOF
    ) || exit 1
    [ -n "$retry" ] || exit 1
    echo "LeakSanitizer's tracer died in: $retry; running them once more"
    run_program_tests -R "^($retry)\$"
  fi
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
