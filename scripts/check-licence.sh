#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source file (C++, CMake, shell and Python) says its licence in an SPDX line
# among its first three lines: Orvelle is free software under the GNU GPL, version 3 or later.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r -d '' file; do
  if ! head -n 3 "$file" | grep -q "SPDX-License-Identifier: GPL-3.0-or-later"; then
    echo "check-licence: no SPDX line in $file" >&2
    missing=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.py' '*.sh' '*.cmake' '*CMakeLists.txt' '.ci/run')
exit "$missing"
