#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build folder, unpacks it into a scratch root and checks what
# it installs: the layout, its dependencies, the menu entry and AppStream metadata, lintian, the
# unpacked command line on fixture workbooks (every mode, and a workbook that fails), and the
# unpacked window opened with a workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(cd "${ORVELLE_BUILD_DIR:-build}" && pwd)
FIXTURES=$(cd "${ORVELLE_FIXTURES_DIR:-../shared/fixtures/workbooks}" && pwd)
SCRATCH=$(mktemp -d)
WINDOW_PID=
cleanup() {
  if [ -n "$WINDOW_PID" ]; then kill "$WINDOW_PID" 2>/dev/null || true; wait "$WINDOW_PID" 2>/dev/null || true; fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

echo "== building the package"
rm -f "$BUILD_DIR"/orvelle_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD_DIR"/orvelle_*.deb)
ROOT=$SCRATCH/root
dpkg-deb -x "$DEB" "$ROOT"

echo "== layout"
ID=example.kestrane.Orvelle
for f in usr/lib/orvelle/orvelle usr/lib/orvelle/HAND-M.CUR usr/lib/orvelle/drag.ico \
         "usr/lib/orvelle/Samples/Household Budget.xlsx" "usr/lib/orvelle/Samples/Quarterly Sales.xlsx" \
         "usr/lib/orvelle/Samples/Wide Inventory.xlsx" usr/bin/kestrane-printer \
         usr/share/applications/$ID.desktop usr/share/metainfo/$ID.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$ID.svg etc/xdg/printers/printers.list \
         usr/share/doc/orvelle/copyright usr/share/doc/orvelle/changelog.gz \
         usr/share/man/man1/orvelle.1.gz usr/share/man/man1/kestrane-printer.1.gz; do
  [ -f "$ROOT/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$ID.png
  [ "$(file -b "$png" | cut -d, -f2 | tr -d ' ')" = "${size}x${size}" ] || fail "$png is not ${size}x${size}: $(file -b "$png")"
done
[ "$(readlink "$ROOT/usr/bin/orvelle")" = ../lib/orvelle/orvelle ] || fail "/usr/bin/orvelle does not link to the program"
[ -x "$ROOT/usr/lib/orvelle/orvelle" ] && [ -x "$ROOT/usr/bin/kestrane-printer" ] || fail "programs not executable"
dpkg-deb --ctrl-tarfile "$DEB" | tar -xO ./conffiles | grep -qx /etc/xdg/printers/printers.list \
  || fail "the system printer list is not a conffile"

echo "== dependencies"
depends=$(dpkg-deb -f "$DEB" Depends)
for p in libreoffice-calc fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea fonts-droid-fallback \
         qt6-qpa-plugins libqt6widgets6 libuno-cppu3; do
  grep -qw -- "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done

echo "== validators"
desktop-file-validate "$ROOT/usr/share/applications/$ID.desktop"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$ID.metainfo.xml"
lintian --fail-on error "$DEB"

echo "== the unpacked command line"
export HOME=$SCRATCH/home XDG_CONFIG_HOME=$SCRATCH/config XDG_CACHE_HOME=$SCRATCH/cache \
       XDG_DATA_HOME=$SCRATCH/data TMPDIR=$SCRATCH/tmp XDG_CONFIG_DIRS=$ROOT/etc/xdg
mkdir -p "$HOME" "$TMPDIR" "$SCRATCH/in/sub"
cp "$FIXTURES/Book1.xlsx" "$FIXTURES/SimpleWithPrintArea.xls" "$SCRATCH/in/"
cp "$FIXTURES/any_sheets.xlsx" "$SCRATCH/in/sub/"
cp "$FIXTURES/password.xls" "$SCRATCH/"
"$ROOT/usr/bin/kestrane-printer" list | grep -qx "Kestrane PDF Writer on CPW2:" \
  || fail "the printer installed for every user is not listed"
orvelle() { env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/orvelle" "$@"; }
expect() { # expect STATUS FOLDER "PDF..." -- ARGUMENTS
  local status=$1 folder=$2 pdfs=$3; shift 4
  mkdir -p "$folder"
  local rc=0
  orvelle "$@" 2>"$SCRATCH/err" || rc=$?
  cat "$SCRATCH/err"
  [ "$rc" = "$status" ] || fail "orvelle $* exited $rc, not $status"
  local made
  made=$(cd "$folder" && find . -name '*.pdf' | sed 's|^\./||' | LC_ALL=C sort | paste -sd'|')
  [ "$made" = "$pdfs" ] || fail "orvelle $* made '$made', not '$pdfs'"
  local pdf
  for pdf in "$folder"/*.pdf; do
    [ -e "$pdf" ] || continue
    [ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "$pdf is no PDF"
  done
}
expect 0 "$SCRATCH/all" "Book1.pdf|SimpleWithPrintArea.pdf|any_sheets.pdf" -- --export --to "$SCRATCH/all" "$SCRATCH/in"
expect 0 "$SCRATCH/active" "Book1 - Sheet1.pdf|SimpleWithPrintArea - Sheet1.pdf|any_sheets - Visible.pdf" -- \
  --export --mode active --naming both --to "$SCRATCH/active" "$SCRATCH/in"
expect 0 "$SCRATCH/each" "Book1_1.pdf|Book1_2.pdf|SimpleWithPrintArea_1.pdf|any_sheets_1.pdf" -- \
  --export --mode each --to "$SCRATCH/each" "$SCRATCH/in"
expect 0 "$SCRATCH/in/sub" "any_sheets - Visible.pdf" -- --export --mode each --naming both --beside "$SCRATCH/in/sub"
expect 1 "$SCRATCH/failed" "Book1.pdf" -- --export --to "$SCRATCH/failed" "$SCRATCH/password.xls" "$SCRATCH/in/Book1.xlsx"
grep -q "^orvelle: error: .*/password\.xls: The file 'password\.xls' is password-protected\. [^(]*$" "$SCRATCH/err" \
  || fail "no report line for the failed workbook"
expect 1 "$SCRATCH/verbose" "" -- --export --verbose --to "$SCRATCH/verbose" "$SCRATCH/password.xls"
grep -q "^orvelle: error: .*password.* at line 124)$" "$SCRATCH/err" || fail "--verbose does not say where"
printf 'not it\npassword\n' | expect 0 "$SCRATCH/opened" "password.pdf" -- \
  --export --password-file - --to "$SCRATCH/opened" "$SCRATCH/password.xls"
expect 2 "$SCRATCH/refused" "" -- --export --mode block --to "$SCRATCH/refused" "$SCRATCH/in"
[ ! -e "$HOME/.config/Kestrane" ] && [ ! -e "$XDG_CONFIG_HOME/Kestrane" ] || fail "the command line wrote settings"

echo "== the unpacked window, opened with a workbook"
QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/orvelle" "$SCRATCH/in/Book1.xlsx" "$SCRATCH/gone.xlsx" \
  >"$SCRATCH/window.out" 2>"$SCRATCH/window.err" &
WINDOW_PID=$!
sleep 8
kill -0 "$WINDOW_PID" 2>/dev/null || { cat "$SCRATCH/window.err"; fail "the window did not stay up"; }
grep -qx "orvelle: skipped $SCRATCH/gone.xlsx: no such file or folder" "$SCRATCH/window.err" \
  || { cat "$SCRATCH/window.err"; fail "no line for the missing path"; }
echo "check-package: all good ($DEB)"
