#!/usr/bin/env bash
# Kasto for Windows, cross-built on Debian 12 with mingw-w64: the libraries from Debian's own source
# packages, built once into a cache that later runs reuse, then kasto.exe, kasto-cli.exe and the
# stubs, laid out with every DLL and plugin in dist/windows/Kasto/.
#
#   scripts/windows.sh            the libraries (first run only), then Kasto and dist/windows/
#   scripts/windows.sh --deps     only the libraries
#   scripts/windows.sh --test     as without options, then the test programs under wine
#
# KASTO_WINCACHE (default ~/.cache/kasto-windows) holds the source packages, the library builds and
# their install folder, named after the Qt and libzip versions; each further library leaves a stamp
# with its version there, so a new Debian version of one library rebuilds only that one. The
# machine's apt sources are never touched: the source packages come through an apt configuration of
# the cache's own. KASTO_JOBS limits the parallel jobs (default: all cores).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${KASTO_WINCACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kasto-windows}
triplet=x86_64-w64-mingw32
jobs=${KASTO_JOBS:-$(nproc)}
build=${KASTO_WINBUILD:-$repo/build-windows}
dist=$repo/dist/windows

nur_deps=0
testen=0
for a in "$@"; do
  case $a in
    --deps) nur_deps=1 ;;
    --test) testen=1 ;;
    *) echo "Aufruf: $0 [--deps | --test]" >&2; exit 2 ;;
  esac
done

say() { printf '== %s\n' "$*"; }
for p in $triplet-g++-posix cmake ninja dpkg-source apt-get make; do
  command -v "$p" > /dev/null || { echo "$p fehlt (scripts/setup.sh --windows-tools)" >&2; exit 1; }
done

# --- Debian source packages through an apt configuration of our own
apt_privat() {
  local d=$cache/apt
  mkdir -p "$d/lists/partial" "$d/archives/partial"
  [[ -f $d/sources.list ]] || echo "deb-src http://deb.debian.org/debian bookworm main" > "$d/sources.list"
  apt-get -o Dir::Etc::SourceList="$d/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
          -o Dir::State::Lists="$d/lists" -o Dir::Cache="$d" -o Dir::Cache::archives="$d/archives" \
          -o APT::Sandbox::User="$(id -un)" "$@"
}

# The version of source package PAKET that the private Sources list names.
version() {
  apt_privat -qq --print-uris source "$1" 2>/dev/null | awk '/\.dsc/ {print $2}' | sed "s/^$1_//; s/\.dsc$//"
}

# The unpacked source package PAKET VERSION (with Debian's patches) in ORDNER
# (default $cache/PAKET-VERSION).
quelle() {
  local paket=$1 version=$2 dsc=$cache/src/$1_$2.dsc ordner=${3:-$cache/$1-$2}
  mkdir -p "$cache/src"
  if [[ ! -f $dsc ]]; then
    say "Quellpaket $paket $version holen"
    (cd "$cache/src" && apt_privat -qq source --download-only "$paket=$version" > /dev/null)
  fi
  if [[ ! -d $ordner ]]; then
    rm -rf "$ordner.tmp"
    (cd "$cache/src" && dpkg-source -x --no-check "$dsc" "$ordner.tmp" > /dev/null)
    mv "$ordner.tmp" "$ordner"
  fi
}

mkdir -p "$cache"
if [[ ! -d $cache/apt/lists ]] || ! compgen -G "$cache/apt/lists/*Sources*" > /dev/null; then
  say "Paketquellen lesen (nur für den Zwischenspeicher $cache)"
  apt_privat -qq update
fi
declare -A v
for p in qt6-base libzip nettle libdeflate xz-utils libzstd bzip2; do
  v[$p]=$(version "$p")
  [[ -n ${v[$p]} ]] || { echo "Quellpaket $p nicht gefunden" >&2; exit 1; }
done
prefix=$cache/prefix-qt${v[qt6-base]%%+*}-zip${v[libzip]%%-*}
mkdir -p "$prefix"
fertig() { [[ -f $prefix/.fertig-$1-${v[$1]} ]]; }
gebaut() { touch "$prefix/.fertig-$1-${v[$1]}"; }
log() { echo "$cache/log-$1.txt"; }

