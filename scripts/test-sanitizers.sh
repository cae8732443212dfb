#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the asan preset (AddressSanitizer and UndefinedBehaviorSanitizer) and runs the unit and
# window tests under it; the tests that drive the real engine are left to the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$(nproc)"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset asan --timeout 600
