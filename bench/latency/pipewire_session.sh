#!/usr/bin/env bash
# Runs a command inside a PipeWire session of its own: a private runtime folder and D-Bus
# session bus, pipewire, wireplumber and pipewire-pulse, and two null sinks, "bench-program"
# (the default, where the program's sound goes) and "bench-floor". A sink that drives the graph
# plays what it is given a cycle later than one that follows, so neither does: both follow a
# third null sink, "bench-clock", that drives them (one node group). The command runs under
# pw-jack, so its JACK clients are PipeWire clients. Everything started here ends with it.
#
#   pipewire_session.sh COMMAND [ARGS...]
set -euo pipefail
if [ -z "${DRUMKIT_PW_INSIDE:-}" ]; then
  for tool in pipewire wireplumber pipewire-pulse pw-cli pw-jack pw-metadata dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "pipewire_session: $tool is missing" >&2; exit 1; }
  done
  runtime=$(mktemp -d /tmp/drumkit-pipewire-XXXXXX)
  chmod 700 "$runtime"
  status=0
  DRUMKIT_PW_INSIDE=$runtime dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$runtime"
  exit "$status"
fi

export XDG_RUNTIME_DIR=$DRUMKIT_PW_INSIDE
unset DRUMKIT_PW_INSIDE
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
if [ ! -S "$XDG_RUNTIME_DIR/pipewire-0" ]; then
  echo "pipewire_session: pipewire did not start:" >&2
  cat "$XDG_RUNTIME_DIR/pipewire.log" >&2
  exit 1
fi
wireplumber >"$XDG_RUNTIME_DIR/wireplumber.log" 2>&1 &
pids+=($!)
pipewire-pulse >"$XDG_RUNTIME_DIR/pipewire-pulse.log" 2>&1 &
pids+=($!)
for sink in "bench-program 2000 1" "bench-floor 100 1" "bench-clock 0 30000"; do
  read -r name priority driver <<<"$sink"
  pw-cli create-node adapter "{ factory.name=support.null-audio-sink node.name=$name
    media.class=Audio/Sink object.linger=true audio.position=[FL FR]
    priority.session=$priority priority.driver=$driver node.group=drumkit-bench }" >/dev/null
done
# The sinks' ports, the pulse socket and the session manager's default sink, once they are
# there: a stream that connects before wireplumber has settled may stay unlinked.
settled=
for _ in $(seq 200); do
  if pw-jack jack_lsp 2>/dev/null | grep -q '^bench-floor:monitor_FR$' &&
    [ -S "$XDG_RUNTIME_DIR/pulse/native" ] &&
    pw-metadata 0 default.audio.sink 2>/dev/null | grep -q '"bench-program"'; then
    settled=1
    break
  fi
  sleep 0.05
done
[ -n "$settled" ] || echo "pipewire_session: the session had not settled after 10 s" >&2
pw-jack "$@"
