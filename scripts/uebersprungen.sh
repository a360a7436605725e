#!/usr/bin/env bash
# Names every skipped check of the last CTest run in BUILD_FOLDER with its reason; CTest's summary
# counts a skipped check as passed. Qt Test writes them as "SKIP   : tst_x::fn(row) reason".
log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
skipped=$(sed -n 's/^SKIP   : //p' "$log" |
          awk '{ i = index($0, ") "); printf "%s%s (%s)", (NR > 1 ? "; " : ""), substr($0, 1, i), substr($0, i + 2) }')
[ -z "$skipped" ] || echo "Skipped (shown as Passed above): $skipped"
