#!/usr/bin/env bash
# Builds the libFuzzer targets (Clang, ASan + UBSan) and runs each for SECONDS, one after the
# other, on a corpus that is kept across runs and on seed archives this script makes. Prints per
# target its executions, coverage and crashes; exits 1 when a target crashed (the input is kept
# and its path printed), 2 on a usage error.
# Usage: fuzz/run.sh [SECONDS] [TARGET…]      (default 60 s; TARGET: zipformat, engine, …)
# Environment: KASTO_FUZZ_BUILD   build folder (default build-fuzz/)
#              KASTO_FUZZ_CORPUS  corpus folder, one subfolder per target (default build-fuzz/corpus)
#              KASTO_FUZZ_ARGS    further libFuzzer options for every target (e.g. -jobs=2)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KASTO_FUZZ_BUILD:-$here/build-fuzz}
corpus=${KASTO_FUZZ_CORPUS:-$build/corpus}
seconds=${1:-60}
[ $# -gt 0 ] && shift
case "$seconds" in ''|*[!0-9]*) echo "fuzz/run.sh: SECONDS must be a number, not '$seconds'" >&2; exit 2 ;; esac

"$here/scripts/setup.sh" --no-build --fuzz-tools

# A build folder of its own: every library of ours instrumented for the fuzzer, only the fuzz
# targets (and kasto-cli for the seeds) built.
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "fuzz: configuring $build"
  mkdir -p "$build"
  if ! CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DKASTO_FUZZ=ON -DKASTO_SANITIZE=address,undefined >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "fuzz: configuring failed" >&2
    exit 1
  fi
fi
start=$SECONDS
if ! cmake --build "$build" --target fuzz --parallel "$(nproc)" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "fuzz: build failed (log: $build/build.log)" >&2
  exit 1
fi
grep -q '^ninja: no work to do' "$build/build.log" || echo "fuzz: built in $((SECONDS - start)) s"

mapfile -t alle < <(cd "$build/fuzz" && ls fuzz_* 2>/dev/null | sed 's/^fuzz_//')
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${alle[@]}")
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz/run.sh: no target '$t' (there are: ${alle[*]})" >&2; exit 2; }
done

# ---------------------------------------------------------------- seeds, made anew each run
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/archive" "$seeds/pfade" "$seeds/deflate64" "$seeds/src/ordner/unter"
cli=$build/src/app/kasto-cli

# Little-endian numbers as bytes, for the hand-made records.
le() { # VALUE BYTES
  local v=$1 n=$2 i out=
  for ((i = 0; i < n; i++)); do out+=$(printf '\\%03o' $(((v >> (8 * i)) & 255))); done
  printf "$out"
}

(
  cd "$seeds/src"
  for i in $(seq 1 40); do echo "Zeile $i: Kasto packt und entpackt."; done > text.txt
  seq 1 2000 | tr '\n' ' ' > ordner/zahlen.txt
  printf 'x' > ordner/unter/eins.txt
  : > leer.txt
  head -c 700 /dev/urandom > zufall.bin
)
a=$seeds/archive
set +e
(
  set -e
  cd "$seeds/src"
  zip -qX -0 "$a/zip-stored.zip" text.txt ordner/unter/eins.txt
  zip -qrX "$a/zip-deflate.zip" .
  zip -qX -P kasto "$a/zip-zipcrypto.zip" text.txt leer.txt
  echo 'Ein Kommentar' | zip -qX -z "$a/zip-kommentar.zip" text.txt
  # From standard input Info-ZIP writes ZIP64 fields.
  head -c 300 text.txt | zip -q "$a/zip-zip64.zip" -
  7zz a -bso0 -bsp0 -tzip -mx0 "$a/7z-store.zip" text.txt ordner
  for m in Deflate Deflate64 BZip2 LZMA PPMd; do
    7zz a -bso0 -bsp0 -tzip -mm=$m "$a/7z-$m.zip" text.txt zufall.bin
  done
  7zz a -bso0 -bsp0 -tzip -mtc=on "$a/7z-ntfszeit.zip" text.txt
  7zz a -bso0 -bsp0 -tzip -pkasto -mem=AES256 "$a/7z-aes.zip" text.txt zufall.bin
  KASTO_PASSWORD=kasto "$cli" add "$a/kasto-aes.zip" text.txt ordner --recurse --encrypt aes
  "$cli" add "$a/kasto.zip" text.txt leer.txt ordner --recurse
) >"$build/seeds.log" 2>&1
status=$?
set -e
if [ "$status" -ne 0 ]; then
  cat "$build/seeds.log" >&2
  echo "fuzz: making the seed archives failed" >&2
  exit 1
