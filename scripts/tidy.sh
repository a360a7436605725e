#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of src/, two at a time per core,
# using the build's compile_commands.json. Prints each finding once (a header's findings come
# from every file that includes it) and exits 1 on any finding.
# Usage: scripts/tidy.sh [FILE…]   (default: every file of src/ in the compile database)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KASTO_BUILD_DIR:-$here/build}
# Installs clang-tidy if needed and builds: the sources include moc output that only the build makes.
"$here/scripts/setup.sh" --tidy-tools
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)

# The database lists what Linux builds. src/stub/plattform_win.cpp is compiled by mingw only and
# is not in it; every such file is named below as not checked.
mapfile -t known < <(sed -n 's/^  "file": "\(.*\)",\?$/\1/p' "$build/compile_commands.json" | sort -u)
if [ $# -gt 0 ]; then
  files=(); for f in "$@"; do files+=("$(realpath "$f")"); done
else
  files=()
  for f in "${known[@]}"; do
    case "$f" in "$here"/src/*) files+=("$f") ;; esac
  done
  mapfile -t all < <(find "$here/src" -name '*.cpp' | sort)
  for f in "${all[@]}"; do
    printf '%s\n' "${known[@]}" | grep -qxF "$f" || echo "tidy: not checked (not in the Linux compile database): ${f#"$here"/}"
  done
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$SECONDS
i=0
for f in "${files[@]}"; do printf '%s\0%s\0' "$f" "$out/$((i++)).log"; done |
  xargs -0 -n 2 -P "$(nproc)" sh -c '"$0" -p "$1" --quiet "$2" >"$3" 2>&1 || touch "$3.failed"' "$tidy" "$build"

# One block per finding: its "file:line:col: warning: … [check]" line with the notes and code after it.
findings=$(cat "$out"/*.log | awk '
  /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / {
    if ($0 in seen) cur = ""; else { seen[$0] = 1; order[++n] = $0; cur = $0 }
    next
  }
  /^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$/ { cur = ""; next }
  cur != "" { body[cur] = body[cur] "\n" $0 }
  END {
    for (i = 1; i <= n; i++) {
      # The complexity check explains every step; the first lines show where to look.
      m = split(substr(body[order[i]], 2), lines, "\n")
      print order[i]
      for (j = 1; j <= m && j <= 9; j++) print lines[j]
      if (m > 9) print "  (" m - 9 " more lines of notes)"
      print ""
    }
  }')
count=0
if [ -n "$findings" ]; then
  printf '%s\n' "$findings" | sed "s|$here/||g"
  echo "tidy: findings (file:line check):"
  printf '%s\n' "$findings" | sed -n "s|^$here/\([^ :]*:[0-9]*\):[0-9]*: [a-z]*: .*\[\([^]]*\)\]$|  \1 \2|p" |
    sort -t: -k1,1 -k2,2n -u
  count=$(printf '%s\n' "$findings" | grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ')
fi
# clang-tidy failing without a finding (no compile command, a crash) fails too.
failed=$(find "$out" -name '*.failed' | wc -l)
if [ "$count" -eq 0 ] && [ "$failed" -gt 0 ]; then
  for f in "$out"/*.failed; do cat "${f%.failed}"; done
fi
echo "tidy: ${#files[@]} files in $(( SECONDS - start )) s, $count findings"
[ "$count" -eq 0 ] && [ "$failed" -eq 0 ]
