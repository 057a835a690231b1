#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
# Idempotent: packages already installed are skipped; apt runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libfreetype-dev
  libsndfile1-dev libcairo2-dev libfontconfig-dev zlib1g-dev libpng-dev
  libexpat1-dev libpugixml-dev nlohmann-json3-dev libjpeg62-turbo-dev libvorbis-dev libogg-dev
  googletest libgtest-dev
  libasan8 libubsan1 libtsan2
  fonts-liberation2 fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  # fontconfig's first fallback for Arabic, Georgian, Armenian and symbols such as the check mark
  # (DejaVu Sans); apt leaves it out when another font satisfies fontconfig's own dependency.
  fonts-dejavu-core
  libharfbuzz-dev libfribidi-dev xvfb xauth xdotool x11-utils libx11-dev libxtst-dev tesseract-ocr tesseract-ocr-eng
  clang clang-tidy libclang-rt-14-dev
  help2man desktop-file-utils appstream
  librtmidi-dev libjack-jackd2-dev libasound2-dev jackd2 python3-mido python3-fonttools
  pipewire pipewire-bin wireplumber pipewire-pulse pipewire-jack dbus-daemon libpipewire-0.3-dev
  libsoxr-dev libfmt-dev libfast-float-dev
  libfluidsynth-dev avldrums.lv2-soundfont
)

# Another package manager at work (an unattended upgrade, a second engineer's install) holds
# dpkg's locks: wait for it, as apt's DPkg::Lock::Timeout does, instead of failing at once.
# While it runs, the package list may show a package half installed, so the check waits too.
lock_timeout=${DRUMKIT_DPKG_LOCK_TIMEOUT:-600}

# The process holding a POSIX lock on FILE (dpkg and apt lock with fcntl), from /proc/locks.
lock_holder() {
  [ -e "$1" ] || return 1
  local dev id
  dev=$(stat -L -c %d "$1")
  id=$(printf '%02x:%02x:%d' $(((dev >> 8) & 0xfff | (dev >> 32) & ~0xfff)) \
    $((dev & 0xff | (dev >> 12) & ~0xff)) "$(stat -L -c %i "$1")")
  awk -v id="$id" '$2 == "POSIX" && $6 == id { print $5; found = 1; exit } END { exit !found }' \
    /proc/locks
}

wait_for_locks() {
  local waited=0 holder
  for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock; do
    while holder=$(lock_holder "$file"); do
      if [ "$waited" -eq 0 ]; then
        echo "install-deps: waiting for another package manager (pid $holder, $file)" >&2
      fi
      if [ "$waited" -ge "$lock_timeout" ]; then
        echo "install-deps: $file is still held by pid $holder after ${lock_timeout} s" >&2
        exit 1
      fi
      sleep 1
      waited=$((waited + 1))
    done
  done
}

wait_for_locks
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_lock=(-o "DPkg::Lock::Timeout=$lock_timeout")
wait_for_locks
"${sudo_cmd[@]}" apt-get "${apt_lock[@]}" update -q
"${sudo_cmd[@]}" apt-get "${apt_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
