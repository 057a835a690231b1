#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
# Idempotent: packages already installed are skipped; apt runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libfreetype-dev
  libsndfile1-dev libcairo2-dev libfontconfig-dev zlib1g-dev libpng-dev
  libexpat1-dev libpugixml-dev nlohmann-json3-dev libjpeg62-turbo-dev libvorbis-dev libogg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libasan8 libubsan1 libtsan2
  fonts-liberation2 fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  libharfbuzz-dev libfribidi-dev xvfb xauth xdotool libx11-dev libxtst-dev tesseract-ocr tesseract-ocr-eng
  clang libclang-rt-14-dev
  help2man desktop-file-utils appstream
  librtmidi-dev libjack-jackd2-dev libasound2-dev jackd2 python3-mido
  libsoxr-dev
)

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
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
