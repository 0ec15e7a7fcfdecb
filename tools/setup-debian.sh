#!/usr/bin/env bash
# Installs the Debian packages that ZEPH builds and runs with. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format lld libclang-rt-dev
  qt6-base-dev qt6-image-formats-plugins qt6-svg-dev libwmf-dev libemf2svg-dev libgl-dev libasound2-dev zlib1g-dev libmpg123-dev libgsm1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-noto-color-emoji fonts-urw-base35 festlex-cmu python3 xdg-utils unzip
  xvfb xdotool libx11-dev libxtst-dev unrtf
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
