#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures beside its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
for b in build/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  if [ "$(basename "$b")" = bench_press_to_sound ]; then
    # Its own JACK servers and X displays; then the same on a PipeWire session of its own.
    "$b"
    echo "== $b on PipeWire"
    bench/latency/pipewire_session.sh "$b" --modes pipewire,sdl-pipewire,pulse
  elif [ "$(basename "$b")" = bench_midi_to_sound ]; then
    "$b"
  elif [ "$(basename "$b")" = bench_render ] && command -v xvfb-run >/dev/null; then
    # The app's frame in a real window.
    (cd "$(dirname "$b")" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
      "./$(basename "$b")")
  else
    (cd "$(dirname "$b")" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "./$(basename "$b")")
  fi
done
if command -v Xvfb >/dev/null; then
  # The program's CPU while playing and its start-up, each beside the smallest SDL program.
  echo "== bench/render/window_bench.py (playing, startup)"
  python3 bench/render/window_bench.py build --only playing
  python3 bench/render/window_bench.py build --only startup
fi
