#!/usr/bin/env bash
# Sets Kasto up, builds it and runs every test headless. Non-zero exit on any failure.
# Extra arguments go to ctest (e.g. ./test.sh -R frmunzip).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${KASTO_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
rm -f Testing/Temporary/LastTest.log
rc=0
# The tests labelled "gross" (entries and files past 4 GiB: minutes, about 10 GB of disk) run only
# with KASTO_GROSS=1.
gross=(-LE gross)
[ "${KASTO_GROSS:-0}" = 1 ] && gross=()
ctest --output-on-failure --parallel "$(nproc)" "${gross[@]}" "$@" || rc=$?
[ ${#gross[@]} -eq 0 ] || echo "Not run: the tests labelled gross (past 4 GiB); KASTO_GROSS=1 ./test.sh -L gross runs them"

"$here/scripts/uebersprungen.sh" "$build"
exit "$rc"
