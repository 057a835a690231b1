#!/usr/bin/env bash
# The browser tests: builds the web program (scripts/web.sh --build-only), installs the tests'
# npm packages (tests/web, npm ci, again only when the lock changes) and runs every
# tests/web/*.test.mjs: headless chromium against the served page (each file starts
# web/serve.py on a free port) and the headless script mode under node, both against the native
# program of build/. Screenshots and differences go to build-web/test-artifacts.
#   scripts/web-test.sh [--no-build] [TEST_FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
if [ "$build" = 1 ]; then
  bash scripts/web.sh --build-only
fi
if [ ! -x build/drumkit ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target drumkit
fi

lock=$(sha256sum tests/web/package-lock.json | cut -c1-16)
if [ "$(cat tests/web/node_modules/.drumkit-lock 2>/dev/null)" != "$lock" ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock" >tests/web/node_modules/.drumkit-lock
fi

if [ $# -eq 0 ]; then
  set -- tests/web/*.test.mjs
fi
rm -rf build-web/test-artifacts
node --no-experimental-fetch --test --test-concurrency=1 --test-reporter=spec "$@"
