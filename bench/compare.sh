#!/usr/bin/env bash
# Kasto against the best peer for every operation, on the same bytes, in one run, as one table:
#   operation | Kasto | best peer | ratio | target | met?
# plus the peak memory of each Kasto operation. Builds a Release Kasto of this tree (build-bench/),
# generates the inputs in a fresh folder below $TMPDIR and deletes it at the end:
#   tree     ~15 000 files (~300 MB) copied from /usr: regular files of 1 B … 4 MiB, no links,
#            no hidden names, evenly spaced in path order (another /usr gives another tree; the
#            script prints its size)
#   big      1 GiB of mixed content from a seeded generator (text, random and repeated blocks)
#   viele    an archive of 100 000 small entries (Python's zipfile, fixed dates)
#   klein    a tree of 20 000 small files and its archive (zip -r), for the window rows
#   gross    an archive with one entry of 4 GiB + 64 MiB of zeros (Python's zipfile, ZIP64)
#   lzma     the first eighth of big packed with LZMA by 7zz (-mx=1)
#   d64      the first quarter of big packed with Deflate64 by 7zz (-mx=1)
# Every result is checked (archives pass unzip -t and 7zz t, extractions and joins compare equal,
# CRCs agree with 7zz h); a failed check names its row and ends the script with exit code 1.
# Needs hyperfine, zip, unzip, 7zz, bsdtar, GNU time, python3, cmake, ninja
# (./scripts/setup.sh --bench-tools). Takes about 12 minutes on 2 otherwise idle cores, the Release build included; 25–30 when other builds share them.
# Usage: bench/compare.sh [--quick]   (--quick: small inputs, fewer runs, to try the script out)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=0
[ "${1:-}" = --quick ] && quick=1
if [ $quick = 1 ]; then
  n_tree=1500 big_mib=64 n_viele=10000 n_klein=2000 gross_mib=256 runs=2 runs_gross=1 runs_fenster=2
else
  n_tree=15000 big_mib=1024 n_viele=100000 n_klein=20000 gross_mib=$((4096 + 64)) runs=5 runs_gross=3 runs_fenster=5
fi
for p in hyperfine zip unzip 7zz bsdtar python3 cmake ninja split cmp; do
  command -v "$p" >/dev/null || { echo "$p fehlt (./scripts/setup.sh --bench-tools)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time fehlt (apt-get install time)" >&2; exit 1; }
start=$(date +%s)

# A Release build of its own; ccache when there is one.
build=$here/build-bench
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target kasto-cli bench_fenster >/dev/null
cli=$build/src/app/kasto-cli
fenster=$build/bench/bench_fenster
gebaut=$(date +%s)

work=$(mktemp -d "${TMPDIR:-/tmp}/kasto-compare.XXXXXX")
trap 'echo "Räume $work auf …"; rm -rf "$work"' EXIT
cd "$work"
out=$work/results
mkdir "$out"
: > "$out/zeilen.tsv"
: > "$out/rss.tsv"

fehler() { echo "FEHLER ($1): $2" >&2; exit 1; }
# One row of the table: label, result file, the target ratio and what it is measured against.
zeile() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-}" >> "$out/zeilen.tsv"; }
# Peak RSS of one extra run of a Kasto command (its output discarded).
rss() {
  local label=$1; shift
  /usr/bin/time -f '%M' -o "$out/rss.tmp" "$@" >/dev/null 2>&1 || fehler "$label" "$* scheitert"
  printf '%s\t%s\n' "$label" "$(tail -1 "$out/rss.tmp")" >> "$out/rss.tsv"
}
# An archive peers accept.
pruefeZip() {
  unzip -tq "$2" >/dev/null 2>&1 || fehler "$1" "unzip -t lehnt $2 ab"
  7zz t "$2" >/dev/null 2>&1 || fehler "$1" "7zz t lehnt $2 ab"
}
# Sorted entry names, as Info-ZIP sees them.
namen() { unzip -Z1 "$1" | LC_ALL=C sort; }
# Extraction folders: each run a fresh one (deleting many files slows creating new ones for a
# while); DIR/cur points at it, everything goes at the end. Each run starts without dirty pages, so
# the writeback of the run before does not fall on it.
cat > frisch.sh <<'SH'
#!/bin/sh
d=$1; n=$(($(cat "$d/n" 2>/dev/null || echo 0) + 1)); echo $n > "$d/n"; mkdir "$d/$n"; ln -sfn $n "$d/cur"; sync
SH
chmod +x frisch.sh

