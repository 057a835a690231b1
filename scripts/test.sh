#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, then once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer (any sanitizer report fails its test), then
# runs each fuzz target for 20 s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

bash scripts/build.sh build -DDRUMKIT_WERROR=ON
ctest --test-dir build --output-on-failure -j"$jobs"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDRUMKIT_SANITIZE=ON \
  -DDRUMKIT_BENCH=OFF -DDRUMKIT_PREBUILT_RESOURCES="$PWD/build/resources"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Every fuzz target briefly on its corpus, with the same sanitizers (see scripts/fuzz.sh).
FUZZ_JOBS=${FUZZ_JOBS:-4} bash scripts/fuzz.sh 20
