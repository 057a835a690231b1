#!/usr/bin/env bash
# Sets up, builds and runs the app; arguments go to drumkit (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec ./build/drumkit "$@"
