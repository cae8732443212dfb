#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Orvelle needs to build, run and test.
# Installs only what is missing; needs root (or sudo) when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git clang-format clang-tidy python3
  # reading the parts of a ZIP package that say what it holds
  zlib1g-dev
  # UI toolkit
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-x11-0
  # spreadsheet engine and its SDK
  libreoffice-calc libreoffice-dev
  # pinned fonts: page counts depend on them
  fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea fonts-droid-fallback
  # tests: GoogleTest, PDF read-back, an X server for the engine's window, extended attributes
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils xvfb xauth xdotool attr
  # the Debian package: the icon's renderer, dependency lookup, and the checks of what it installs
  librsvg2-bin dpkg-dev desktop-file-utils appstream lintian file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
