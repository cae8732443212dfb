#!/usr/bin/env bash
# Configures and builds Orvelle in ./build (or $ORVELLE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ORVELLE_BUILD_DIR:-build}
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELLE_WERROR=$WERROR
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
