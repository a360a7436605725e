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
ctest --output-on-failure --parallel "$(nproc)" "$@" || rc=$?

# A skipped check counts as passed in CTest's summary; name each one with its reason.
# Qt Test writes them as "SKIP   : tst_x::fn(row) reason".
if [ -f Testing/Temporary/LastTest.log ]; then
  skipped=$(sed -n 's/^SKIP   : //p' Testing/Temporary/LastTest.log |
            awk '{ i = index($0, ") "); printf "%s%s (%s)", (NR > 1 ? "; " : ""), substr($0, 1, i), substr($0, i + 2) }')
  [ -z "$skipped" ] || echo "Skipped (shown as Passed above): $skipped"
fi
exit "$rc"
