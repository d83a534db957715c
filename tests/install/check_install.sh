#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION SOURCE_DIR
# Installs BUILD_DIR under a temporary DESTDIR with the prefix /usr, then checks the tree with
# the tools a desktop and a packager use: both programs run from there, desktop-file-validate,
# appstreamcli, man, and the icon sizes read from the PNG headers.
set -euo pipefail
build_dir=$1
version=$2
source_dir=$3
app_id=org.norvalis.Norvalis

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$root cmake --install "$build_dir" --prefix /usr >"$work/install.log" || {
  cat "$work/install.log" >&2; exit 1; }
usr=$root/usr

# Both programs: their version first, then the commit when the source is a checkout; nothing
# left pointing into the build tree.
commit=$(git -C "$source_dir" rev-parse --short=12 HEAD 2>/dev/null || true)
for program in norvalis norvalis-cli; do
  binary=$usr/bin/$program
  [ -x "$binary" ] || { fail "$program not installed in bin/"; continue; }
  output=$("$binary" --version) || fail "$program --version exits with $?"
  first_line=${output%%$'\n'*}
  [ "$first_line" = "$program $version" ] || fail "$program --version says '$first_line'"
  if [ -n "$commit" ]; then
    grep -qE "^commit $commit(-dirty)?\$" <<<"$output" || fail "$program --version does not name the commit $commit: $output"
  fi
  if readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -q "$build_dir"; then
    fail "$program keeps a run path into the build tree"
  fi
done

# norvalis-cli hands report, export, mail, texts and the live link of --accessory to its
# documents program under libexec; the light commands load no Qt, libpq nor libcurl, and the
# window loads libpq and libcurl only when the team database or a mail needs them.
documents_program=$usr/libexec/norvalis/norvalis-cli-documents
[ -x "$documents_program" ] || fail "norvalis-cli-documents not installed in libexec/norvalis/"
"$usr/bin/norvalis-cli" texts --hex /dev/null >"$work/texts.out" 2>"$work/texts.err" ||
  fail "the installed norvalis-cli texts exits with $?: $(cat "$work/texts.err")"
"$usr/bin/norvalis-cli" decode --accessory sim --count 1 >"$work/link.out" 2>"$work/link.err" ||
  fail "the installed norvalis-cli decode --accessory exits with $?: $(cat "$work/link.err")"
[ "$(grep -c '"iFunction"' "$work/link.out")" = 1 ] ||
  fail "the installed norvalis-cli decode --accessory sim --count 1 printed: $(cat "$work/link.out")"
readelf -d "$usr/bin/norvalis-cli" | grep -qE 'NEEDED.*lib(Qt6|curl|pq)' &&
  fail "norvalis-cli loads Qt, libpq or libcurl at start: $(readelf -d "$usr/bin/norvalis-cli" | grep NEEDED)"
readelf -d "$usr/bin/norvalis" | grep -qE 'NEEDED.*lib(curl|pq)' &&
  fail "norvalis loads libpq or libcurl at start"

desktop=$usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
# Every Exec line of the entry and its actions starts a program that was installed.
while IFS= read -r exec_line; do
  program=${exec_line#Exec=}
  program=${program%% *}
  [ -x "$usr/bin/$program" ] || fail "the desktop entry runs '$program', which is not installed"
done < <(grep '^Exec=' "$desktop")

appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"

# The manual pages render without a roff warning and show every option and command of --help.
for program in norvalis norvalis-cli; do
  page=$usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || { fail "no manual page $program.1.gz"; continue; }
  MANWIDTH=200 man --warnings -l "$page" >"$work/$program.txt" 2>"$work/$program.err" ||
    fail "man -l $program.1.gz exits with $?"
  [ -s "$work/$program.err" ] && fail "man -l $program.1.gz warns: $(cat "$work/$program.err")"
  grep -q '^SYNOPSIS' "$work/$program.txt" || fail "$program(1) has no SYNOPSIS"
  help=$("$usr/bin/$program" --help)
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "$option" "$work/$program.txt" || fail "$program(1) lacks $option of --help"
  done
  for command in $(sed -n '/^commands:$/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p' <<<"$help"); do
    grep -qE "^ +$command\$" "$work/$program.txt" || fail "$program(1) has no part for the command $command"
  done
done

# The icon: our SVG and the PNGs at the size of their folder.
[ -s "$usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
for size in 48 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$png" ] || { fail "no ${size}x${size} icon"; continue; }
  dimensions=$(python3 -c '
import struct, sys
header = open(sys.argv[1], "rb").read(24)
assert header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", "not a PNG"
print("%dx%d" % struct.unpack(">II", header[16:24]))' "$png") || fail "$png is not a PNG"
  [ "$dimensions" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dimensions"
done

rules=$usr/lib/udev/rules.d/70-norvalis.rules
for kernel in ttyUSB ttyACM rfcomm; do
  grep -qE "KERNEL==\"$kernel\[0-9\]\*\".*TAG\+=\"uaccess\"" "$rules" || fail "the udev rule does not open $kernel* to the seat's user"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "install tree checked: $(find "$root" -type f | wc -l) files"
