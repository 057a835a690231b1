#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once more built with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, and the tests of the code with
# threads (label "threads") once more built with ThreadSanitizer. Any sanitizer report fails its
# test. The sanitizer trees reuse the normal build's generated assets. clang-tidy checks the
# files changed since scripts/tidy-base. The browser build's libraries are built (once per
# machine) and checked under node, the program is built for the browser and tested in headless
# chromium and under node. Then each fuzz target runs for 20 s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
resources="$PWD/build/resources"

# Runs one step and says how long it took, so a slow run shows where its time went.
started=$SECONDS
step() {
  local name=$1 begin=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - begin)) s (total $((SECONDS - started)) s)"
}

step "release build" bash scripts/build.sh build -DDRUMKIT_WERROR=ON
# clang-tidy on the files changed since scripts/tidy-base (see scripts/tidy.sh).
step tidy bash scripts/tidy.sh build
step "release tests" ctest --test-dir build --output-on-failure -j"$jobs"

# The sanitizer trees keep line tables only (-g1): a report still names every file and line, and
# they build a fifth faster than with full debug information.
step "asan build" bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDRUMKIT_SANITIZE=ON \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DDRUMKIT_BENCH=OFF -DDRUMKIT_PREBUILT_RESOURCES="$resources"
step "asan tests" ctest --test-dir build-asan --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMKIT_SANITIZE_THREAD=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DDRUMKIT_BENCH=OFF -DDRUMKIT_PREBUILT_RESOURCES="$resources" >/dev/null
step "tsan build" cmake --build build-tsan -j"$jobs" --target thread_tests
step "tsan tests" ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads

# The browser build's libraries, built once per machine from Debian's source packages (see
# scripts/web-libs.sh), each run once under node; it prints the libraries' folder.
step "web libraries" bash scripts/web-libs.sh --check
# The program built for the browser, tested in headless chromium and under node against the
# native program (see scripts/web-test.sh).
step "web tests" bash scripts/web-test.sh

# Every fuzz target briefly on its corpus, with the same sanitizers (see scripts/fuzz.sh).
FUZZ_JOBS=${FUZZ_JOBS:-4} step fuzz bash scripts/fuzz.sh 20
