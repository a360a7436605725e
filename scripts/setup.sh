#!/usr/bin/env bash
# Installs what Kasto needs on Debian 12 (only what is missing), then configures and builds.
# Idempotent and quiet when everything is there.
# Usage: scripts/setup.sh [--no-build] [--screenshot-tools] [--tidy-tools] [--fuzz-tools] [--bench-tools]
#                        [--windows-tools]
# Environment: KASTO_BUILD_DIR  the build folder (default: build/)
#              KASTO_WERROR     ON: warnings are errors (default OFF)
#              KASTO_SANITIZE   sanitizers, e.g. address,undefined (default none)
# A KASTO_WERROR or KASTO_SANITIZE that differs from the build folder's configures it again;
# unset, they keep what the build folder has.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KASTO_BUILD_DIR:-$here/build}
me=$(id -un)
# How a user runs a command as root here.
as_root() { if command -v sudo >/dev/null; then echo "sudo $*"; else echo "su -c '$*'"; fi; }

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-translations-l10n librsvg2-bin libzip-dev zlib1g-dev nettle-dev
          libdeflate-dev libisal-dev liblzma-dev libzstd-dev
          g++-mingw-w64-x86-64 libz-mingw-w64-dev
          zip unzip 7zip xz-utils zstd
          wine64)
do_build=1
for arg in "$@"; do
  case "$arg" in
    --no-build) do_build=0 ;;
    --screenshot-tools) packages+=(xvfb x11-utils xdotool imagemagick fonts-dejavu-core) ;;
    --tidy-tools) packages+=(clang-tidy) ;;
    # The Windows build (scripts/windows.sh): source packages, the installer, the exe's icon, and
    # a virtual screen for the smoke test under wine.
    --windows-tools) packages+=(dpkg-dev nsis icoutils fonts-wine xvfb x11-utils xdotool imagemagick) ;;
    # The peers and tools bench/ compares with and measures by.
    --bench-tools) packages+=(hyperfine libarchive-tools time) ;;
    # Clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer for readable stacks.
    --fuzz-tools) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
    *) echo "setup.sh: unbekannte Option $arg" >&2; exit 2 ;;
  esac
done

# A build folder that another user (typically root) filled cannot be updated; the build would
# fail later with many unrelated-looking permission errors, so say it first.
if [ "$do_build" -eq 1 ] && [ "$(id -u)" -ne 0 ]; then
  if [ -e "$build" ]; then
    foreign=$(find "$build" ! -user "$(id -u)" -print -quit 2>/dev/null || true)
  else
    parent=$(dirname "$build")
    while [ ! -e "$parent" ]; do parent=$(dirname "$parent"); done
    [ -w "$parent" ] && foreign= || foreign=$parent
  fi
  if [ -n "$foreign" ]; then
    owner=$(stat -c %U "$foreign")
    echo "setup: $build belongs to $owner (built there as $owner, e.g. by a ./test.sh as $owner), so $me cannot" \
         "update it. Fix: $(as_root rm -rf "$build") (or build elsewhere: KASTO_BUILD_DIR=\$HOME/kasto-build ./test.sh)" >&2
    exit 1
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  by_hand=$(as_root apt-get install --no-install-recommends "${missing[@]}")
  # sudo only where it can work: without a terminal it cannot ask for a password.
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
    sudo=(sudo)
  else
    echo "setup: Debian packages missing (${missing[*]}); installing them needs root. Run: $by_hand" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  # apt's own chatter (debconf notes) only when it fails.
  if ! log=$("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq 2>&1) ||
     ! log=$("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
               apt-get install -y -qq --no-install-recommends "${missing[@]}" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "setup: could not install ${missing[*]}. Run: $by_hand" >&2
    exit 1
  fi
fi

[ "$do_build" -eq 1 ] || exit 0

cache=$build/CMakeCache.txt
fresh=0
[ -f "$cache" ] || fresh=1
# Unset variables keep what the build folder was configured with (a fresh one: OFF, none).
cached() { [ "$fresh" -eq 1 ] || sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
case "${KASTO_WERROR-$(cached KASTO_WERROR)}" in
  1|[Oo][Nn]|[Yy][Ee][Ss]|[Tt][Rr][Uu][Ee]) werror=ON ;;
  0|[Oo][Ff][Ff]|[Nn][Oo]|[Ff][Aa][Ll][Ss][Ee]|'') werror=OFF ;;
  *) echo "setup: KASTO_WERROR=$KASTO_WERROR: expected ON or OFF" >&2; exit 2 ;;
