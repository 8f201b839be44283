#!/usr/bin/env bash
# Installs the npm packages of the cooperative client's test server (socket.io
# 0.9, express, multer; pinned by the committed package-lock.json) into a
# folder outside the source tree, by default build/coop-test-server. Does
# nothing when that folder already holds the locked versions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fixture="$root/coop/SessionLink/tests/server"
target="${1:-$root/build/coop-test-server}"

if ! command -v node >/dev/null; then
  echo "install-coop-test-server: node is missing; the cooperative client's server tests will be skipped" >&2
  exit 0
fi
if ! command -v npm >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null
  else
    echo "install-coop-test-server: npm is missing and installing it needs root" >&2
    exit 1
  fi
fi

mkdir -p "$target"
stamp="$target/.package-lock.sha256"
wanted=$(sha256sum "$fixture/package-lock.json" | cut -d' ' -f1)
if [ -d "$target/node_modules" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ]; then
  exit 0
fi
cp "$fixture/package.json" "$fixture/package-lock.json" "$target/"
# No install scripts: the server side of socket.io 0.9 needs no native build.
(cd "$target" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
echo "$wanted" >"$stamp"
