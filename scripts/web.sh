#!/usr/bin/env bash
# Builds the kit for the browser and serves it on this machine:
#   scripts/web.sh [--build-only] [--port N]
# Installs what it needs from Debian, builds the libraries for wasm once (scripts/web-libs.sh
# keeps them in a cache keyed by their versions), the native build's resources if they are
# missing, then the program into build-web/ (the page in build-web/www/, the headless script
# mode for node in build-web/drumkit-node.js), and serves the page on 127.0.0.1 with the
# cross-origin isolation headers its threads need (web/serve.py). --build-only stops after the
# build.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift
      ;;
    *) echo "web.sh: unknown option $1 (--build-only, --port N)" >&2; exit 2 ;;
  esac
  shift
done

# The native build's packages (its asset generator makes the pictures and sounds); web-libs.sh
# installs emscripten and what builds the libraries (scripts/install-web-deps.sh).
bash scripts/install-deps.sh
# This machine's node does not look in Debian's module folder, where emscripten's tools are;
# and the node that runs CMake's checks must not be handed the flag node 20 rejects.
export NODE_PATH=/usr/share/nodejs
node_runner="$(command -v node);--no-experimental-fetch"
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

# The pictures, sounds and songs come from the native build's generator (nothing to do when
# they are up to date).
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j"$jobs" --target resources

libs=$(bash scripts/web-libs.sh | tail -n 1)
if [ ! -d "$libs/lib/pkgconfig" ]; then
  echo "web.sh: scripts/web-libs.sh did not give a library prefix (got \"$libs\")" >&2
  exit 1
fi

# CMake keeps what pkg-config found; libraries from another prefix need a fresh configure.
if [ -f build-web/CMakeCache.txt ] &&
  ! grep -qxF "DRUMKIT_WEB_LIBS:PATH=$libs" build-web/CMakeCache.txt; then
  rm -f build-web/CMakeCache.txt
fi
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDRUMKIT_WEB_LIBS="$libs" -DDRUMKIT_PREBUILT_RESOURCES="$PWD/build/resources" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$node_runner" >/dev/null
cmake --build build-web -j"$jobs"

if [ "$serve" -eq 0 ]; then
  echo "web.sh: built build-web/www/index.html"
  exit 0
fi
exec python3 web/serve.py build-web/www --port "$port"
