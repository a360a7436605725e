#!/usr/bin/env bash
# Splitter and SFX copy side by side with their peers on the same 1 GiB file, in one run:
#   checksum:  kasto-cli crc32      vs  7zz h -scrcCRC32  and  cksum
#   split:     kasto-cli split      vs  split -b  (100 MiB fragments, 11 of them)
#   join:      kasto-cli join       vs  cat
#   sfx:       kasto-cli sfx        vs  cat stub archive  (the archive: the 1 GiB file stored by zip -0)
# each also through the buffer instead of the kernel's copy (KASTO_OHNE_KERNELKOPIE=1, "kasto-puffer")
# and in the real window (bench_fenster_kopie, "fenster"), plus the in-memory CRC loops
# (bench_splitter_crc) and each Kasto run's peak memory (GNU time). Prints medians and ratios to
# Kasto at the end.
# Needs hyperfine (apt-get install hyperfine), zip, GNU time and python3.
# Usage: bench/splitter_bench.sh [BUILD_DIR] [SIZE_MIB]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
mib=${2:-1024}
cli=$build/src/app/kasto-cli
crcbench=$build/bench/bench_splitter_crc
command -v hyperfine >/dev/null || { echo "hyperfine fehlt (apt-get install hyperfine)" >&2; exit 1; }
command -v 7zz >/dev/null || { echo "7zz fehlt" >&2; exit 1; }
fenster=$build/bench/bench_fenster_kopie
cmake --build "$build" --target kasto-cli bench_splitter_crc bench_fenster_kopie >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kasto-splitbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir k p
# The window's Qt wants a runtime folder of its own.
mkdir -m 700 xdg
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg}
head -c $((mib << 20)) /dev/urandom > k/quelle.bin
ln k/quelle.bin p/quelle.bin
kb=102400
out=$work/results
mkdir "$out"

"$crcbench" 256 | tee "$out/crc_memory.txt"

# Checksum: all three read the same cached file.
hyperfine -N --warmup 1 --runs 5 --export-markdown "$out/crc.md" --export-json "$out/crc.json" \
  -n kasto "$cli crc32 k/quelle.bin" \
  -n fenster "$fenster crc32 k/quelle.bin" \
  -n 7zz "7zz h -scrcCRC32 k/quelle.bin" \
  -n cksum "cksum k/quelle.bin"
[ "$("$cli" crc32 k/quelle.bin)" = "$(7zz h -scrcCRC32 k/quelle.bin | awk '/CRC32 *for data/ {print $NF}')" ] \
  || { echo "CRC weicht von 7zz ab" >&2; exit 1; }

# Split: the previous run's fragments are freed just before each timed run.
hyperfine --warmup 1 --runs 5 --export-markdown "$out/split.md" --export-json "$out/split.json" \
  -n kasto --prepare "rm -f k/quelle.bin._*" "$cli split k/quelle.bin --size $kb" \
  -n kasto-puffer --prepare "rm -f k/quelle.bin._*" "KASTO_OHNE_KERNELKOPIE=1 $cli split k/quelle.bin --size $kb" \
  -n fenster --prepare "rm -f k/quelle.bin._*" "$fenster split k/quelle.bin $kb" \
  -n split --prepare "rm -f p/quelle.bin._*" "split -b $((kb * 1024)) -a 3 -d --numeric-suffixes=1 p/quelle.bin p/quelle.bin._"
for f in k/quelle.bin._*; do cmp "$f" "p/${f#k/}"; done

# Join the fragments each tool made.
hyperfine --warmup 1 --runs 5 --export-markdown "$out/join.md" --export-json "$out/join.json" \
  -n kasto --prepare "rm -f k/ziel.bin" "$cli join k/quelle.bin._001 k/ziel.bin" \
  -n kasto-puffer --prepare "rm -f k/ziel2.bin" "KASTO_OHNE_KERNELKOPIE=1 $cli join k/quelle.bin._001 k/ziel2.bin" \
  -n fenster --prepare "rm -f k/ziel3.bin" "$fenster join k/quelle.bin._001 k/ziel3.bin" \
  -n cat --prepare "rm -f p/ziel.bin" "sh -c 'cat p/quelle.bin._* > p/ziel.bin'"
for z in k/ziel.bin k/ziel2.bin k/ziel3.bin p/ziel.bin; do cmp "$z" k/quelle.bin; done
rm -f k/ziel.bin k/ziel2.bin k/ziel3.bin p/ziel.bin

# ZIP -> SFX: the stub in front of the unchanged archive; cat gets the same stub.
(cd k && zip -q -0 archiv.zip quelle.bin)
"$cli" sfx k/archiv.zip k/probe.exe >/dev/null
head -c $(( $(stat -c %s k/probe.exe) - $(stat -c %s k/archiv.zip) )) k/probe.exe > p/stub.bin
hyperfine --warmup 1 --runs 5 --export-markdown "$out/sfx.md" --export-json "$out/sfx.json" \
  -n kasto --prepare "rm -f k/sfx.exe" "$cli sfx k/archiv.zip k/sfx.exe" \
  -n kasto-puffer --prepare "rm -f k/sfx2.exe" "KASTO_OHNE_KERNELKOPIE=1 $cli sfx k/archiv.zip k/sfx2.exe" \
  -n fenster --prepare "rm -f k/sfx3.exe" "$fenster sfx k/archiv.zip k/sfx3.exe" \
  -n cat --prepare "rm -f p/sfx.exe" "sh -c 'cat p/stub.bin k/archiv.zip > p/sfx.exe'"
for z in k/sfx.exe k/sfx2.exe k/sfx3.exe; do cmp "$z" p/sfx.exe; done
# unzip warns about the stub in front (exit code 1) and fails only above that.
rc=0; unzip -tq k/sfx.exe >/dev/null 2>&1 || rc=$?
[ "$rc" -le 1 ] || { echo "unzip -t findet Fehler im SFX-Archiv" >&2; exit 1; }
rm -f k/sfx2.exe k/sfx3.exe p/sfx.exe k/probe.exe

# Peak memory of each Kasto operation (kB); it must not grow with the file.
{
  /usr/bin/time -f "crc32 %M" "$cli" crc32 k/quelle.bin >/dev/null
  rm -f k/quelle.bin._*
  /usr/bin/time -f "split %M" "$cli" split k/quelle.bin --size $kb >/dev/null
  rm -f k/ziel.bin
  /usr/bin/time -f "join %M" "$cli" join k/quelle.bin._001 k/ziel.bin
  rm -f k/sfx.exe
  /usr/bin/time -f "sfx %M" "$cli" sfx k/archiv.zip k/sfx.exe >/dev/null
} 2> "$out/rss.txt"
echo "peak RSS (kB): $(tr '\n' ' ' < "$out/rss.txt")"

# Medians and their ratio to Kasto, from this one run.
python3 - "$out" <<'PY'
import json, sys
for name in ("crc", "split", "join", "sfx"):
    runs = json.load(open(f"{sys.argv[1]}/{name}.json"))["results"]
    kasto = next(r["median"] for r in runs if r["command"] == "kasto")
    print(name + ": " + ", ".join(f'{r["command"]} {r["median"]:.3f} s ({r["median"] / kasto:.2f})' for r in runs))
PY
