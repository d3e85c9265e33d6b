#!/usr/bin/env bash
# Configures and builds into build/ (or $KORVAN_BUILD_DIR): the targets given
# as arguments, or everything. A build with nothing to do prints nothing; a
# build that has work prints ninja's progress, and every error and warning.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
(($#)) && targets=(--target "$@")
# Ninja checks the globbed source folders and reports "no work to do" at
# every run: those two lines are left out, whatever progress form a user's
# NINJA_STATUS puts before the first; everything else passes, and the
# build's exit status is the script's (pipefail).
cmake --build "$build" -j"$(nproc)" "${targets[@]}" |
  sed -u -e '/Re-checking globbed directories\.\.\.$/d' -e '/^ninja: no work to do\.$/d'
