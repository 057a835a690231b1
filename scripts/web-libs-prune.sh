#!/usr/bin/env bash
# Keeps the browser libraries' cache (scripts/web-libs.sh) from growing without end: each change
# of the build files or of emscripten makes a new key of about 21 MB, and each change of a pinned
# version a new source tree of up to 100 MB. Keeps the key in use and the KEEP most recently
# used others (a second worktree on another branch may still use one), and the sources that a
# kept key or the PINS file (web/libs/versions.txt) names; drops the rest, and what a killed
# build left behind. Runs only while it holds the cache's lock, so no build reads what it removes.
#   scripts/web-libs-prune.sh CACHE CURRENT_KEY PINS [KEEP]   (KEEP defaults to 2)
set -euo pipefail

cache=$1
current=$2
pins_file=$3
keep=${4:-2}
log() { echo "web-libs: $*" >&2; }

[ -d "$cache" ] || exit 0
exec 8>"$cache/.lock"
# A build holds the lock for minutes: the next run prunes instead of waiting for it.
flock -n 8 || exit 0

no_epoch() { echo "${1#*:}"; }

# Keys, most recently used first (web-libs.sh touches a key's .complete on every use).
mapfile -t keys < <(cd "$cache" && ls -1dt -- */.complete 2>/dev/null | sed 's|/\.complete$||')
kept=("$current")
dropped=()
for k in "${keys[@]}"; do
  [ "$k" = "$current" ] && continue
  if [ $((${#kept[@]} - 1)) -lt "$keep" ]; then
    kept+=("$k")
  else
    dropped+=("$k")
  fi
done
for k in "${dropped[@]}"; do rm -rf -- "${cache:?}/$k"; done

# A key without .complete is a build that did not finish (the build renames its folder into
# place only when it is done), and .build-* and .download.* are a killed run's scratch.
for d in "$cache"/*/ "$cache"/.build-* "$cache"/sources/.download.*; do
  [ -e "$d" ] || continue
  name=$(basename "$d")
  [ "$name" = sources ] && continue
  [ -f "$d/.complete" ] && continue
  rm -rf -- "$d"
  dropped+=("$name")
done

# The sources the current pins and the kept keys name ("package version" lines).
pins=("$pins_file")
for k in "${kept[@]}"; do pins+=("$cache/$k/versions.txt"); done
declare -A wanted=()
while read -r package version _; do
  case $package in '' | '#'*) continue ;; esac
  wanted["${package}_$(no_epoch "$version")"]=1
done < <(cat "${pins[@]}" 2>/dev/null || true)
for d in "$cache"/sources/*/; do
  [ -d "$d" ] || continue
  name=$(basename "$d")
  [ -n "${wanted[$name]:-}" ] && continue
  rm -rf -- "$d"
  dropped+=("sources/$name")
done

[ ${#dropped[@]} -eq 0 ] || log "pruned the cache: ${dropped[*]}"
