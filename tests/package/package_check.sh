#!/usr/bin/env bash
# The Debian package, as a user meets it: cpack makes it; its control fields
# and contents are checked (dpkg-deb -f, dpkg-deb -c), desktop-file-validate
# and lintian find no error; dpkg -i installs it; the installed program
# converts the installed sample in batch mode, in a terminal (tmux) and in
# its window (Xvfb, started from another folder, a relative name typed);
# the desktop entry opens a PLY file in the window from the user's home
# folder; apt-get remove takes it away and nothing of it is left.
#
#   package_check.sh BUILD_DIR SOURCE_DIR E2E_BIN_DIR
#
# It installs into /usr, so it runs only as root, and not where a plyconv
# package or /usr/bin/plyconv is there already (it would replace and then
# remove it). The package is removed again on every way out of the script.
set -euo pipefail
build=$1
source_dir=$2
e2e_bin=$3
check=$e2e_bin/e2e_screen_check

skip() {
  echo "skipped: $*"
  exit 77
}

# Left installed by a run of this test that was killed before its clean-up.
marker=/var/tmp/plyconv-package-test.installed
package_installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' plyconv 2>/dev/null || true)" = installed ]; }

# Runs a dpkg or apt-get command, its output into the file $1; while another
# process holds the package database's lock, tries again, for up to 5
# minutes.
with_dpkg_lock() {
  local log=$1 i
  shift
  for i in $(seq 300); do
    "$@" >"$log" 2>&1 && return 0
    grep -qiE 'could not get lock|frontend lock|locked by another process' "$log" || return 1
    sleep 1
  done
  return 1
}

[ "$(id -u)" = 0 ] || skip "the package test installs into /usr and runs only as root"
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps apt-get lintian desktop-file-validate readelf tmux gio \
            Xvfb xdotool xwd xprop xwininfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh)"
done
if [ -e "$marker" ] && package_installed; then
  with_dpkg_lock "$marker.log" dpkg -r plyconv || { cat "$marker.log" >&2; exit 1; }
fi
rm -f "$marker" "$marker.log"
package_installed && skip "a plyconv package is installed on this machine: the test would replace and remove it"
[ -e /usr/bin/plyconv ] && skip "/usr/bin/plyconv exists: the test would replace and remove it"

# shellcheck source=../e2e/e2e_lib.sh
source "$source_dir/tests/e2e/e2e_lib.sh"
work=$e2e_work
tmux_socket=$work/tmux.sock

package_cleanup() {
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  e2e_cleanup_programs
  if [ -e "$marker" ]; then
    # Kept when the removal fails: the next run removes the package first.
    if with_dpkg_lock "$work/cleanup.log" dpkg -r plyconv; then
      rm -f "$marker"
    else
      cat "$work/cleanup.log" >&2
    fi
  fi
  rm -rf "$work"
}
# The X server and the programs this script started, by process id.
e2e_cleanup_programs() {
  local pid
  for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${e2e_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  e2e_pids=()
}
trap package_cleanup EXIT
trap 'exit 1' INT TERM HUP

version=$("$build/app/plyconv" --version | awk '{print $2}')
architecture=$(dpkg --print-architecture)
reference=$work/reference
mkdir -p "$reference"
cp "$source_dir/samples/knot.ply" "$reference/"
(cd "$reference" && "$build/app/plyconv" --batch knot.ply knot >/dev/null) || fail "the built program does not convert the sample"

# Fails unless FOLDER holds knot.wrl, knot.iv and knot.stl exactly as the
# built program makes them from the sample, and beside them only what it
# held before (FILES...): no temporary file is left.
expect_knot_outputs() {
  local folder=$1 what=$2 suffix
  shift 2
  for suffix in wrl iv stl; do
    cmp -s "$folder/knot.$suffix" "$reference/knot.$suffix" || fail "$what: knot.$suffix differs from the built program's"
  done
  local want have
  want=$(printf '%s\n' knot.wrl knot.iv knot.stl "$@" | sort)
  have=$(ls "$folder" | sort)
  [ "$have" = "$want" ] || fail "$what: the folder holds $(echo $have), expected $(echo $want)"
}

# --- the package and what it holds ----------------------------------------

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/deb/plyconv_${version}_${architecture}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = plyconv ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program says $version"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
grep -q '^[^<]\+ <[^>]\+@[^>]\+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description: $(field Description)"

# Depends, as computed: every library the programs link directly, by the
# package that holds it on this machine, with a lowest version for libc6.
# plyconv itself is linked statically (no program loader, no library); the
# window program loads the X, OpenGL and C libraries.
depends=$(field Depends)
grep -q 'libc6 (>= ' <<<"$depends" || fail "Depends names no version of libc6: $depends"
readelf -l "$build/app/plyconv" | grep -q INTERP && fail "plyconv names a program loader: it is not static"
window_program=$build/app/plyconv_window
# ldd names most libraries "name => path", the program loader by its path.
ldd "$window_program" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}
  $1 ~ /^\// {n = split($1, part, "/"); print part[n], $1}' >"$work/libraries"
