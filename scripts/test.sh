#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs
# every test; then the framework tests again under AddressSanitizer+UBSan, the
# tests that start the program against the whole program built under
# AddressSanitizer+UBSan, and the threading tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/install-deps.sh
# Compile and link jobs are bounded by the memory as well as the cores: every
# build below takes its jobs from one set of slots (scripts/job-slots.sh).
source scripts/job-slots.sh
trap '[ -z "${job_slots_owned:-}" ] || rm -rf "$job_slots_owned"' EXIT
# The tree keeps the house style (.clang-format); a mis-formatted file fails
# the run before anything is built.
bash scripts/check-format.sh

# A sanitizer build builds what the tests it runs need: each test program is a
# target of the test's name, or a program of the build that the test's command
# names (a comma-locale run, or a filter of another test's cases, runs that
# test's program), and depends on everything the test loads; the setup of a
# fixture that runs no program of the build (the comma-locale setup's
# localedef) needs nothing built, and a test of any other command has the
# whole build made. The tests are those that ctest selects in a folder of the
# build (the build itself, or an area's folder for that area's tests).
build_for_tests() {
  local dir folder=$2 targets
  dir=$(cd "$1" && pwd)
  shift 2
  targets=$(cd "$dir/$folder" && ctest --show-only=json-v1 "$@" |
    python3 -c '
import json, os, subprocess, sys
build = os.path.realpath(sys.argv[1])
known = set()
for line in subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True,
                           text=True, check=True).stdout.splitlines():
    known.add(line.rsplit(": ", 1)[0])
targets = []
for test in json.load(sys.stdin)["tests"]:
    properties = {p["name"] for p in test.get("properties", [])}
    # A program of the build, by its target where it has one of its name.
    programs = [os.path.basename(path) if os.path.basename(path) in known else path
                for path in (os.path.relpath(word, build) for word in test.get("command", [])
                             if word.startswith(build + "/")) if path in known]
    if test["name"] in known:
        targets.append(test["name"])
    elif programs:
        targets += programs
    elif "FIXTURES_SETUP" not in properties:
        targets = ["all"]
        break
print(" ".join(dict.fromkeys(targets)) or "all")' "$dir")
  # shellcheck disable=SC2086 # one word a target
  cmake --build "$dir" --target $targets
}

# The sanitizer builds run in the background from the start at a low
# priority: on a machine of few cores they take the time that the plain
# build and its tests leave idle (links, tests that wait) and slow neither;
# their jobs take a job slot only while no job of the plain build waits for
# one (scripts/job-slot);
# the AddressSanitizer build, whose tests come first, before the
# ThreadSanitizer ones. Each sanitizer stage waits for its own build, whose
# output is shown if it fails.
background=()
background_build() {
  local niceness=$1 log=$2
  shift 2
  # In a session of its own, so that the run can stop the whole build; where
  # the kernel groups each session's processes for the scheduler, the
  # session's group takes the priority too.
  FACETDESK_JOB_SLOT_BACKGROUND=1 setsid -w bash -c \
    'echo "$0" >/proc/self/autogroup 2>/dev/null || true; exec nice -n "$0" "$@"' "$niceness" "$@" >"$log" 2>&1 &
  background+=($!)
  last_background=$!
}
await_build() {
  local pid=$1 log=$2
  if ! wait "$pid"; then
    cat "$log"
    echo "test: the build logged in $log failed" >&2
    exit 1
  fi
}

trap '[ ${#background[@]} -eq 0 ] || kill -- $(printf -- "-%s " "${background[@]}") 2>/dev/null || true
  [ -z "${job_slots_owned:-}" ] || rm -rf "$job_slots_owned"' EXIT