esac
sanitize=${KASTO_SANITIZE-$(cached KASTO_SANITIZE)}
if [ "$fresh" -eq 1 ] ||
   [ "$(sed -n 's/^KASTO_WERROR:BOOL=//p' "$cache")" != "$werror" ] ||
   [ "$(sed -n 's/^KASTO_SANITIZE:STRING=//p' "$cache")" != "$sanitize" ]; then
  echo "setup: configuring $build (KASTO_WERROR=$werror, KASTO_SANITIZE=${sanitize:-none})"
  if ! log=$(cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                   -DKASTO_WERROR="$werror" -DKASTO_SANITIZE="$sanitize" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "setup: configuring failed" >&2
    exit 1
  fi
fi

# Runs the build. Ninja's status lines become one line per part of the tree (and a live counter
# on a terminal); everything else (warnings, errors) goes to $build/setup.log. Silent when
# nothing is to do.
build_once() {
  local start=$SECONDS tty=0 rc awk=(awk)
  [ -t 1 ] && tty=1
  # mawk (Debian's awk) reads a pipe in blocks unless told to read line by line.
  if awk -W version 2>&1 | grep -q mawk; then awk=(awk -W interactive); fi
  : > "$build/setup.log"
  set +e
  cmake --build "$build" --parallel "$(nproc)" 2>&1 | "${awk[@]}" -v build="$build" -v fresh="$fresh" \
      -v logfile="$build/setup.log" -v tty="$tty" '
    function part(d,   t) {
      if (d ~ /^Windows-Stub/) return "the self-extractor stubs"
      if (match(d, /for target [^ ]+/)) t = substr(d, RSTART + 11, RLENGTH - 11)
      else if (match(d, / (src|tests|bench|resources)\/[^ ]*/)) t = substr(d, RSTART + 1, RLENGTH - 1)
      else return ""
      if (t ~ /^src\/stub|^kasto-sfx/) return "the self-extractor stubs"
      if (t ~ /^src\/core|^kasto_core/) return "kasto_core (files and archives)"
      if (t ~ /^src\/gui|^resources|^kasto_widgets/) return "kasto_widgets (windows)"
      if (t ~ /^src\/app|^kasto(-cli)?$/) return "kasto and kasto-cli"
      if (t ~ /^tests|tst_|testsupport/) return "the tests"
      if (t ~ /^bench/) return "the benchmarks"
      return ""
    }
    /^\[[0-9]+\/[0-9]+\] / {
      # Not steps of the build: ninja starts over with the real count after them.
      if ($0 ~ /Re-checking globbed directories|Re-running CMake/) next
      split(substr($1, 2), n, "/")
      d = $0; sub(/^\[[^]]*\] /, "", d)
      if (!started) {
        started = 1
        printf "setup: building Kasto in %s (%d steps%s)\n", build, n[2],
               fresh ? "; the first build takes several minutes" : ""
      }
      p = part(d)
      if (p != "" && !(p in seen)) {
        seen[p] = 1
        if (tty) printf "\r\033[K"
        printf ("setup: [%" length(n[2]) "d/%d] %s\n"), n[1], n[2], p
      }
      if (tty) printf "\r\033[K[%d/%d] %.70s", n[1], n[2], d
      fflush()
      next
    }
    $0 == "ninja: no work to do." { next }
    { print > logfile }
    END {
      if (tty && started) printf "\r\033[K"
      exit started ? 0 : 3
    }'
  rc=("${PIPESTATUS[@]}")
  set -e
  [ "${rc[0]}" -eq 0 ] || return "${rc[0]}"
  [ "${rc[1]}" -eq 3 ] || echo "setup: built in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
}

mkdir -p "$build"
if ! build_once; then
  # CMake 3.25 with Ninja may miss headers that gained Q_OBJECT after the last moc run (for
  # instance after a merge); one more pass with the moc steps marked stale mends that.
  find "$build" -path '*_autogen/timestamp' -delete
  if ! build_once; then
    cat "$build/setup.log" >&2
    echo "setup: build failed (log: $build/setup.log)" >&2
    exit 1
  fi
fi
# Warnings would otherwise hide in the log.
if grep -q 'warning:' "$build/setup.log"; then
  cat "$build/setup.log" >&2
fi
