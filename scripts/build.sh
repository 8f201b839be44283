#!/usr/bin/env bash
# Configures and builds FacetDesk into build/ (build/bin holds the program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
# The stereo sample movie that FacetDesk opens when no file is named.
bash scripts/make-stereo-sample.sh >/dev/null
