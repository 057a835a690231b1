#!/usr/bin/env bash
# Installs the Debian 12 packages the browser build needs: emscripten and the tools that build
# the libraries from Debian's source packages (scripts/web-libs.sh), chromium for the browser
# tests. Idempotent: apt runs only when something is missing.
set -euo pipefail

packages=(
  emscripten cmake ninja-build pkg-config
  dpkg-dev xz-utils bzip2 patch
  chromium
  fonts-liberation2 fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-web-deps: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_lock=(-o "DPkg::Lock::Timeout=${DRUMKIT_DPKG_LOCK_TIMEOUT:-600}")
"${sudo_cmd[@]}" apt-get "${apt_lock[@]}" update -q >&2
"${sudo_cmd[@]}" apt-get "${apt_lock[@]}" install -y -q --no-install-recommends "${missing[@]}" >&2
