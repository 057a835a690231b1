#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once more built with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, and the tests of the code with
# threads (label "threads") once more built with ThreadSanitizer. Any sanitizer report fails its
# test. The sanitizer trees reuse the normal build's generated assets. clang-tidy checks the
# files changed since scripts/tidy-base. The browser build's libraries are built (once per
# machine) and checked under node. Then each fuzz target runs for 20 s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
resources="$PWD/build/resources"

bash scripts/build.sh build -DDRUMKIT_WERROR=ON
# clang-tidy on the files changed since scripts/tidy-base (see scripts/tidy.sh).
bash scripts/tidy.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDRUMKIT_SANITIZE=ON \
  -DDRUMKIT_BENCH=OFF -DDRUMKIT_PREBUILT_RESOURCES="$resources"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMKIT_SANITIZE_THREAD=ON \
  -DDRUMKIT_BENCH=OFF -DDRUMKIT_PREBUILT_RESOURCES="$resources" >/dev/null
cmake --build build-tsan -j"$jobs" --target thread_tests
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads

# The browser build's libraries, built once per machine from Debian's source packages (see
# scripts/web-libs.sh), each run once under node.
bash scripts/web-libs.sh --check >/dev/null

# Every fuzz target briefly on its corpus, with the same sanitizers (see scripts/fuzz.sh).
FUZZ_JOBS=${FUZZ_JOBS:-4} bash scripts/fuzz.sh 20
