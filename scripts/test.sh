#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/check-includes.py
scripts/check-licence.sh
scripts/build.sh
# The static checks that find real faults (use after move, leaks, dangling handles).
scripts/check-tidy.sh
BUILD_DIR=${ORVELLE_BUILD_DIR:-build}
# The engine's own window (cell-block picking) needs an X server; everything else runs on
# Qt's offscreen platform.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 "$@"
# What the Debian package installs, unpacked and run from a scratch root.
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/check-package.sh
# The unit and window tests again, under the address and undefined-behaviour sanitizers.
scripts/test-sanitizers.sh
