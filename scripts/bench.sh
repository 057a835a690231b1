#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures beside its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
for b in build/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  (cd "$(dirname "$b")" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "./$(basename "$b")")
done
