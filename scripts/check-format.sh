#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree is not formatted as
# .clang-format says (Debian's clang-format). With --fix, formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
list() { git ls-files -z -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp'; }
if [ "${1:-}" = --fix ]; then
  list | xargs -0 -r -P"$(nproc)" -n 50 clang-format -i
  exit 0
fi
unformatted=$(list | xargs -0 -r -P"$(nproc)" -I{} \
  sh -c 'clang-format --dry-run --Werror "$1" 2>/dev/null || echo "$1"' _ {} | sort)
if [ -n "$unformatted" ]; then
  echo "$unformatted" | sed 's/^/not formatted: /' >&2
  echo "check-format: run 'bash scripts/check-format.sh --fix'" >&2
  exit 1
fi
