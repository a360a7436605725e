#!/usr/bin/env bash
# Starts Kasto on a virtual screen (Xvfb) and writes a PNG of its window, so the program can be
# seen without a desktop.
# Usage: scripts/screenshot.sh [OUT.png] [SECONDS] [--open ARCHIVE | --demo]
#   OUT.png       where the picture goes (default: screenshots/kasto.png)
#   SECONDS       how long to wait for the window (default: 3; not with --open/--demo)
#   --open FILE   open FILE in the main window first, as a user would: click "Öffnen", type the
#                 path into the file dialog, press Enter
#   --demo        the same with a small sample archive made here (the README picture)
# KASTO_SHOT_CMD may name another program to start instead of kasto (it runs with DISPLAY set;
# not with --open/--demo).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=
wait=3
archive=
demo=0
while [ $# -gt 0 ]; do
  case "$1" in
    --open) [ $# -ge 2 ] || { echo "screenshot.sh: --open needs an archive" >&2; exit 2; }
            archive=$(realpath "$2"); shift ;;
    --demo) demo=1 ;;
    -*) echo "screenshot.sh: unbekannte Option $1" >&2; exit 2 ;;
    *) if [ -z "$out" ]; then out=$1; else wait=$1; fi ;;
  esac
  shift
done
out=${out:-$here/screenshots/kasto.png}
"$here/scripts/setup.sh" --screenshot-tools
mkdir -p "$(dirname "$out")"

work=$(mktemp -d)
app= xvfb=
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

if [ "$demo" -eq 1 ]; then
  # A few files of the kinds people pack: text, an empty file, a German name, a folder of pictures.
  mkdir -p "$work/demo/Bilder"
  seq 1 20000 > "$work/demo/liste.txt"
  : > "$work/demo/leer.txt"
  printf 'Viele Grüße!\n' > "$work/demo/Grüße.txt"
  cp "$here"/resources/icons/{oeffnen,unzip,sfx}.svg "$work/demo/Bilder/"
  (cd "$work/demo" && zip -qr "$work/beispiel.zip" liste.txt leer.txt Grüße.txt Bilder)
  archive=$work/beispiel.zip
fi

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 800x500x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_RUNTIME_DIR=$work
chmod 700 "$work"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export QT_QPA_PLATFORM=xcb
if [ -n "$archive" ]; then
  "${KASTO_BUILD_DIR:-$here/build}/src/app/kasto" &
else
  ${KASTO_SHOT_CMD:-"${KASTO_BUILD_DIR:-$here/build}/src/app/kasto"} &
fi
app=$!

if [ -n "$archive" ]; then
  # There is no window manager: focus goes where xdotool puts it.
  win=$(timeout 30 xdotool search --sync --onlyvisible --name '^KASTO') ||
    { echo "screenshot.sh: the main window did not appear within 30 s" >&2; exit 1; }
  sleep 1
  # "Öffnen" is the second button of the toolbar (72 pixels apart, 57 high, under the menu bar).
  xdotool mousemove --window "$win" 107 50 click 1
  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name 'ZIP-Archiv öffnen') ||
    { echo "screenshot.sh: no file dialog after clicking \"Öffnen\" (has the button moved?)" >&2; exit 1; }
  sleep 0.5
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 10 "$archive"
  xdotool key Return
  # Listed: the title turns into "ARCHIVE -> N Dateie(n)".
  for _ in $(seq 300); do
    title=$(xdotool getwindowname "$win")
    case "$title" in *" -> "*) break ;; esac
    sleep 0.1
  done
  case "$title" in
    *" -> "*) ;;
    *) echo "screenshot.sh: $archive was not listed (window title: $title)" >&2; exit 1 ;;
  esac
  # Off the button: the pointer over the list takes its highlight away.
  xdotool mousemove --window "$win" 400 250
  sleep 1
else
  sleep "$wait"
  # The newest top-level window of the program; the whole screen when none is found.
  win=$(xwininfo -root -children 2>/dev/null | awk '/"(KASTO|Kasto|Archiv|frm|Split|SFX)/ {id=$1} END {print id}')
fi
import -window "${win:-root}" "$out"
echo "$out"
