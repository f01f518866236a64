#!/usr/bin/env bash
# cmake --install into a scratch prefix: the program runs, the manual page
# renders without warnings and covers what it must, the desktop entry starts
# the window program in the home folder and opens PLY files, the icon, the
# PLY file type, the completion, copyright and changelog are in place, the
# sample is the shipped one.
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
[ -x "$prefix/libexec/plyconv/plyconv_window" ] || fail "no libexec/plyconv/plyconv_window, the window program"
# The window program is the one that needs the display libraries.
ldd "$prefix/bin/plyconv" | grep -q 'libGL\|libglut\|libX11' && fail "bin/plyconv loads display libraries"
"$prefix/bin/plyconv" --version | grep -q '^plyconv [0-9]' || fail "the installed program does not run"

page=$prefix/share/man/man1/plyconv.1.gz
[ -f "$page" ] || fail "no manual page"
warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
text=$(zcat "$page" | groff -man -Tutf8 -rLL=300n -P-c -P-b -P-u 2>/dev/null | tr -s " \n" "  ")
for want in "THE DIALOGUE" "--batch" "--terminal" "TERMINAL MODE" "EXIT STATUS" "OUTPUT FORMATS" \
            "VRML 2.0" "Inventor 2.0" "binary STL" "Press any key to continue" \
            "folder it was started from" "home folder" "FILE.ply" "-j N" "the highest of them"; do
  grep -qF -- "$want" <<<"$text" || fail "the manual page does not mention '$want'"
done

entry=$prefix/share/applications/plyconv.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'TryExec=plyconv' "$entry" || fail "the desktop entry does not try plyconv"
# (What the Exec line does, started as a desktop starts it, the package
# test checks: tests/package/package_check.sh.)
grep -q '^Exec=.*plyconv.* %f$' "$entry" || fail "the desktop entry does not start plyconv with a file"
grep -qx 'Icon=plyconv' "$entry" || fail "the desktop entry has no icon"
grep -qx 'MimeType=model/x-ply;' "$entry" || fail "the desktop entry does not open PLY files"
grep -qx 'Categories=Graphics;3DGraphics;Utility;' "$entry" || fail "the desktop entry's categories"
grep -qx 'Terminal=false' "$entry" || fail "the desktop entry asks for a terminal"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is not an application"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
fi

cmp -s "$prefix/share/doc/plyconv/examples/knot.ply" "$source_dir/samples/knot.ply" || fail "the installed sample differs"

icon=$prefix/share/icons/hicolor/128x128/apps/plyconv.png
[ -f "$icon" ] || fail "no icon"
# The PNG signature and an image header of 128 by 128 pixels.
[ "$(head -c 24 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a0000000d494844520000008000000080 ] ||
  fail "the icon is no PNG of 128x128 pixels"
grep -q '<mime-type type="model/x-ply">' "$prefix/share/mime/packages/plyconv.xml" || fail "no PLY file type"
grep -q '<glob pattern="\*.ply"/>' "$prefix/share/mime/packages/plyconv.xml" || fail "the PLY type has no *.ply"
grep -q '^complete -F _plyconv plyconv$' "$prefix/share/bash-completion/completions/plyconv" || fail "no completion"
grep -q 'GNU General Public License' "$prefix/share/doc/plyconv/copyright" || fail "no copyright file"
zcat "$prefix/share/doc/plyconv/changelog.gz" | head -n 1 | grep -q '^plyconv (' || fail "no changelog"
echo "ok: installed program, manual page, desktop entry, icon, file type, completion, copyright and sample"