export -f build_for_tests
sanitize=1
[ "${FACETDESK_SKIP_SANITIZERS:-0}" != 1 ] || sanitize=0
if [ "$sanitize" = 1 ]; then
  # Both AddressSanitizer+UBSan stages (the framework tests, and every test
  # that starts the program, label "program") run in one build of every area
  # and plug-in, at -O0 with line tables: GCC's optimisation passes over the
  # checks that UBSan inserts take more than the rest of the build (a heavy
  # source compiles at -O0 in a third of the time it takes at -O1), and the
  # tests, whose time goes to drawing and waiting, run no slower. UBSan's
  # object-size check needs the optimiser and is the one check it leaves
  # out; AddressSanitizer covers those overflows. The threading tests run
  # under ThreadSanitizer, at -O1 with line tables, in a build of the
  # framework; the RAW converters' and the sharpness panel's hammering tests
  # in one of the few targets of the data, imaging and stereo areas that
  # they need.
  imaging_tests='^(RawToneThreadingTests|FocusGaugePanelThreadingTests)$'
  # The movie merge's end-to-end test runs in the plain build only (below),
  # and is not built under AddressSanitizer.
  merge_test='^ClipJoinEndToEndTests$'
  san_args=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DFACETDESK_BENCHMARKS=OFF)
  cmake -S . -B build-asan-all "${san_args[@]}" -UFACETDESK_AREAS \
    "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
    -DFACETDESK_SANITIZE=address,undefined >/dev/null
  san_args+=("-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DFACETDESK_SANITIZE=thread)
  cmake -S . -B build-tsan "${san_args[@]}" -DFACETDESK_AREAS=framework >/dev/null
  cmake -S . -B build-tsan-imaging "${san_args[@]}" "-DFACETDESK_AREAS=framework;data;imaging;stereo" >/dev/null
  background_build 10 build-asan-all/build.log bash -c "build_for_tests build-asan-all framework -L framework -LE program &&
    build_for_tests build-asan-all . -L program -E '$merge_test' &&
    cc -shared -fPIC -O1 -o build-asan-all/keep-libraries.so scripts/asan-keep-libraries.c"
  asan_build=$last_background
  background_build 19 build-tsan/build.log bash -c "build_for_tests build-tsan . -L threading &&
    build_for_tests build-tsan-imaging . -R '$imaging_tests'"
  tsan_build=$last_background
fi

bash scripts/build.sh
# The cooperative client's tests run a socket.io server under Node.
bash scripts/install-coop-test-server.sh build/coop-test-server
# The test programs share one X server; -noreset keeps it from resetting
# whenever its last client leaves, which a program connecting at that moment
# would meet as a display it cannot connect to.
(cd build && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure -j"$jobs")
[ "$sanitize" = 1 ] || exit 0

await_build "$asan_build" build-asan-all/build.log
# Every program under AddressSanitizer runs with the runtime's hook of
# __tls_get_addr off. GCC 12's hook takes a thread's new dynamic TLS block
# that starts 16 bytes into a page for one from glibc 2.19's own allocator,
# with a header in the 16 bytes before it giving the block's start and size,
# and records that range for LeakSanitizer to scan. This glibc allocates
# those blocks with plain malloc, so the header it reads is the sanitizer's
# own allocation header: a "start" made of a thread number and a stack number,
# never mapped, at which LeakSanitizer's tracer dies at exit ("Tracer caught
# signal 11", a fatal error, status 1), the more often the more libraries
# with TLS a program loads. For every other block the hook records an empty
# range, so turning it off takes nothing from the leak check: the dynamic
# TLS blocks, and what they point at, are still reached through each
# thread's TLS vector and through the dynamic loader's allocations, which
# LeakSanitizer counts as roots.
asan_options=intercept_tls_get_addr=0
# The framework's tests; those of them that start the program run with the
# program's tests below.
(cd build-asan-all/framework && ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L framework -LE program)
# Every test that starts the program, against every area and plug-in built
# under AddressSanitizer+UBSan. Programs under it unload the build's own
# libraries and plug-ins for real but never a library from outside the build
# (scripts/asan-keep-libraries.c), so that a leak's report still names the
# outside library that made it; leaks that those make once per process are
# listed in scripts/lsan-suppressions.txt. The programs' own time limits are
# scaled for the sanitized build's pace. The movie merge stops as a memory
# overflow once its process holds more than 1 GiB, which a sanitized
# FacetDesk holds from its start, so the merge's end-to-end test runs in the
# plain build only.
ln -sfn ../build/coop-test-server build-asan-all/coop-test-server
# Those tests wait for much of their time, for the program's windows, its X
# server and its timers: at one a core a third of the cores stayed idle, and
# on two cores they took 330 s where they take 210 s at two a core. They run
# two a core, as many as the memory available then holds at 2 GiB each (a
# sanitized program and its test hold some 1.4 GiB), and at least one a core.
available_kib=$(sed -n 's/^MemAvailable: *\([0-9]*\) kB$/\1/p' /proc/meminfo)
program_jobs=$((${available_kib:-0} / (2 * 1024 * 1024)))
[ "$program_jobs" -le $((2 * jobs)) ] || program_jobs=$((2 * jobs))
[ "$program_jobs" -ge "$jobs" ] || program_jobs=$jobs
run_program_tests() {
  (cd build-asan-all && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" env \
    LD_PRELOAD="$PWD/keep-libraries.so" FACETDESK_OWN_LIBRARIES="$PWD" ASAN_OPTIONS=$asan_options:verify_asan_link_order=0 \
    LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan-suppressions.txt:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 FACETDESK_TEST_TIME_SCALE=4 \
    ctest --output-on-failure --test-output-size-failed 1000000000 -j"$program_jobs" -L program "$@")
}
run_program_tests -E "$merge_test"

await_build "$tsan_build" build-tsan/build.log
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" -L threading)
# The hammering tests reach Qt's thread classes, whose futex wake-ups
# ThreadSanitizer does not follow (scripts/tsan-suppressions.txt).
tsan_options="halt_on_error=1 suppressions=$PWD/scripts/tsan-suppressions.txt"
(cd build-tsan-imaging && TSAN_OPTIONS=$tsan_options ctest --output-on-failure -j"$jobs" -R "$imaging_tests")