hf() {  # hf NAME WARMUP RUNS ARGS… : one hyperfine run, JSON into results/NAME.json
  local name=$1 w=$2 r=$3; shift 3
  echo "== $name ($(($(date +%s) - start)) s)"
  hyperfine -N --style basic -w "$w" -r "$r" --export-json "$out/$name.json" "$@" > "$out/$name.log" 2>&1 \
    || { cat "$out/$name.log" >&2; fehler "$name" "ein Befehl scheitert"; }
  grep -E '^ *(Time|Benchmark)' "$out/$name.log"
}

# Every tool extracts into fresh folders below x-NAME/; the last folder of each is compared with the tree.
extrahieren() {  # extrahieren NAME ARCHIV RUNS WARMUP
  local name=$1 zip=$2 r=$3 w=$4
  mkdir "x-$name"
  hf "$name" "$w" "$r" \
    -n kasto --prepare "./frisch.sh x-$name" "$cli extract $zip x-$name/cur" \
    -n unzip --prepare "./frisch.sh x-$name" "unzip -q $zip -d x-$name/cur" \
    -n "7zz x" --prepare "./frisch.sh x-$name" "7zz x -y -ox-$name/cur $zip" \
    -n "bsdtar -xf" --prepare "./frisch.sh x-$name" "bsdtar -xf $zip -C x-$name/cur"
}

echo "== Eingaben"
python3 - "$n_tree" "$big_mib" "$n_viele" "$n_klein" "$gross_mib" <<'PY'
import os, random, shutil, stat, sys, zipfile
n_tree, big_mib, n_viele, n_klein, gross_mib = map(int, sys.argv[1:])

# The tree: regular files below /usr, evenly spaced in path order.
cands = []
for root, dirs, files in os.walk('/usr'):
    dirs[:] = sorted(d for d in dirs if not d.startswith('.') and not os.path.islink(os.path.join(root, d)))
    for f in sorted(files):
        p = os.path.join(root, f)
        # Hidden names stay out (Kasto adds them only as system files), and so do names with
        # characters that are folder separators or patterns elsewhere ("\\" is one to Kasto).
        if f.startswith('.') or any(c in f for c in '\\*?:"<>|'):
            continue
        try:
            st = os.lstat(p)
        except OSError:
            continue
        if stat.S_ISREG(st.st_mode) and 0 < st.st_size <= 4 << 20 and os.access(p, os.R_OK):
            try:
                p.encode('utf-8')
            except UnicodeEncodeError:
                continue
            cands.append(p)
step = len(cands) / n_tree
for i in range(min(n_tree, len(cands))):
    src = cands[int(i * step)]
    dst = os.path.join('tree', os.path.relpath(src, '/usr'))
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)

