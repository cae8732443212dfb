#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, installs the PDF printer for this user and starts Orvelle.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${ORVELLE_BUILD_DIR:-build}
"$BUILD_DIR/bin/kestrane-printer" install
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bin/orvelle" "$@"
fi
exec "$BUILD_DIR/bin/orvelle" "$@"