needed=$(readelf -d "$window_program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || fail "readelf finds no library the window program needs"
grep -q '^libc\.so' <<<"$needed" || fail "the window program does not name the C library: $needed"
for library in $needed; do
  path=$(awk -v l="$library" '$1 == l {print $2}' "$work/libraries")
  [ -n "$path" ] || fail "ldd does not find $library"
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) ||
    fail "no package holds $library ($path)"
  owner=${owner%%:*}
  grep -qE "(^|, |\| )${owner//+/\\+}( |,|$)" <<<"$depends" || fail "Depends lacks $owner (for $library): $depends"
done

# The files, exactly, all root's, the program executable and stripped.
dpkg-deb -c "$deb" >"$work/contents"
grep -v '^d' "$work/contents" | awk '{print $NF}' | sort >"$work/files"
sort >"$work/files.expected" <<EOF
./usr/bin/plyconv
./usr/libexec/plyconv/plyconv_window
./usr/share/applications/plyconv.desktop
./usr/share/bash-completion/completions/plyconv
./usr/share/doc/plyconv/changelog.gz
./usr/share/doc/plyconv/copyright
./usr/share/doc/plyconv/examples/README.md
./usr/share/doc/plyconv/examples/knot.ply
./usr/share/icons/hicolor/128x128/apps/plyconv.png
./usr/share/lintian/overrides/plyconv
./usr/share/man/man1/plyconv.1.gz
./usr/share/mime/packages/plyconv.xml
EOF
diff -u "$work/files.expected" "$work/files" >&2 || fail "the package holds other files than these (diff above)"
awk '$2 != "root/root" {print}' "$work/contents" | grep . >&2 && fail "files not owned by root (above)"
for program in ./usr/bin/plyconv ./usr/libexec/plyconv/plyconv_window; do
  grep -q "^-rwxr-xr-x .* $program\$" "$work/contents" || fail "$program is not executable"
done
[ "$(grep -v '^d' "$work/contents" | grep -c -v '^-rw-r--r-- \|/usr/bin/plyconv$\|/plyconv_window$')" = 0 ] ||
  fail "a data file is not -rw-r--r--: $(cat "$work/contents")"

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
for program in usr/bin/plyconv usr/libexec/plyconv/plyconv_window; do
  grep -q '\.symtab' <<<"$(readelf -S "$unpacked/$program")" && fail "$program is not stripped"
done
cmp -s "$unpacked/usr/share/doc/plyconv/examples/knot.ply" "$source_dir/samples/knot.ply" || fail "the sample differs"
cmp -s "$unpacked/usr/share/applications/plyconv.desktop" "$source_dir/doc/plyconv.desktop" ||
  fail "the desktop entry differs"
cmp -s "$unpacked/usr/share/icons/hicolor/128x128/apps/plyconv.png" "$source_dir/doc/plyconv.png" ||
  fail "the icon differs"
