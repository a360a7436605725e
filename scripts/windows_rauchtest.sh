#!/usr/bin/env bash
# The Windows build as a user meets it, under wine on a virtual screen:
#   1. kasto.exe from dist/windows/Kasto opens a sample archive through "Öffnen" (typed into the
#      file dialog), extracts it with "Unzip (alles)" into a new folder, and the files are compared
#      with the originals; a screenshot of the window goes to OUT.png; the splitter window splits
#      the archive with a batch file (OUT-splitter.png), and the SFX window opens (OUT-sfx.png);
#   2. Kasto-Setup.exe /S installs silently, the installed kasto.exe starts and shows its window,
#      the installed kasto-cli.exe lists the archive, and the uninstaller removes everything.
# Usage: scripts/windows_rauchtest.sh DIST OUT.png   (called by scripts/windows.sh --test; needs
# WINEPREFIX set up by it, Xvfb, xdotool, ImageMagick)
set -euo pipefail
dist=$(realpath "$1")
out=$2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
: "${WINEPREFIX:?WINEPREFIX fehlt (scripts/windows.sh --test setzt ihn)}"
export WINEDEBUG=-all

work=$(mktemp -d)
xvfb= app=
aufraeumen() {
  [[ -n $app ]] && kill "$app" 2> /dev/null || true
  "$wineserver" -k > /dev/null 2>&1 || true
  [[ -n $xvfb ]] && kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap aufraeumen EXIT
fehler() { echo "Rauchtest: $*" >&2; import -window root "$work/fehler.png" 2> /dev/null && cp "$work/fehler.png" "${out%.png}-fehler.png"; exit 1; }
winpfad() { echo "Z:${1//\//\\}"; }

# A sample: text, an empty file, a German name, a folder.
mkdir -p "$work/probe/Bilder"
seq 1 20000 > "$work/probe/liste.txt"
: > "$work/probe/leer.txt"
printf 'Viele Grüße!\n' > "$work/probe/Grüße.txt"
head -c 300000 /dev/urandom > "$work/probe/Bilder/zufall.bin"
(cd "$work/probe" && zip -qr "$work/Prüfung.zip" liste.txt leer.txt Grüße.txt Bilder)

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

fenster() {  # fenster TITLE-REGEX [SECONDS]: the id of the visible window whose name matches
  timeout "${2:-60}" xdotool search --sync --onlyvisible --name "$1" 2> /dev/null | head -1
}

# --- 1. open and extract in the window
"$wine" "$dist/Kasto/kasto.exe" > /dev/null 2>&1 &
app=$!
win=$(fenster '^KASTO' 90) || true
[[ -n $win ]] || fehler "das Hauptfenster von kasto.exe erschien nicht"
sleep 2
xdotool windowactivate --sync "$win" 2> /dev/null || true
# "Öffnen" is the second button of the toolbar, "Unzip (alles)" the sixth (72 pixels apart).
xdotool mousemove --window "$win" 107 50 click 1
dialog=$(fenster 'ZIP-Archiv öffnen' 30) || true
[[ -n $dialog ]] || fehler "kein Dateidialog nach \"Öffnen\""
sleep 1
xdotool type --delay 20 "$(winpfad "$work/Prüfung.zip")"
xdotool key Return
title=
for _ in $(seq 200); do
  title=$(xdotool getwindowname "$win")
  [[ $title == *" -> "* ]] && break
  sleep 0.1
done
[[ $title == *" -> "* ]] || fehler "Prüfung.zip wurde nicht gelistet (Titel: $title)"
mkdir "$work/ziel"
xdotool mousemove --window "$win" 395 50 click 1
ordner=$(fenster 'Unzip-Ordner wählen' 30) || true
[[ -n $ordner ]] || fehler "kein Ordnerdialog nach \"Unzip (alles)\""
sleep 1
# Its text field (at 8,200) takes the folder.
xdotool mousemove --window "$ordner" 100 209 click 1
xdotool key ctrl+a
xdotool type --delay 20 "$(winpfad "$work/ziel")"
xdotool key Return
for _ in $(seq 100); do
  [[ -f $work/ziel/Bilder/zufall.bin ]] && break
  sleep 0.1
done
sleep 1
diff -r "$work/probe" "$work/ziel" > /dev/null || fehler "die entpackten Dateien weichen ab"
xdotool mousemove --window "$win" 400 300
sleep 0.5
import -window "$win" "$out"
echo "Rauchtest: Öffnen und Unzip (alles) unter wine in Ordnung ($out)"

# "Splitter" (the seventh button) offers the open archive; "Batchdatei erzeugen ?" (client 7,102)
# ticked and "Splitten" (240,132) write the fragment and the batch file, and no shell script.
xdotool mousemove --window "$win" 467 50 click 1
splitter=$(fenster '^Dateisplitter' 30) || true
[[ -n $splitter ]] || fehler "kein Splitterfenster nach \"Splitter\""
sleep 1
xdotool mousemove --window "$splitter" 20 110 click 1
xdotool mousemove --window "$splitter" 310 146 click 1
for _ in $(seq 100); do
  [[ -f $work/Prüfung.bat ]] && break
  sleep 0.1
done
[[ -f $work/Prüfung.zip._001 && -f $work/Prüfung.bat ]] || fehler "Splitten schrieb kein Fragment und keine Batchdatei"
[[ ! -e $work/Prüfung.sh ]] || fehler "Splitten schrieb unter Windows ein Shell-Skript"
cmp -s "$work/Prüfung.zip" "$work/Prüfung.zip._001" || fehler "das Fragment weicht vom Archiv ab"
sleep 1
import -window root "${out%.png}-splitter.png"
xdotool key Return # the message about the batch file
sleep 0.5
xdotool windowactivate --sync "$splitter" 2> /dev/null || true
xdotool key alt+F4
sleep 1
# "SFX" (the ninth button) opens the SFX window.
xdotool mousemove --window "$win" 611 50 click 1
[[ -n $(fenster 'SFX-Archiv' 30) ]] || fehler "kein SFX-Fenster nach \"SFX\""
sleep 1
import -window root "${out%.png}-sfx.png"
echo "Rauchtest: Splitten (mit Batchdatei) und das SFX-Fenster unter wine in Ordnung"
kill "$app" 2> /dev/null || true
app=
"$wineserver" -k > /dev/null 2>&1 || true

# --- 2. the installer, silently
"$wine" "$dist/Kasto-Setup.exe" /S > /dev/null 2>&1 || fehler "Kasto-Setup.exe /S scheitert"
"$wineserver" -w > /dev/null 2>&1 || true
ziel=$WINEPREFIX/drive_c/Program\ Files/Kasto
[[ -f $ziel/kasto.exe && -f $ziel/Deinstallieren.exe ]] || fehler "nichts installiert in $ziel"
liste=$("$wine" "$ziel/kasto-cli.exe" list "$(winpfad "$work/Prüfung.zip")" 2> /dev/null | tr -d '\r')
grep -q 'Grüße.txt' <<< "$liste" || fehler "das installierte kasto-cli.exe listet nicht: $liste"
"$wine" "$ziel/kasto.exe" > /dev/null 2>&1 &
app=$!
[[ -n $(fenster '^KASTO' 90) ]] || fehler "das installierte kasto.exe zeigt kein Fenster"
kill "$app" 2> /dev/null || true
app=
"$wineserver" -k > /dev/null 2>&1 || true
"$wine" "$ziel/Deinstallieren.exe" /S > /dev/null 2>&1 || true
"$wineserver" -w > /dev/null 2>&1 || true
for _ in $(seq 50); do [[ -e $ziel/kasto.exe ]] || break; sleep 0.2; done
[[ ! -e $ziel/kasto.exe ]] || fehler "der Deinstaller ließ $ziel/kasto.exe zurück"
echo "Rauchtest: Installation, Start und Deinstallation unter wine in Ordnung"