rng = random.Random(13)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyzäöü') for _ in range(rng.randint(2, 11))) for _ in range(4000)]
weights = [1 / (r + 1) for r in range(len(words))]
def prose(n):
    w = rng.choices(words, weights, k=n // 6)
    t = '\n'.join(' '.join(w[k:k + 12]) for k in range(0, len(w), 12)).encode()
    return t[:n]

# The big file: 1 MiB blocks of prose, random bytes and short repeated patterns.
pool = prose(16 << 20)
with open('big.bin', 'wb') as f:
    for _ in range(big_mib):
        r = rng.random()
        if r < 0.5:
            o = rng.randrange(len(pool) - (1 << 20))
            f.write(pool[o:o + (1 << 20)])
        elif r < 0.85:
            f.write(rng.randbytes(1 << 20))
        else:
            pat = rng.randbytes(rng.randint(1, 64))
            f.write((pat * ((1 << 20) // len(pat) + 1))[:1 << 20])

# Many small entries: one line each, fixed dates.
with zipfile.ZipFile('viele.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(n_viele):
        info = zipfile.ZipInfo(f'ordner{i // 1000:03}/datei{i:06}.txt', (2024, 5, 17, 12, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        o = i * 97 % (len(pool) - 2000)
        z.writestr(info, pool[o:o + rng.randint(20, 1500)])

# The window's small tree: 20 folders of prose files of 1–8 kB.
for i in range(n_klein):
    d = os.path.join('klein', f'ordner{i % 20:02}')
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, f'datei{i:05}.txt'), 'wb') as f:
        o = rng.randrange(len(pool) - 8192)
        f.write(pool[o:o + rng.randint(1000, 8000)])

# One entry of zeros past 4 GiB (ZIP64), deflated at level 1 a MiB at a time.
zero = bytes(1 << 20)
with zipfile.ZipFile('gross.zip', 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    info = zipfile.ZipInfo('gross.bin', (2024, 5, 17, 12, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    with z.open(info, 'w', force_zip64=True) as f:
        for _ in range(gross_mib):
            f.write(zero)
PY
zip -q -r -D -X klein.zip klein
printf '%s' "Kasto ist schnell." > neu.txt
echo "tree: $(find tree -type f | wc -l) Dateien, $(du -sm tree | cut -f1) MB; big.bin: $(stat -c %s big.bin) Bytes;" \
  "viele.zip: $(unzip -Z1 viele.zip | wc -l) Einträge; klein.zip: $(unzip -Z1 klein.zip | wc -l) Einträge;" \
  "gross.zip: $(stat -c %s gross.zip) Bytes"


# --- Create: the previous run's archive is freed just before each timed run. Both are given the
# absolute path and store it without the leading "/", so the names are the same.
pre=${work#/}
hf create 1 3 \
  -n kasto --prepare "rm -f k.zip" "$cli add k.zip $work/tree --recurse --full-paths" \
  -n "zip -6 -r" --prepare "rm -f z.zip" "zip -6 -r -q z.zip $work/tree"
pruefeZip create k.zip
[ "$(namen k.zip | grep -v '/$')" = "$(namen z.zip | grep -v '/$')" ] || fehler create "andere Einträge als zip -r"
echo "$(stat -c %s k.zip) $(stat -c %s z.zip)" > "$out/create.groesse"
zeile "create (deflate)" create 0.55 groesse
rss create sh -c "rm -f r.zip && exec $cli add r.zip $work/tree --recurse --full-paths"
rm -f r.zip z.zip

# --- List, test, extract: all read Kasto's archive.
hf list 2 $runs -n kasto "$cli list k.zip" -n "unzip -l" "unzip -l k.zip" -n "7zz l" "7zz l k.zip" \
  -n "bsdtar -tf" "bsdtar -tf k.zip"
[ "$("$cli" list k.zip | wc -l)" = "$(namen k.zip | grep -vc '/$')" ] || fehler list "kasto-cli list zählt anders als unzip"
zeile list list 1.0
rss list "$cli" list k.zip

hf test 1 $runs -n kasto "$cli test k.zip" -n "unzip -t" "unzip -tq k.zip" -n "7zz t" "7zz t k.zip" \
  -n "bsdtar -xOf" "bsdtar -xOf k.zip"
zeile test test 0.8
rss test "$cli" test k.zip

extrahieren extract k.zip 3 1
for i in 1 2 3 4; do
  diff -r tree "x-extract/$((i * 4))/$pre/tree" >/dev/null || fehler extract "Werkzeug $i: x-extract/$((i * 4)) weicht vom Baum ab"
done
zeile extract extract 0.8
rss extract "$cli" extract k.zip x-extract/rss

# --- Delete one entry and add one file: a fresh copy of Kasto's archive before each run.
# The entry in the middle among those whose names no tool reads as a pattern.
opfer=$(namen k.zip | grep -E '^[A-Za-z0-9._/+-]+[^/]$' | awk '{a[NR] = $0} END {print a[int((NR + 1) / 2)]}')
[ -n "$opfer" ] || fehler delete "kein Eintrag mit schlichtem Namen"
hf delete 1 $runs \
  -n kasto --prepare "cp k.zip d1.zip" "$cli delete d1.zip $opfer" \
  -n "zip -d" --prepare "cp k.zip d2.zip" "zip -q -d d2.zip $opfer"
for z in d1.zip d2.zip; do
  pruefeZip delete $z
  [ "$(namen $z)" = "$(namen k.zip | grep -vxF "$opfer")" ] || fehler delete "$z: andere Einträge als erwartet"
done
zeile "delete one entry" delete 1.0
rss delete sh -c "cp k.zip d3.zip && exec $cli delete d3.zip $opfer"
rm -f d1.zip d2.zip d3.zip

hf add 1 $runs \
  -n kasto --prepare "cp k.zip a1.zip" "$cli add a1.zip $work/neu.txt --full-paths" \
  -n "zip -g" --prepare "cp k.zip a2.zip" "zip -q -g a2.zip $work/neu.txt"
for z in a1.zip a2.zip; do
  pruefeZip add $z
  [ "$(namen $z)" = "$( (namen k.zip; echo "$pre/neu.txt") | LC_ALL=C sort)" ] || fehler add "$z: andere Einträge als erwartet"
  unzip -p $z "$pre/neu.txt" | cmp -s - neu.txt || fehler add "$z: neu.txt weicht ab"
done
zeile "add one file" add 1.0
rss add sh -c "cp k.zip a3.zip && exec $cli add a3.zip $work/neu.txt --full-paths"
rm -f a1.zip a2.zip a3.zip

# --- SFX: the stub Kasto puts in front, then the same bytes with cat.
"$cli" sfx k.zip s0 >/dev/null || fehler sfx "kasto-cli sfx scheitert"
head -c $(($(stat -c %s s0) - $(stat -c %s k.zip))) s0 > stub
hf sfx 1 $runs \
  -n kasto --prepare "rm -f s1" "$cli sfx k.zip s1" \
  -n cat --prepare "rm -f s2" "sh -c 'cat stub k.zip > s2'"
7zz t s1 >/dev/null 2>&1 || fehler sfx "7zz t lehnt das SFX-Archiv ab"
# unzip warns (exit code 1) about the leading bytes, as with every self-extractor.
rc=0; unzip -tq s1 >/dev/null 2>&1 || rc=$?
[ $rc -le 1 ] || fehler sfx "unzip -t lehnt das SFX-Archiv ab"
[ "$(namen s1 2>/dev/null)" = "$(namen k.zip)" ] || fehler sfx "das SFX-Archiv hat andere Einträge"
zeile "ZIP -> SFX" sfx 1.2
rss sfx sh -c "rm -f s3 && exec $cli sfx k.zip s3"
rm -f s0 s1 s2 s3

# --- Split, join, CRC-32 of the big file (1420 kBytes a fragment).
mkdir k p
ln big.bin k/big.bin
ln big.bin p/big.bin
kb=1420
# Each run starts without dirty pages in the cache: otherwise the writeback of the gigabytes the
# run before wrote falls on whichever command comes next.
hf split 1 $runs \
  -n kasto --prepare "sh -c 'rm -f k/big.bin._*; sync'" "$cli split k/big.bin --size $kb" \
  -n "split -b" --prepare "sh -c 'rm -f p/big.bin._*; sync'" \
  "split -b $((kb * 1024)) -a 3 -d --numeric-suffixes=1 p/big.bin p/big.bin._"
# Kasto also writes big.bin.crc beside its fragments: only the fragments count.
fragmente() { find "$1" -name 'big.bin._[0-9][0-9][0-9]' | wc -l; }
[ "$(fragmente k)" = "$(fragmente p)" ] || fehler split "andere Anzahl Fragmente als split -b"
for f in p/big.bin._*; do cmp -s "$f" "k/${f#p/}" || fehler split "${f#p/} weicht ab"; done
zeile "split $big_mib MiB / 1420 kB" split 1.2

hf join 1 $runs \
  -n kasto --prepare "sh -c 'rm -f k/ziel.bin; sync'" "$cli join k/big.bin._001 k/ziel.bin" \
  -n cat --prepare "sh -c 'rm -f p/ziel.bin; sync'" "sh -c 'cat p/big.bin._* > p/ziel.bin'"
cmp -s k/ziel.bin big.bin || fehler join "das Zusammengefügte weicht ab"
cmp -s p/ziel.bin big.bin || fehler join "cat: das Zusammengefügte weicht ab"
zeile "join (checked against big.bin.crc)" join 1.2
rss join sh -c "rm -f k/ziel.bin && exec $cli join k/big.bin._001 k/ziel.bin"
# The same fragments without Kasto's .crc file (as another tool's split leaves them): no checksum
# to take on the way, so the kernel copies.
mkdir u
ln k/big.bin._* u/
hf join-ohne 1 $runs \
  -n kasto --prepare "sh -c 'rm -f u/ziel.bin; sync'" "$cli join u/big.bin._001 u/ziel.bin" \
  -n cat --prepare "sh -c 'rm -f p/ziel.bin; sync'" "sh -c 'cat p/big.bin._* > p/ziel.bin'"
cmp -s u/ziel.bin big.bin || fehler join "ohne .crc: das Zusammengefügte weicht ab"
zeile "join (no .crc)" join-ohne 1.2
rm -rf u k/ziel.bin p/ziel.bin p/big.bin._*
rss split sh -c "rm -f k/big.bin._* && exec $cli split k/big.bin --size $kb"
rm -f k/big.bin._*

hf crc 1 $runs -n kasto "$cli crc32 big.bin" -n "7zz h" "7zz h -scrcCRC32 big.bin"
k=$("$cli" crc32 big.bin)
s=$(7zz h -scrcCRC32 big.bin | awk '/CRC32 *for data/ {print $NF}')
[ "${k^^}" = "${s^^}" ] || fehler crc "kasto-cli $k, 7zz $s"
zeile "CRC-32 $big_mib MiB" crc 0.5
rss crc "$cli" crc32 big.bin

# --- One entry of 4 GiB + 64 MiB: the single output is freed just before each run. Zeros grow more
# than 1000-fold, which kasto-cli only extracts when told.
# One tool at a time, each output checked and deleted before the next: four of them at once may
# not fit on the disk. unzip takes about four times as long as the others here and runs once.
mkdir g
i=0
for t in "kasto|$cli extract gross.zip g --no-ratio-limit" "unzip|unzip -q gross.zip -d g" \
         "7zz x|7zz x -y -og gross.zip" "bsdtar -xf|bsdtar -xf gross.zip -C g"; do
  i=$((i + 1))
  r=$runs_gross; [ "${t%%|*}" = unzip ] && r=1
  hf "gross-$i" 0 $r -n "${t%%|*}" --prepare "rm -f g/gross.bin" "${t#*|}"
  [ "$(stat -c %s g/gross.bin)" = $((gross_mib << 20)) ] && cmp -s -n $((gross_mib << 20)) g/gross.bin /dev/zero \
    || fehler "big entry" "${t%%|*}: gross.bin weicht ab"
  rm -f g/gross.bin
done
zeile "extract one $gross_mib MiB entry" gross 0.8
rss "big entry" "$cli" extract gross.zip g --no-ratio-limit
rm -f g/gross.bin

# --- A method libzip cannot read: an eighth of big.bin packed by 7-Zip with LZMA (at its fastest
# level: packing is not measured here). Info-ZIP unzip reads no LZMA; the target is 7zz x.
head -c $(((big_mib / 8) << 20)) big.bin > lzma.bin
7zz a -bso0 -bsp0 -tzip -mm=LZMA -mx=1 lzma.zip lzma.bin
mkdir x-lzma
hf lzma 1 $runs_gross -n kasto --prepare "./frisch.sh x-lzma" "$cli extract lzma.zip x-lzma/cur" \
  -n "7zz x" --prepare "./frisch.sh x-lzma" "7zz x -y -ox-lzma/cur lzma.zip"
zeile "extract LZMA $((big_mib / 8)) MiB" lzma 1.5
rss "LZMA extract" "$cli" extract lzma.zip x-lzma/rss
cmp -s lzma.bin x-lzma/rss/lzma.bin || fehler "LZMA extract" "lzma.bin weicht ab"
rm -rf x-lzma lzma.bin

# --- Deflate64 (what Windows' own compressed folders write for large files): a quarter of
# big.bin packed by 7-Zip; unzip reads Deflate64 too, so the best of unzip and 7zz x is the peer.
head -c $(((big_mib / 4) << 20)) big.bin > d64.bin
7zz a -bso0 -bsp0 -tzip -mm=Deflate64 -mx=1 d64.zip d64.bin
mkdir x-d64
hf d64 1 $runs_gross -n kasto --prepare "./frisch.sh x-d64" "$cli extract d64.zip x-d64/cur" \
  -n unzip --prepare "./frisch.sh x-d64" "unzip -q d64.zip -d x-d64/cur" \
  -n "7zz x" --prepare "./frisch.sh x-d64" "7zz x -y -ox-d64/cur d64.zip"
zeile "extract Deflate64 $((big_mib / 4)) MiB" d64 1.5
rss "Deflate64 extract" "$cli" extract d64.zip x-d64/rss
cmp -s d64.bin x-d64/rss/d64.bin || fehler "Deflate64 extract" "d64.bin weicht ab"
rm -rf x-d64 d64.bin

# --- 100 000 small entries.
hf viele-list 1 $runs -n kasto "$cli list viele.zip" -n "unzip -l" "unzip -l viele.zip" -n "7zz l" "7zz l viele.zip" \
  -n "bsdtar -tf" "bsdtar -tf viele.zip"
[ "$("$cli" list viele.zip | wc -l)" = "$n_viele" ] || fehler "viele list" "nicht alle Einträge gelistet"
zeile "list $n_viele entries" viele-list 1.0
rss "viele list" "$cli" list viele.zip
hf viele-test 1 $runs -n kasto "$cli test viele.zip" -n "unzip -t" "unzip -tq viele.zip" -n "7zz t" "7zz t viele.zip" \
  -n "bsdtar -xOf" "bsdtar -xOf viele.zip"
zeile "test $n_viele entries" viele-test 0.8
rss "viele test" "$cli" test viele.zip
extrahieren viele-extract viele.zip 3 0
mkdir x-viele-ref
unzip -q viele.zip -d x-viele-ref
for i in 1 2 3 4; do
  diff -r x-viele-ref "x-viele-extract/$((i * 3))" >/dev/null || fehler "viele extract" "Werkzeug $i weicht ab"
done
zeile "extract $n_viele entries" viele-extract 0.8
rss "viele extract" "$cli" extract viele.zip x-viele-extract/rss

# --- The window against kasto-cli on the same archives (the driver checks its own results).
fensterlauf() {  # fensterlauf NAME ARCHIV [--alle QUELLE]
  local name=$1 zip=$2; shift 2
  echo "== $name"
  "$fenster" "$zip" "fenster-$name" --runs $runs_fenster "$@" | tee "$out/$name.txt" \
    || fehler "$name" "bench_fenster scheitert"
}
fensterlauf fenster-klein klein.zip --alle klein
mkdir x-klein
hf klein 1 $runs_fenster \
  -n list --prepare true "$cli list klein.zip" -n test --prepare true "$cli test klein.zip" \
  -n extract --prepare "./frisch.sh x-klein" "$cli extract klein.zip x-klein/cur" \
  -n add --prepare "rm -f n.zip" "$cli add n.zip klein --recurse"
diff -r klein "x-klein/cur/klein" >/dev/null || fehler "klein extract" "weicht vom Baum ab"
zeile "window: Öffnen $n_klein" "fenster-klein:oeffnen:klein:list" 1.2
zeile "window: TestZip $n_klein" "fenster-klein:testen:klein:test" 1.2
zeile "window: Unzip (alles) $n_klein" "fenster-klein:entpacken:klein:extract" 1.2
zeile "window: Alle Dateien $n_klein" "fenster-klein:alle:klein:add" 1.2
rm -f n.zip
fensterlauf fenster-viele viele.zip --nur oeffnen,testen,entpacken
zeile "window: Öffnen $n_viele (≤ 1 s)" "fenster-viele:oeffnen::" 1.0
zeile "window: TestZip $n_viele" "fenster-viele:testen:viele-test:kasto" 1.2
zeile "window: Unzip (alles) $n_viele" "fenster-viele:entpacken:viele-extract:kasto" 1.2
rss "window $n_viele (open, test, extract)" "$fenster" viele.zip fenster-rss --runs 1 --nur entpacken

ende=$(date +%s)
echo
python3 - "$out" "$n_viele" <<'PY'
import glob, json, os, sys
out = sys.argv[1]

def median(name, cmd=None):
    # A row timed one tool at a time has its results in NAME-1.json, NAME-2.json, …
    files = [f'{out}/{name}.json'] if os.path.exists(f'{out}/{name}.json') else sorted(glob.glob(f'{out}/{name}-*.json'))
    res = [r for f in files for r in json.load(open(f))['results']]
    return {r['command']: r['median'] for r in res} if cmd is None else next(r['median'] for r in res if r['command'] == cmd)

def fenster(name, op):
    for line in open(f'{out}/{name}.txt'):
        if line.startswith(op + ' '):
            return float(line.split()[1])
    raise SystemExit(f'{name}: {op} fehlt')

rows = []
for line in open(f'{out}/zeilen.tsv'):
    label, name, target, extra = line.rstrip('\n').split('\t')
    target = float(target)
    if name.startswith('fenster-'):
        f, op, cname, ccmd = name.split(':')
        k = fenster(f, op)
        if not cname:
            rows.append((label, k, '(absolute)', 1.0, k, target, ''))
            continue
        c = median(cname, ccmd)
        rows.append((label, k, 'kasto-cli', c, k / c, target, ''))
        continue
    m = median(name)
    k = m.pop('kasto')
    best = min(m, key=m.get)
    note = ''
    if extra == 'groesse':
        ks, zs = map(int, open(f'{out}/create.groesse').read().split())
        note = f'size {ks / zs:.3f} × zip (target ≤ 1.01{"" if ks <= 1.01 * zs else ", NOT met"})'
    rows.append((label, k, best, m[best], k / m[best], target, note))

rss = [line.rstrip('\n').split('\t') for line in open(f'{out}/rss.tsv')]
w = max(len(r[0]) for r in rows + rss)
print(f'{"operation":<{w}} | {"Kasto s":>8} | {"best peer":<12} {"s":>8} | ratio | target | met?')
print('-' * (w + 62))
for label, k, peer, p, ratio, target, note in rows:
    met = 'yes' if ratio <= target else 'NO'
    ps = '' if peer == '(absolute)' else f'{p:8.3f}'
    print(f'{label:<{w}} | {k:8.3f} | {peer:<12} {ps:>8} | {ratio:5.2f} | {target:6.2f} | {met:<4} {note}')
print()
print('Peak RSS of one Kasto run (/usr/bin/time -v):')
for label, kb in rss:
    print(f'  {label:<{w}} {int(kb) / 1024:8.1f} MB')
PY
echo
echo "Laufzeit: $((ende - start)) s, davon Bauen $((gebaut - start)) s"
