#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address and undefined-behaviour sanitizers)
# and runs each for as long as asked, on all cores:
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 60 seconds, every target)
# FUZZ_JOBS sets how many processes fuzz each target (default: every core). Each target starts
# from its seed corpus in fuzz/corpus/<target>/ and grows a working corpus in
# build-fuzz/corpus/<target>/ (kept between runs); an input that breaks a target is saved in
# build-fuzz/findings/<target>/ and the script exits non-zero. Logs: build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-$(nproc)}
dir=build-fuzz

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
resources=()
if [ -d build/resources ]; then
  resources=(-DDRUMKIT_PREBUILT_RESOURCES="$PWD/build/resources")
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRUMKIT_FUZZ=ON -DDRUMKIT_BENCH=OFF "${resources[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_targets >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

mkdir -p "$dir/logs"
status=0
for target in "${targets[@]}"; do
  binary="$dir/fuzz/fuzz_$target"
  work="$dir/corpus/$target"
  findings="$dir/findings/$target"
  mkdir -p "$work" "$findings"
  log="$dir/logs/$target.log"
  # -fork runs the jobs as child processes that share the corpus; a child that finds a fault
  # stops the run. Inputs are capped at 64 kB: the shapes that matter are small.
  if (cd "$findings" && "$OLDPWD/$binary" -fork="$jobs" -max_total_time="$seconds" \
        -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$OLDPWD/$work" "$OLDPWD/fuzz/corpus/$target") >"$log" 2>&1; then
    runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    echo "fuzz $target: ${seconds}s on $jobs job(s), $runs executions, no fault"
  else
    echo "fuzz $target: FAULT found, see $log and $findings" >&2
    grep -E 'ERROR|fuzz property broken|SUMMARY' "$log" | head -5 >&2 || true
    status=1
  fi
done
exit $status
