#!/usr/bin/env bash
# Configures and builds FacetDesk into build/ (build/bin holds the program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The compile and link jobs are bounded by the memory as well as the cores
# (scripts/job-slots.sh); those of a test run share its slots.
source scripts/job-slots.sh
trap '[ -z "${job_slots_owned:-}" ] || rm -rf "$job_slots_owned"' EXIT
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
# The stereo sample movie that FacetDesk opens when no file is named.
bash scripts/make-stereo-sample.sh >/dev/null
