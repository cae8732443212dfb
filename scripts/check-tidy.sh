#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy over the program's own sources (not the tests or benchmarks) with the checks
# of .clang-tidy, which find real faults: use after move, dangling handles, undefined memory
# operations, endless loops, the static analyser's core and C++ checks. Needs a configured build
# (compile_commands.json) in ./build or $ORVELLE_BUILD_DIR; fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ORVELLE_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
  echo "check-tidy: no $BUILD_DIR/compile_commands.json; run scripts/build.sh first" >&2
  exit 2
fi
# The generated sources (moc) must exist before their includers are analysed.
cmake --build "$BUILD_DIR" --parallel "$(nproc)" >/dev/null
mapfile -t sources < <(git ls-files -- 'app/*.cpp' 'settings/*.cpp' 'filelist/*.cpp' 'export/*.cpp' \
  'common/*.cpp' 'platform/*.cpp' 'printer/*.cpp')
status=0
run-clang-tidy -quiet -p "$BUILD_DIR" -j "$(nproc)" "${sources[@]/#/$PWD/}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' > "$BUILD_DIR/clang-tidy.log" || status=$?
# Only findings in our own files count: the analyser also follows calls into Qt's templates and
# reports there what it cannot see through (QMetaObject::invokeMethod's slot object, owned by
# the queued event, reads as a leak).
if grep -E "^$PWD/[^:]+:[0-9]+:[0-9]+: (warning|error): " "$BUILD_DIR/clang-tidy.log"; then
  echo "check-tidy: findings above (full log: $BUILD_DIR/clang-tidy.log)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -n 30 "$BUILD_DIR/clang-tidy.log" >&2
  exit "$status"
fi
echo "check-tidy: ${#sources[@]} files, no findings"
