#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the program need.
# Safe to run again: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev libgl-dev
  libsqlite3-dev libsodium-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-wqy-zenhei fontconfig poppler-utils
  qt6-translations-l10n
  libxlsxwriter-dev libminizip-dev libfreexl-dev libshp-dev mdbtools-dev pxlib-dev python3-xlwt
  libgcab-dev
  locales tzdata
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
