#!/usr/bin/env bash
# Sets Kasto up (first time: packages and build) and starts the program. Needs a graphical display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Without a display Qt aborts with a long platform-plugin message; say what to do instead, before
# minutes of building. QT_QPA_PLATFORM names a platform that needs none (offscreen, vnc …).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no graphical display (DISPLAY and WAYLAND_DISPLAY are empty): start it from a desktop session, or on a virtual screen with 'xvfb-run -a ./run.sh' (package xvfb), or take a picture with scripts/screenshot.sh" >&2
  exit 1
fi
"$here/scripts/setup.sh"
exec "${KASTO_BUILD_DIR:-$here/build}/src/app/kasto" "$@"
