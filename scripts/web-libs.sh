#!/usr/bin/env bash
# Builds every library of the browser build from Debian's source packages, once, into a cache
# keyed by their versions, emscripten's version and the build files' hash (their notes aside),
# and prints the prefix (include/, lib/, lib/pkgconfig/) as its last line of output:
#   PKG_CONFIG_LIBDIR=$(scripts/web-libs.sh)/lib/pkgconfig
# The same machine reuses the cache; another machine, or a change of versions, compiler or
# build files, builds it again. The versions are in web/libs/versions.txt, the build in
# web/libs/CMakeLists.txt. A new build runs web/libs/check/libs_check.cpp under node before the
# cache is kept.
#
#   scripts/web-libs.sh [--check] [--jobs N]
#     --check    also run the libraries' check when the cache is already built
#     --jobs N   parallel compiles (default: the number of cores, at most 8)
# DRUMKIT_WEB_LIBS_CACHE moves the cache (default ${XDG_CACHE_HOME:-$HOME/.cache}/drumkit/web-libs).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
libs=$root/web/libs
cache=${DRUMKIT_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/drumkit/web-libs}
check_fonts=(/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
check_modules=(sdl2 SDL2_image libpng16 libjpeg zlib freetype2 harfbuzz fribidi expat soxr sndfile
  fmt fast_float nlohmann_json pugixml)

always_check=0
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
while [ $# -gt 0 ]; do
  case $1 in
    --check) always_check=1 ;;
    --jobs) jobs=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "web-libs: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

log() { echo "web-libs: $*" >&2; }
since() { echo "$(($(date +%s) - started)) s"; }
fail() { log "$*"; exit 1; }
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
apt_lock=(-o "DPkg::Lock::Timeout=${DRUMKIT_DPKG_LOCK_TIMEOUT:-600}")

bash "$root/scripts/install-web-deps.sh"
# Debian's emscripten needs node to find its modules (acorn) in Debian's folder.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

# --- The cache key -----------------------------------------------------------------------------
packages=()
versions=()
while read -r package version _; do
  case $package in '' | '#'*) continue ;; esac
  packages+=("$package")
  versions+=("$version")
done <"$libs/versions.txt"

# sed reads to the end: head would close the pipe early and, under pipefail, fail the script
# when emcc is still writing.
compiler=$(emcc --version | sed -n 1p)
emscripten_version=$(grep -o '[0-9]\+\.[0-9]\+\.[0-9]\+' <<<"$compiler" | head -1)
build_hash=$(
  cd "$root"
  {
    echo "$compiler"
    clang-14 --version 2>/dev/null | sed -n 1p || true
    { find web/libs -type f ! -name "*.md"; echo scripts/web-libs.sh; } | LC_ALL=C sort | xargs sha256sum
  } | sha256sum | cut -c1-16
)
key=emscripten-$emscripten_version-$build_hash
prefix=$cache/$key

run_check() {
  log "checking the libraries under node"
  node --no-experimental-fetch "$1/check/libs_check.js" "${check_fonts[@]}" >&2 ||
    fail "the libraries' check failed (prefix $1)"
}

# Old keys and sources go (scripts/web-libs-prune.sh); .complete's time is when a key was last
# used.
if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.complete"
  [ "$always_check" -eq 1 ] && run_check "$prefix"
  bash "$root/scripts/web-libs-prune.sh" "$cache" "$key" "$libs/versions.txt"
  echo "$prefix"
  exit 0
fi

# --- A cold build: one at a time per cache ------------------------------------------------------
mkdir -p "$cache/sources"
exec 9>"$cache/.lock"
if ! flock -n 9; then
  log "waiting for another build of the libraries"
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
started=$(date +%s)
log "building the libraries into $prefix ($jobs jobs)"

# --- Sources: Debian's source packages, kept by version in $cache/sources -----------------------
# A package's version without its epoch; its upstream version without the Debian revision.
no_epoch() { echo "${1#*:}"; }
upstream() { local v; v=$(no_epoch "$1"); echo "${v%-*}"; }
source_dir() { echo "$cache/sources/${1}_$(no_epoch "$2")"; }

missing=()
for i in "${!packages[@]}"; do
  [ -d "$(source_dir "${packages[$i]}" "${versions[$i]}")" ] || missing+=("$i")
done

