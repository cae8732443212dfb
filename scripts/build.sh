#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds Orvelle with the default preset of CMakePresets.json (warnings are
# errors) in ./build, or in $ORVELLE_BUILD_DIR. Uses ccache when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ORVELLE_BUILD_DIR:-build}
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake --preset default -B "$BUILD_DIR" "${LAUNCHER[@]}"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
