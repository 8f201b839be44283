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
# Files go fifty to a clang-format, whose start costs more than a file; only a
# batch that fails is checked again file by file, to name the files.
unformatted=$(list | xargs -0 -r -P"$(nproc)" -n 50 sh -c '
  clang-format --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
  for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ | sort)
if [ -n "$unformatted" ]; then
  echo "$unformatted" | sed 's/^/not formatted: /' >&2
  echo "check-format: run 'bash scripts/check-format.sh --fix'" >&2
  exit 1
fi
