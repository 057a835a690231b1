#!/usr/bin/env bash
# scripts/web-libs-prune.sh on a made-up cache: which keys and sources stay, what a killed build
# left goes, and a cache whose lock another build holds is left alone.
set -euo pipefail
prune=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
expect() {  # expect present|absent PATH
  if { [ "$1" = present ] && [ ! -e "$2" ]; } || { [ "$1" = absent ] && [ -e "$2" ]; }; then
    echo "FAIL: ${2#"$scratch"/} should be $1" >&2
    failures=$((failures + 1))
  fi
}

make_cache() {
  local cache=$1 age=60 k
  rm -rf "$cache"
  mkdir -p "$cache/sources"
  # Keys used from the oldest (k1) to the newest (k5); each pins its own version of "old".
  for k in k1 k2 k3 k4 k5; do
    mkdir -p "$cache/$k/lib"
    printf 'zlib 1:1.2.13-1\nold 1.0-%s\nemcc (Emscripten) 3.1.6\n' "$k" >"$cache/$k/versions.txt"
    touch -d "-$age minutes" "$cache/$k/.complete"
    mkdir -p "$cache/sources/old_1.0-$k"
    age=$((age - 10))
  done
  mkdir -p "$cache/sources/zlib_1.2.13-1" "$cache/sources/new_2.0-1" "$cache/sources/gone_0.1-1"
  mkdir -p "$cache/half-built/lib" "$cache/.build-k6.abc" "$cache/sources/.download.xyz"
  printf '# pins\nzlib 1:1.2.13-1\nnew 2.0-1\n' >"$scratch/versions.txt"
}

# The key in use is the oldest: it stays with the two most recently used others.
cache=$scratch/cache
make_cache "$cache"
bash "$prune" "$cache" k1 "$scratch/versions.txt" 2 2>/dev/null
for k in k1 k4 k5; do expect present "$cache/$k/.complete"; done
for k in k2 k3; do expect absent "$cache/$k"; done
expect absent "$cache/half-built"
expect absent "$cache/.build-k6.abc"
expect absent "$cache/sources/.download.xyz"
# Sources: the pins' (the epoch is not in a source folder's name) and the kept keys'.
for s in zlib_1.2.13-1 new_2.0-1 old_1.0-k1 old_1.0-k4 old_1.0-k5; do
  expect present "$cache/sources/$s"
done
for s in gone_0.1-1 old_1.0-k2 old_1.0-k3; do expect absent "$cache/sources/$s"; done
expect present "$cache/.lock"

# KEEP 0: only the key in use and the pins' sources.
make_cache "$cache"
bash "$prune" "$cache" k5 "$scratch/versions.txt" 0 2>/dev/null
expect present "$cache/k5/.complete"
for k in k1 k2 k3 k4; do expect absent "$cache/$k"; done
expect present "$cache/sources/old_1.0-k5"
expect absent "$cache/sources/old_1.0-k4"

# While a build holds the lock nothing is touched, and the prune does not wait for it.
make_cache "$cache"
exec 7>"$cache/.lock"
flock 7
timeout 10 bash "$prune" "$cache" k5 "$scratch/versions.txt" 0 ||
  { echo "FAIL: the prune waited for the lock or failed" >&2; failures=$((failures + 1)); }
exec 7>&-
for k in k1 k2 k3 k4 k5; do expect present "$cache/$k/.complete"; done
expect present "$cache/.build-k6.abc"
expect present "$cache/sources/gone_0.1-1"

# No cache yet: nothing to do, no error.
bash "$prune" "$scratch/none" k1 "$scratch/versions.txt" ||
  { echo "FAIL: a missing cache is an error" >&2; failures=$((failures + 1)); }
expect absent "$scratch/none"

[ "$failures" -eq 0 ] && echo "web-libs prune: all cases hold"
exit $((failures > 0))