zcat "$unpacked/usr/share/man/man1/plyconv.1.gz" | cmp -s - "$source_dir/doc/plyconv.1" || fail "the manual page differs"
last_entry=$(zcat "$unpacked/usr/share/doc/plyconv/changelog.gz" | sed -n 1p)
grep -q "^plyconv ($version) " <<<"$last_entry" || fail "the changelog's last entry is not for $version: $last_entry"

desktop-file-validate "$unpacked/usr/share/applications/plyconv.desktop" >"$work/validate.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/validate.log")"
grep -v ': hint: ' "$work/validate.log" | grep . && fail "desktop-file-validate warns (above)"
# lintian: errors fail the test; its warnings go to the test's output.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(cat "$work/lintian.log")"
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /' || true

# --- installed ------------------------------------------------------------

: >"$marker"
with_dpkg_lock "$work/dpkg.log" dpkg -i "$deb" || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
package_installed || fail "dpkg -i did not install the package"
[ "$(command -v plyconv)" = /usr/bin/plyconv ] || fail "plyconv on the PATH is $(command -v plyconv)"
[ "$(plyconv --version)" = "plyconv $version" ] || fail "the installed program says $(plyconv --version)"
examples=/usr/share/doc/plyconv/examples

# The file manager's view: a .ply file is of the package's type, and the
# desktop entry is among the programs that open it. The copy has no
# extension, so its type comes from its first bytes alone (other packages
# claim extensions such as .dat for types of their own).
cp "$examples/knot.ply" "$work/typed"
type_info=$(gio info -a standard::content-type "$work/typed")
grep -q 'content-type: model/x-ply$' <<<"$type_info" || fail "a PLY file is not of type model/x-ply: $type_info"
grep -q 'Polygon File Format' /usr/share/mime/model/x-ply.xml || fail "the MIME database lacks plyconv's PLY type"
openers=$(gio mime model/x-ply)
grep -q 'plyconv.desktop' <<<"$openers" || fail "plyconv does not open model/x-ply: $openers"

# Batch mode, in a folder of the user's.
mkdir -p "$work/batch"
cp "$examples/knot.ply" "$work/batch/"
(cd "$work/batch" && plyconv --batch knot.ply knot >"$work/batch.out") || fail "the installed batch run failed"
expect_knot_outputs "$work/batch" "batch mode" knot.ply

