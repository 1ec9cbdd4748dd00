#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing Orvanite need.
# Only packages that are missing are installed; apt-get runs through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config file help2man
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libzip-dev libpugixml-dev libhunspell-dev hunspell-en-us hunspell-en-gb hunspell-en-au hunspell-en-ca
  hunspell-fr hunspell-de-de
  libsqlite3-dev
  xvfb xauth x11-utils openbox qt6-gtk-platformtheme fonts-liberation
  libreoffice-writer-nogui python3-uno
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