# --- the toolchain: mingw-w64 with POSIX threads (Qt needs std::thread)
toolchain=$cache/mingw-w64.cmake
cat > "$toolchain.tmp" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the Windows libraries, also when a build folder configures itself again
# later from a plain shell (without this, the host's libisal would be found).
set(ENV{PKG_CONFIG_LIBDIR} $prefix/lib/pkgconfig:/usr/$triplet/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} /)
EOF
cmp -s "$toolchain.tmp" "$toolchain" && rm "$toolchain.tmp" || mv "$toolchain.tmp" "$toolchain"
cross_cmake() {  # cross_cmake NAME SOURCE ARGS…: configure, build and install one CMake project
  local name=$1 src=$2; shift 2
  cmake -S "$src" -B "$cache/build-$name" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$(log "$name")" 2>&1 \
    && cmake --build "$cache/build-$name" -j "$jobs" >> "$(log "$name")" 2>&1 \
    && cmake --install "$cache/build-$name" >> "$(log "$name")" 2>&1
}
cross_configure() {  # cross_configure NAME SOURCE ARGS…: the same for an autotools project
  local name=$1 src=$2; shift 2
  rm -rf "$cache/build-$name" && mkdir -p "$cache/build-$name"
  # Debian's patches leave configure.ac newer than what was generated from it; make would then
  # want the autotools. The generated files are current for the patched sources.
  (cd "$src" && touch -c aclocal.m4 && touch -c configure config.h.in stamp-h.in \
     && find . -name Makefile.in -exec touch -c {} +)
  (cd "$cache/build-$name" && "$src/configure" --host=$triplet --prefix="$prefix" --enable-shared \
     --disable-static "$@" CC=$triplet-gcc-posix > "$(log "$name")" 2>&1 \
   && make -j "$jobs" >> "$(log "$name")" 2>&1 && make install >> "$(log "$name")" 2>&1)
}
scheitert() { echo "$1 scheitert; das Protokoll: $(log "$2")" >&2; tail -40 "$(log "$2")" >&2; exit 1; }

