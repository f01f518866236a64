#!/usr/bin/env bash
# cmake --install into a scratch prefix: the program runs, the manual page
# renders without warnings and covers what it must, the desktop entry starts
# the window program, the sample is the shipped one.
#
#   install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || fail "cmake --install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

[ -x "$prefix/bin/plyconv" ] || fail "no bin/plyconv"
"$prefix/bin/plyconv" --version | grep -q '^plyconv [0-9]' || fail "the installed program does not run"

page=$prefix/share/man/man1/plyconv.1
[ -f "$page" ] || fail "no manual page"
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
text=$(groff -man -Tutf8 -rLL=300n -P-c -P-b -P-u "$page" 2>/dev/null | tr -s " \n" "  ")
for want in "THE DIALOGUE" "--batch" "--terminal" "TERMINAL MODE" "EXIT STATUS" "OUTPUT FORMATS" \
            "VRML 2.0" "Inventor 2.0" "binary STL" "Press any key to continue"; do
  grep -qF -- "$want" <<<"$text" || fail "the manual page does not mention '$want'"
done

entry=$prefix/share/applications/plyconv.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=plyconv' "$entry" || fail "the desktop entry does not start plyconv"
grep -qx 'Terminal=false' "$entry" || fail "the desktop entry asks for a terminal"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is not an application"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
fi

cmp -s "$prefix/share/doc/plyconv/examples/knot.ply" "$source_dir/samples/knot.ply" || fail "the installed sample differs"
echo "ok: installed program, manual page, desktop entry and sample"