fi
# Hand-made: cut short, bytes before and after, no entries, ZIP64 end records written by hand.
z=$a/zip-deflate.zip
size=$(stat -c %s "$z")
head -c $((size / 2)) "$z" > "$a/kaputt-halb.zip"
head -c $((size - 10)) "$z" > "$a/kaputt-ende.zip"
{ head -c 300 /dev/urandom; cat "$z"; } > "$a/vorspann.zip"
{ cat "$z"; printf 'Nachspann\n'; } > "$a/nachspann.zip"
{ printf 'MZ-Vorspann'; cat "$z"; printf 'und danach'; } > "$a/beides.zip"
{ printf 'PK\005\006'; le 0 18; } > "$a/leer.zip"
# An archive inside the comment of another: the outer one is the archive.
s=$(stat -c %s "$a/zip-stored.zip")
{ head -c $((size - 2)) "$z"; le "$s" 2; cat "$a/zip-stored.zip"; } > "$a/im-kommentar.zip"
# zip-stored.zip with its end record replaced by ZIP64 end record, locator and a record of
# 0xFF… fields.
s=$a/zip-stored.zip
len=$(stat -c %s "$s")
cdoff=$(od -An -tu4 -j $((len - 6)) -N4 "$s" | tr -d ' ')
cdsize=$(od -An -tu4 -j $((len - 10)) -N4 "$s" | tr -d ' ')
n=$(od -An -tu2 -j $((len - 12)) -N2 "$s" | tr -d ' ')
{
  head -c $((len - 22)) "$s"
  printf 'PK\006\006'; le 44 8; le 45 2; le 45 2; le 0 4; le 0 4; le "$n" 8; le "$n" 8; le "$cdsize" 8; le "$cdoff" 8
  printf 'PK\006\007'; le 0 4; le $((len - 22)) 8; le 1 4
  printf 'PK\005\006'; le 0 4; le 65535 2; le 65535 2; le 4294967295 4; le 4294967295 4; le 0 2
} > "$a/zip64-ende.zip"

# Raw Deflate64 streams (fuzz_deflate64.cpp): the first entry of 7-Zip's archive, behind one
# byte that chooses the piece sizes.
z=$a/7z-Deflate64.zip
n=$(od -An -tu2 -j 26 -N2 "$z" | tr -d ' ')
x=$(od -An -tu2 -j 28 -N2 "$z" | tr -d ' ')
c=$(od -An -tu4 -j 18 -N4 "$z" | tr -d ' ')
for stuecke in 0 1 7 47 255; do
  { le "$stuecke" 1; tail -c +$((30 + n + x + 1)) "$z" | head -c "$c"; } > "$seeds/deflate64/text-$stuecke"
done

# Raw streams for the decoders (fuzz_dekoder.cpp): a byte choosing the method (its index there;
# 140 more give pieces of 2261 bytes), the flags, the declared size in three bytes, the data. From
# 7-Zip's archives the first entry's, which 7-Zip gives sizes in the local header.
d=$seeds/dekoder
mkdir -p "$d"
dekoder_seed() { # ZIP INDEX TARGET
  local z=$1 f c s n m
  f=$(od -An -tu2 -j 6 -N2 "$z" | tr -d ' ')
  c=$(od -An -tu4 -j 18 -N4 "$z" | tr -d ' ')
  s=$(od -An -tu4 -j 22 -N4 "$z" | tr -d ' ')
  n=$(od -An -tu2 -j 26 -N2 "$z" | tr -d ' ')
  m=$(od -An -tu2 -j 28 -N2 "$z" | tr -d ' ')
  { le $((140 + $2)) 1; le "$f" 2; le $((s & 0xFFFFFF)) 3; tail -c +$((31 + n + m)) "$z" | head -c "$c"; } > "$3"
}
for m in Deflate64:2 LZMA:3 PPMd:6; do dekoder_seed "$a/7z-${m%%:*}.zip" "${m##*:}" "$d/${m%%:*}"; done
# PPMd of order 16 in 1 MiB, whose model fills up a dozen times within the first 64 KiB of data:
# restart (-mx=5) and cut-off (-mx=9).
seq 1 300000 | awk '{ print $1 " Kasto " ($1 * 7919) % 1000 }' > "$seeds/viel.txt"
for x in 5 9; do
  7zz a -bso0 -bsp0 -tzip -mm=PPMd -mo=16 -mmem=1m -mx=$x "$seeds/ppmd-$x.zip" "$seeds/viel.txt" >/dev/null ||
    { echo "fuzz: making the PPMd seed failed" >&2; exit 1; }
  dekoder_seed "$seeds/ppmd-$x.zip" 6 "$d/PPMd-voll-$x.ganz"
  head -c 65536 "$d/PPMd-voll-$x.ganz" > "$d/PPMd-voll-$x"
  rm "$d/PPMd-voll-$x.ganz" "$seeds/ppmd-$x.zip"