ensure_source_lists() {
  local list=/etc/apt/sources.list.d/drumkit-web-src.sources
  local machine=/etc/apt/sources.list.d/debian.sources
  local need_update=0
  if [ ! -f "$list" ]; then
    [ -f "$machine" ] || fail "no $machine to take the archive and suites from"
    log "adding $list (the source packages of the archive in $machine)"
    sed 's/^Types:.*/Types: deb-src/' "$machine" | "${sudo_cmd[@]}" tee "$list" >/dev/null
    need_update=1
  fi
  local names=() available
  for i in "${missing[@]}"; do names+=("${packages[$i]}"); done
  available=$(apt-cache showsrc --only-source "${names[@]}" 2>/dev/null |
    awk '/^Package:/ { p = $2 } /^Version:/ { print p " " $2 }')
  for i in "${missing[@]}"; do
    grep -qxF "${packages[$i]} ${versions[$i]}" <<<"$available" || need_update=1
  done
  if [ "$need_update" -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get "${apt_lock[@]}" update -q >&2
  fi
}

# dpkg-source unpacks a package and applies Debian's patches. This archive lacks a few files its
# .dsc lists (mpg123's upstream signature, fast-float's Debian tarball); then the tarballs that
# are there are unpacked by hand and Debian's patch series, if present, applied in order.
unpack_by_hand() {
  local download=$1 package=$2 version=$3 target=$4
  local base=${package}_$(upstream "$version")
  local orig
  orig=$(ls "$download/$base".orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1) ||
    true
  [ -n "$orig" ] || return 1
  mkdir -p "$target"
  tar -xf "$orig" -C "$target" --strip-components=1
  local debian
  debian=$(ls "$download/${package}_$(no_epoch "$version")".debian.tar.* 2>/dev/null | head -1) || true
  if [ -z "$debian" ]; then
    log "$package $version: the archive has no Debian tarball; built from the upstream tarball"
    return 0
  fi
  tar -xf "$debian" -C "$target"
  local series=$target/debian/patches/series patch level
  [ -f "$series" ] || return 0
  while read -r patch level; do
    case $patch in '' | '#'*) continue ;; esac
    patch -d "$target" -s -N "${level:--p1}" <"$target/debian/patches/$patch" || return 1
  done <"$series"
}

fetch_sources() {
  [ ${#missing[@]} -eq 0 ] && return 0
  ensure_source_lists
  local download
  download=$(mktemp -d "$cache/sources/.download.XXXXXX")
  local specs=()
  for i in "${missing[@]}"; do specs+=("${packages[$i]}=${versions[$i]}"); done
  log "downloading ${#specs[@]} source packages"
  # Exits non-zero when a listed file is missing from the archive: unpacking checks each one.
  (cd "$download" && apt-get source -q --download-only "${specs[@]}" >"$download/apt.log" 2>&1) || true
  local pids=()
  for i in "${missing[@]}"; do
    (
      package=${packages[$i]}
      version=${versions[$i]}
      target=$(source_dir "$package" "$version")
      rm -rf "$target.tmp"
      dsc=$download/${package}_$(no_epoch "$version").dsc
      if ! { [ -f "$dsc" ] && dpkg-source -q --no-check --no-copy -x "$dsc" "$target.tmp" >/dev/null 2>&1; }; then
        rm -rf "$target.tmp"
        unpack_by_hand "$download" "$package" "$version" "$target.tmp" ||
          { log "cannot get the sources of $package $version:"; tail -5 "$download/apt.log" >&2; exit 1; }
      fi
      mv "$target.tmp" "$target"
    ) &
    pids+=($!)
  done
  local failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  rm -rf "$download"
  [ "$failed" -eq 0 ] || fail "fetching the sources failed"
}
fetch_sources
log "sources ready after $(since)"

# --- Build, install, check, keep -----------------------------------------------------------------
work=$(mktemp -d "$cache/.build-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/sources"
for i in "${!packages[@]}"; do
  ln -s "$(source_dir "${packages[$i]}" "${versions[$i]}")" "$work/sources/${packages[$i]}"
done

build_log=$work/build.log
if ! emcmake cmake -G Ninja -S "$libs" -B "$work/build" -DWEB_LIBS_SOURCES="$work/sources" \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" >"$build_log" 2>&1 ||
  ! cmake --build "$work/build" -j "$jobs" >>"$build_log" 2>&1 ||
  ! cmake --install "$work/build" >>"$build_log" 2>&1; then
  grep -B2 -A12 -m3 'FAILED\|Error' "$build_log" >&2 || tail -30 "$build_log" >&2
  fail "building the libraries failed"
fi

log "compiled after $(since); linking the libraries' check"
mkdir "$work/prefix/check"
# shellcheck disable=SC2046 # pkg-config's output is a list of flags
em++ -std=c++20 -O1 -pthread -fexceptions "$libs/check/libs_check.cpp" \
  $(PKG_CONFIG_LIBDIR="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs "${check_modules[@]}") \
  -sNODERAWFS -sEXIT_RUNTIME -sINITIAL_MEMORY=64MB -sPTHREAD_POOL_SIZE=1 -o "$work/prefix/check/libs_check.js" ||
  fail "linking the libraries' check failed"
# SDL's browser audio needs these helpers, kept only by the link flag sdl2.pc carries.
for helper in autoResumeAudioContext dynCall; do
  grep -q "function $helper(" "$work/prefix/check/libs_check.js" ||
    fail "the link left out $helper, which SDL's browser audio calls"
done
run_check "$work/prefix"

for i in "${!packages[@]}"; do echo "${packages[$i]} ${versions[$i]}"; done >"$work/prefix/versions.txt"
echo "$compiler" >>"$work/prefix/versions.txt"
rm -rf "$prefix"
mv "$work/prefix" "$prefix"
touch "$prefix/.complete"
log "built and checked in $(since)"
rm -rf "$work"
exec 9>&-
bash "$root/scripts/web-libs-prune.sh" "$cache" "$key" "$libs/versions.txt"
echo "$prefix"