# The terminal, in a tmux pane of 80x25 without a display.
mkdir -p "$work/term"
cp "$examples/knot.ply" "$work/term/"
printf 'set -g status off\nset -g history-limit 0\n' >"$work/tmux.conf"
tm() { tmux -S "$tmux_socket" -f "$work/tmux.conf" "$@"; }
pane_row() { tm capture-pane -p -t =t: | sed -n "${1}p"; }
wait_pane_row() {
  local i
  for i in $(seq 100); do
    [ "$(pane_row "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "terminal: row $1 is '$(pane_row "$1")', expected '$2'; the pane: $(tm capture-pane -p -t =t:)"
}
LANG=C.UTF-8 LC_ALL=C.UTF-8 tm -u new-session -d -x 80 -y 25 -s t \
  "cd '$work/term' && env -u DISPLAY plyconv --terminal 2>'$work/term.err'; echo \$? >'$work/term.status'; exec sleep 600"
wait_pane_row 10 "?"
tm send-keys -t =t: -l knot.ply
tm send-keys -t =t: Enter
wait_pane_row 12 "?"
tm send-keys -t =t: -l knot
tm send-keys -t =t: Enter
wait_pane_row 25 "Press any key to continue"
tm send-keys -t =t: -l x
for i in $(seq 100); do
  [ -s "$work/term.status" ] && break
  sleep 0.1
done
[ "$(cat "$work/term.status" 2>/dev/null)" = 0 ] || fail "terminal: exit status '$(cat "$work/term.status" 2>/dev/null)'"
tm kill-server
expect_knot_outputs "$work/term" "terminal" knot.ply

# The window program, started from a folder of the user's: a relative name
# is looked up there, the outputs go there, nothing to /usr/bin.
e2e_start_display
mkdir -p "$work/win"
cp "$examples/knot.ply" "$work/win/"
(cd "$work/win" && exec plyconv >"$work/win.out" 2>"$work/win.err") &
window_pid=$!
e2e_pids+=("$window_pid")

# Waits for a window "Untitled", moves it into view, gives it the keyboard
# and waits until the first question waits for its answer; sets win.
window_at_the_first_question() {
  local i
  win=$(e2e_wait_window '^Untitled$')
  xdotool windowmove "$win" 0 0
  e2e_focus "$win"
  for i in $(seq 200); do
    e2e_shot "$win" "$work/shot.xwd"
    [[ $("$check" read "$work/shot.xwd" | sed -n 10p) == '?'* ]] && return 0
    sleep 0.1
  done
  fail "window: no first question"
}
# Waits until row N of the window reads TEXT.
wait_window_row() {
  local i
  for i in $(seq 200); do
    e2e_shot "$win" "$work/shot.xwd"
    [ "$("$check" read "$work/shot.xwd" | sed -n "${1}p")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "window: row $1 is '$("$check" read "$work/shot.xwd" | sed -n "${1}p")', expected '$2'"
}

window_at_the_first_question
xdotool type --delay 20 knot.ply
xdotool key Return
wait_window_row 12 "?"
xdotool type --delay 20 knot
xdotool key Return
wait_window_row 25 "Press any key to continue"
expect_knot_outputs "$work/win" "window" knot.ply
ls /usr/bin/knot.* /usr/bin/*.tmp >/dev/null 2>&1 && fail "window: files written into /usr/bin"
xdotool key Return
e2e_wait_exit "$window_pid" 10
[ "$e2e_exit_code" = 0 ] || fail "window: exit code $e2e_exit_code; $(cat "$work/win.err")"

# The desktop entry opening a PLY file from another folder, as a file
# manager does, launched from / : the name is typed at the first question,
# the output base typed relative lands in the home folder.
home=$work/home
mkdir -p "$home" "$work/meshes"
cp "$examples/knot.ply" "$work/meshes/"
(cd / && HOME=$home gio launch /usr/share/applications/plyconv.desktop "$work/meshes/knot.ply") ||
  fail "gio launch failed"
window_at_the_first_question
wait_window_row 10 "? $work/meshes/knot.ply"
wait_window_row 12 "?"
xdotool type --delay 20 knot
xdotool key Return
wait_window_row 25 "Press any key to continue"
expect_knot_outputs "$home" "desktop entry"
xdotool key Return
for i in $(seq 100); do
  e2e_window_exists "$win" || break
  sleep 0.1
done
e2e_window_exists "$win" && fail "desktop entry: the window did not end"
e2e_cleanup_programs

# --- removed --------------------------------------------------------------

with_dpkg_lock "$work/remove.log" apt-get remove -y plyconv || fail "apt-get remove failed: $(cat "$work/remove.log")"
rm -f "$marker"
package_installed && fail "still installed after apt-get remove"
# Not even its configuration files: dpkg has forgotten it.
status=$(dpkg-query -W -f='${db:Status-Status}' plyconv 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still holds the package as '$status'"
while read -r file; do
  [ ! -e "/${file#./}" ] || fail "left behind: /${file#./}"
done <"$work/files"
[ ! -e /usr/share/doc/plyconv ] || fail "left behind: /usr/share/doc/plyconv"
# The MIME database keeps model/x-ply where another package defines it too,
# but nothing of the package's own definition.
if [ -f /usr/share/mime/model/x-ply.xml ]; then
  grep -q 'Polygon File Format' /usr/share/mime/model/x-ply.xml && fail "the MIME database still holds plyconv's PLY type"
fi
if [ -f /usr/share/applications/mimeinfo.cache ]; then
  grep -q plyconv /usr/share/applications/mimeinfo.cache && fail "the desktop database still names plyconv"
fi
command -v plyconv >/dev/null && fail "plyconv still on the PATH"
echo "ok: package built, checked, installed, used in batch, terminal and window, removed"