# --- bzip2: a static library for libzip (Debian's source has no cross build of its own)
bzip2_bauen() {
  fertig bzip2 && return
  local s=$cache/bzip2-${v[bzip2]} o=$cache/build-bzip2
  quelle bzip2 "${v[bzip2]}"
  say "bzip2 ${v[bzip2]} für Windows bauen"
  rm -rf "$o" && mkdir -p "$o" "$prefix/lib" "$prefix/include"
  for c in blocksort huffman crctable randtable compress decompress bzlib; do
    $triplet-gcc-posix -O2 -D_FILE_OFFSET_BITS=64 -c "$s/$c.c" -o "$o/$c.o" 2>> "$(log bzip2)" || scheitert bzip2 bzip2
  done
  $triplet-ar rcs "$prefix/lib/libbz2.a" "$o"/*.o
  cp "$s/bzlib.h" "$prefix/include/"
  gebaut bzip2
}

# --- libzip with Windows' own crypto (CNG/bcrypt), mingw's zlib and bzip2
libzip_bauen() {
  fertig libzip && return
  quelle libzip "${v[libzip]}"
  say "libzip ${v[libzip]} für Windows bauen"
  cross_cmake libzip "$cache/libzip-${v[libzip]}" -DBUILD_SHARED_LIBS=ON -DENABLE_WINDOWS_CRYPTO=ON \
    -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_BZIP2=ON -DBZIP2_LIBRARY="$prefix/lib/libbz2.a" -DBZIP2_INCLUDE_DIR="$prefix/include" \
    -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    || scheitert libzip libzip
  gebaut libzip
}

# --- nettle: only the symmetric ciphers and hashes (the AES check); no GMP
nettle_bauen() {
  fertig nettle && return
  quelle nettle "${v[nettle]}"
  say "nettle ${v[nettle]} für Windows bauen"
  cross_configure nettle "$cache/nettle-${v[nettle]}" --disable-public-key --disable-documentation --disable-assembler \
    --disable-openssl --disable-gcov || scheitert nettle nettle
  gebaut nettle
}

# --- libdeflate: its own Makefile knows mingw
libdeflate_bauen() {
  fertig libdeflate && return
  local s=$cache/libdeflate-${v[libdeflate]}
  quelle libdeflate "${v[libdeflate]}"
  say "libdeflate ${v[libdeflate]} für Windows bauen"
  make -C "$s" clean > /dev/null 2>&1 || true
  (make -C "$s" -j "$jobs" CC=$triplet-gcc-posix AR=$triplet-ar libdeflate.dll \
     && install -D -m644 "$s/libdeflate.h" "$prefix/include/libdeflate.h" \
     && install -D -m755 "$s/libdeflate.dll" "$prefix/bin/libdeflate.dll" \
     && install -D -m644 "$s/libdeflate.lib" "$prefix/lib/libdeflate.dll.a") > "$(log libdeflate)" 2>&1 \
    || scheitert libdeflate libdeflate
  mkdir -p "$prefix/lib/pkgconfig"
  cat > "$prefix/lib/pkgconfig/libdeflate.pc" <<EOF
prefix=$prefix
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: ${v[libdeflate]%%-*}
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
EOF
  gebaut libdeflate
}

# --- liblzma from xz-utils: the library only
xz_bauen() {
  fertig xz-utils && return
  quelle xz-utils "${v[xz-utils]}"
  say "liblzma ${v[xz-utils]} für Windows bauen"
  cross_configure xz "$cache/xz-utils-${v[xz-utils]}" --disable-xz --disable-xzdec --disable-lzmadec \
    --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
    || scheitert liblzma xz
  gebaut xz-utils
}

# --- libzstd: the library only
zstd_bauen() {
  fertig libzstd && return
  quelle libzstd "${v[libzstd]}"
  say "libzstd ${v[libzstd]} für Windows bauen"
  cross_cmake zstd "$cache/libzstd-${v[libzstd]}/build/cmake" -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF -DZSTD_BUILD_STATIC=OFF -DZSTD_BUILD_SHARED=ON || scheitert libzstd zstd
  gebaut libzstd
}

# --- Qt: Core, Gui, Widgets, Test and the Windows platform plugin and styles
qt_bauen() {
  fertig qt6-base && return
  local q=$cache/qtbase-${v[qt6-base]}
  quelle qt6-base "${v[qt6-base]}" "$q"
  local w=$q/src/plugins/platforms/windows
  # Without Direct2D, Gui builds no DirectWrite font database that the platform plugin could use.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
      "$w/qwindowsintegration.cpp"
  # Without OpenGL the plugin must not ask which OpenGL it has loaded.
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' "$w/qwindowswindow.cpp"
  # Debian's source leaves out the Wintab header (its licence forbids changes), so the platform
  # plugin goes without graphics-tablet input; Gui keeps the feature.
  if [[ ! -f $q/src/3rdparty/wintab/wintab.h ]]; then
    sed -i 's/CONDITION QT_FEATURE_tabletevent$/CONDITION FALSE/' "$w/CMakeLists.txt"
    sed -i 's/QT_CONFIG(tabletevent)/0/' "$w"/*.cpp "$w"/*.h
  fi
  say "Qt ${v[qt6-base]} für Windows bauen (einmal; etwa 20 Minuten auf zwei Kernen)"
  cross_cmake qt "$q" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON \
    -DFEATURE_direct2d=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_freetype=OFF \
    || scheitert Qt qt
  gebaut qt6-base
}

bzip2_bauen
libzip_bauen
nettle_bauen
libdeflate_bauen
xz_bauen
zstd_bauen
qt_bauen
say "Bibliotheken bereit in $prefix"
[[ $nur_deps == 1 ]] && exit 0

# --- Kasto itself
say "Kasto für Windows bauen ($build)"
cmake -S "$repo" -B "$build" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr -DCMAKE_BUILD_TYPE=Release \
  -DKASTO_WERROR="${KASTO_WERROR:-OFF}" > "$(log kasto)" 2>&1 \
  || scheitert "Das Einrichten von Kasto" kasto
cmake --build "$build" -j "$jobs" >> "$(log kasto)" 2>&1 || scheitert "Das Bauen von Kasto" kasto

# --- dist/windows/Kasto: the programs with every DLL they load (found by following the imports),
# the platform plugin, Qt's German texts and a qt.conf that points Qt at them.
suchpfad=("$prefix/bin" "$prefix/plugins/platforms" "/usr/$triplet/lib"
          "$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")")
dll_finden() { local d; for d in "${suchpfad[@]}"; do [[ -f $d/$1 ]] && { echo "$d/$1"; return; }; done; return 0; }
importe() { $triplet-objdump -p "$1" | awk '/DLL Name:/ {print $3}'; }
dlls_sammeln() {  # dlls_sammeln ZIEL DATEI…: the DLLs the files need, found in our search path
  local ziel=$1 f d p; shift
  local -a offen=("$@")
  while ((${#offen[@]})); do
    f=${offen[0]}; offen=("${offen[@]:1}")
    for d in $(importe "$f"); do
      [[ -f $ziel/$d ]] && continue
      p=$(dll_finden "$d")
      [[ -n $p ]] || continue  # a DLL of Windows itself
      cp "$p" "$ziel/$d"
      offen+=("$ziel/$d")
    done
  done
}
say "dist/windows/Kasto anlegen"
neu=$dist/Kasto.neu
rm -rf "$neu" && mkdir -p "$neu/plugins/platforms" "$neu/translations"
cp "$build/src/app/kasto.exe" "$build/src/app/kasto-cli.exe" "$neu/"
cp "$prefix/plugins/platforms/qwindows.dll" "$neu/plugins/platforms/"
cp /usr/share/qt6/translations/qtbase_de.qm "$neu/translations/"
printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' > "$neu/qt.conf"
dlls_sammeln "$neu" "$neu/kasto.exe" "$neu/kasto-cli.exe" "$neu/plugins/platforms/qwindows.dll"
# The installer's icon, from the program's own.
for g in 16 32 48 256; do
  rsvg-convert -w $g -h $g "$repo/resources/icons/kasto.svg" -o "$build/kasto-$g.png"
done
icotool -c -o "$neu/kasto.ico" "$build"/kasto-{16,32,48,256}.png
rm -rf "$dist/Kasto" && mv "$neu" "$dist/Kasto"

# --- Kasto-Setup.exe (NSIS, German) and the portable Kasto-windows.zip, packed by Kasto itself
version=$(sed -n 's/^project(Kasto VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
liste=$dist/deinstallieren.nsh
(cd "$dist/Kasto" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort | sed 's|^|  Delete "$INSTDIR\\|; s|$|"|'
 cd "$dist/Kasto" && find . -mindepth 1 -type d | awk '{print length, $0}' | sort -rn | cut -d' ' -f2- \
   | sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|') > "$liste"
say "Kasto-Setup.exe bauen"
makensis -V2 -DVERSION="$version" -DQUELLE="$dist/Kasto" -DAUSGABE="$dist/Kasto-Setup.exe" \
  -DDATEILISTE="$liste" "$repo/packaging/windows/kasto.nsi" > "$(log nsis)" 2>&1 || scheitert makensis nsis
# Packed by the Linux kasto-cli of ./test.sh's build, else by kasto-cli.exe under wine.
cli=${KASTO_BUILD_DIR:-$repo/build}/src/app/kasto-cli
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
rm -f "$dist/Kasto-windows.zip"
if [[ -x $cli ]]; then
  (cd "$dist" && "$cli" add Kasto-windows.zip Kasto --recurse --quiet > /dev/null)
else
  (cd "$dist" && WINEDEBUG=-all "$wine" "$dist/Kasto/kasto-cli.exe" add Kasto-windows.zip Kasto --recurse --quiet > /dev/null)
fi
say "Fertig: $dist/Kasto, $dist/Kasto-Setup.exe, $dist/Kasto-windows.zip"
[[ $testen == 1 ]] || exit 0

# --- the tests under wine, in wine prefixes of our own (Wine's Tahoma as the dialog font: without
# it Qt's "MS Shell Dlg" falls back to a serif face)
[[ -x $wine ]] || { echo "wine64 fehlt (scripts/setup.sh)" >&2; exit 1; }
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all WINEARCH=win64
praefix() {  # praefix DIR: a wine prefix set up for the tests
  [[ -f $1/.kasto-fertig ]] && return
  say "wine-Präfix $1 anlegen"
  WINEPREFIX=$1 "$wine" wineboot --init > /dev/null 2>&1
  cp /usr/share/wine/fonts/tahoma*.ttf "$1/drive_c/windows/Fonts/"
  for f in "MS Shell Dlg" "MS Shell Dlg 2"; do
    WINEPREFIX=$1 "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$f" /d Tahoma /f > /dev/null 2>&1
  done
  WINEPREFIX=$1 "$wineserver" -w
  touch "$1/.kasto-fertig"
}
# Wine has one foreground window per prefix: the window tests run two at a time, each in a
# prefix and on a virtual X screen of its own (see wine-lauf.sh in the build folder).
plaetze=() xvfbs=()
trap 'for p in "${xvfbs[@]}"; do kill "$p" 2> /dev/null; done' EXIT
for n in 1 2; do
  p=$cache/wine; [[ $n == 1 ]] || p=$cache/wine-$n
  praefix "$p"
  for _ in $(seq 20); do
    d=:$((200 + RANDOM % 300))
    [[ -e /tmp/.X11-unix/X${d#:} || -e /tmp/.X${d#:}-lock ]] || break
  done
  Xvfb "$d" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfbs+=($!)
  for _ in $(seq 50); do DISPLAY=$d xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
  plaetze+=("$p@$d")
done
export WINEPREFIX=$cache/wine DISPLAY=${plaetze[0]##*@} KASTO_WINE_PLAETZE="${plaetze[*]}"
# CTest starts a window test only when a place is free, and core tests meanwhile.
echo '{"version": {"major": 1, "minor": 0},
 "local": [{"wineplatz": [{"id": "0", "slots": 1}, {"id": "1", "slots": 1}]}]}' > "$build/wineplaetze.json"
say "Testprogramme unter wine"
rc=0
(cd "$build" && rm -f Testing/Temporary/LastTest.log &&
 ctest --output-on-failure --timeout 600 -j "$((jobs + 1))" --resource-spec-file wineplaetze.json) || rc=1
"$repo/scripts/uebersprungen.sh" "$build"
for p in "${plaetze[@]}"; do WINEPREFIX=${p%@*} "$wineserver" -k 2> /dev/null || true; done
mkdir -p "$repo/screenshots"
"$repo/scripts/windows_rauchtest.sh" "$dist" "$repo/screenshots/kasto-windows.png" || rc=1
exit $rc