done
rm "$seeds/viel.txt"
t=$seeds/src/text.txt
{ le 144 1; le 0 2; le "$(stat -c %s "$t")" 3; zstd -q -c "$t"; } > "$d/zstd"
{ le 145 1; le 0 2; le "$(stat -c %s "$t")" 3; xz -c "$t"; } > "$d/xz"

# Names, one per line after eight bytes of a number (fuzz_pfade.cpp).
p=$seeds/pfade
{ le 3 8; printf 'film.avi._001\nfilm.avi._001\nfilm.avi._002\nfilm.avi._003\nfilm.txt._001'; } > "$p/reihe"
{ le 5 8; printf 'D:\\Daten\\film.avi._002\nfilm.avi._001\nfilm.avi._003'; } > "$p/luecke"
{ le 1234567 8; printf '../../etc/passwd\nC:\\Windows\\system.ini'; } > "$p/pfade"
{ le 999 8; printf './a/./b//c/..\n\\\\server\\share\\x'; } > "$p/punkte"
{ le 0 8; printf '*.t?t\nordner/text.txt'; } > "$p/muster"
{ le 1 8; printf 'bild[1].png\nbild[1].png'; } > "$p/klammern"
{ le 42 8; printf '1.234.567,5\n'; } > "$p/zahl"

# Raw Shrink and Implode data (fuzz_alte_verfahren.cpp): a byte for method and flags, two for the
# declared size. Implode with complete trees, after which any bits decode; Shrink as the 9-bit
# codes of "a", "b", "ab", a partial clear and "c".
v=$seeds/alte_verfahren
mkdir -p "$v"
baum6() { printf '\003\365\365\365\365'; } # 64 codes of 6 bits
baum8() { printf '\017'; for _ in $(seq 16); do printf '\367'; done; } # 256 codes of 8 bits
for f in 1 3; do { le "$f" 1; le 64 2; baum6; baum6; head -c 600 /dev/urandom; } > "$v/implode-$f"; done
for f in 5 7; do { le "$f" 1; le 64 2; baum8; baum6; baum6; head -c 600 /dev/urandom; } > "$v/implode-$f"; done
printf '\000\001\000\141\304\004\004\050\140\014' > "$v/shrink"

declare -A seedvon=([zipformat]=archive [engine]=archive [stub]=archive [pfade]=pfade [alte_verfahren]=alte_verfahren [deflate64]=deflate64 [dekoder]=dekoder)
declare -A dictvon=([zipformat]=zip.dict [engine]=zip.dict [stub]=zip.dict [pfade]=pfade.dict)
declare -A laengevon=([zipformat]=65536 [engine]=65536 [stub]=65536 [pfade]=1024 [alte_verfahren]=16384 [deflate64]=65536 [dekoder]=65536)
# The stub prints a line per entry: kept out of the log.
declare -A extravon=([stub]=-close_fd_mask=3)

# ---------------------------------------------------------------- runs
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
export LC_ALL=C.UTF-8
rc=0
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t" "$build/crashes/$t"
  log=$build/fuzz-$t.log
  opts=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=3072
        -max_len="${laengevon[$t]:-4096}" -artifact_prefix="$build/crashes/$t/")
  [ -n "${dictvon[$t]:-}" ] && opts+=(-dict="$here/fuzz/${dictvon[$t]}")
  [ -n "${extravon[$t]:-}" ] && opts+=("${extravon[$t]}")
  dirs=("$corpus/$t")
  [ -n "${seedvon[$t]:-}" ] && dirs+=("$seeds/${seedvon[$t]}")
  before=$(find "$build/crashes/$t" -type f | wc -l)
  # shellcheck disable=SC2086 # KASTO_FUZZ_ARGS are several options
  set +e
  nice -n 5 "$build/fuzz/fuzz_$t" "${opts[@]}" ${KASTO_FUZZ_ARGS:-} "${dirs[@]}" >"$log" 2>&1
  status=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 | awk '{ print "cov " $2 ", ft " $4 }')
  after=$(find "$build/crashes/$t" -type f | wc -l)
  crashes=$((after - before))
  echo "fuzz_$t: ${seconds} s, ${runs:-?} runs, ${cov:-no coverage line}, $crashes crashes, corpus $(find "$corpus/$t" -type f | wc -l) inputs"
  if [ "$status" -ne 0 ] || [ "$crashes" -gt 0 ]; then
    rc=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error:|fuzz_[a-z]+: )' "$log" | head -5 >&2 || true
    sed -n 's/^.*Test unit written to //p' "$log" | sed 's/^/  crashing input: /' >&2
    echo "  log: $log; reproduce: $build/fuzz/fuzz_$t INPUT" >&2
  fi
done
exit "$rc"
