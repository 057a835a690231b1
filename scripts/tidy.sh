#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) on the C++ files changed since the commit in scripts/tidy-base,
# uncommitted changes included: scripts/tidy.sh [BUILD_DIR] (default build, which must have been
# configured: it holds the compile commands). DRUMKIT_TIDY_FILES="a.cpp b.h" lints those files
# instead. A changed header is checked where a changed source file includes it, and through the
# source file of its own name. Any finding fails the run.
#
# "Changed" is measured against a recorded commit rather than a branch, so that a fresh clone
# of main (CI) lints the same files as a developer's tree. When that commit is not in the
# history (a shallow clone), the files changed in the last 20 commits of main's first-parent
# line are taken. Move the base forward when the files since it are clean and the list grows.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing: configure $build first" >&2
  exit 2
fi

if [ -n "${DRUMKIT_TIDY_FILES:-}" ]; then
  read -r -a changed <<< "$DRUMKIT_TIDY_FILES"
else
  base=$(tr -d '[:space:]' < scripts/tidy-base)
  if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    base=$(git rev-list --first-parent --max-count=21 HEAD | tail -n 1)
    echo "tidy: the recorded base is not in this history; linting the last 20 commits' files"
  fi
  mapfile -t changed < <({ git diff --name-only --diff-filter=d "$base" --;
                           git ls-files --others --exclude-standard; } | sort -u)
fi

# Sources in the compile commands, and the headers whose findings are reported.
mapfile -t known < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
                     sed "s|^$PWD/||" | sort -u)
sources=()
headers=()
for file in "${changed[@]}"; do
  [ -f "$file" ] || continue
  case "$file" in
    *.cpp) sources+=("$file") ;;
    *.h)
      headers+=("$file")
      sources+=("${file%.h}.cpp") ;;
  esac
done
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u | comm -12 - <(printf '%s\n' "${known[@]}"))
if [ ${#sources[@]} -eq 0 ]; then
  echo "tidy: no changed source file to lint"
  exit 0
fi
filter='^$'
if [ ${#headers[@]} -gt 0 ]; then
  filter="$PWD/($(printf '%s\n' "${headers[@]}" | sed 's/[.]/\\./g' | paste -sd '|'))\$"
fi

echo "tidy: ${#sources[@]} source files, ${#headers[@]} headers"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Each file on its own core; the compiler's own warnings are the build's to report (-w).
if ! printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --header-filter="$filter" \
      --extra-arg=-w > "$log" 2>&1; then
  grep -E "(warning|error):" "$log" | sort -u >&2 || cat "$log" >&2
  echo "tidy: findings above (.clang-tidy lists the checks)" >&2
  exit 1
fi
echo "tidy: clean"
