#!/usr/bin/env bash
# Makes the README's picture of the colours: the sample knot with a colour
# per vertex (a rainbow along the tube, added to samples/knot.ply), converted
# by the built program once with --no-colours (grey, as before colours were
# kept) and once with its colours, each .wrl rendered by view3dscene, a VRML
# browser, under a private X server (xvfb-run); the two pictures side by
# side, grey on the left, as one PNG (netpbm).
#
#   scripts/colour_picture.sh [PROGRAM [OUTPUT.png]]
#
# Defaults: build/app/plyconv and doc/colours-kept.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$top/build/app/plyconv}
output=${2:-$top/doc/colours-kept.png}
for tool in python3 xvfb-run view3dscene pngtopnm pnmscale pnmcat pnmtopng; do
  command -v "$tool" >/dev/null || { echo "colour_picture.sh: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "colour_picture.sh: no program at $program (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The knot's 128 rings of 12 vertices, each ring's vertices in one colour of
# a rainbow that goes once round the knot.
python3 - "$top/samples/knot.ply" "$work/knot.ply" <<'EOF'
import colorsys
import struct
import sys

data = open(sys.argv[1], "rb").read()
end = data.index(b"end_header\n") + len(b"end_header\n")
header = data[:end].decode("ascii").splitlines()
vertices = int(next(line.split()[2] for line in header if line.startswith("element vertex")))
colour_lines = ["property uchar red", "property uchar green", "property uchar blue"]
at = header.index("property float z") + 1
header[at:at] = colour_lines
body = bytearray()
for i in range(vertices):
    r, g, b = colorsys.hsv_to_rgb((i // 12) / 128.0, 0.85, 1.0)
    body += data[end + 12 * i:end + 12 * i + 12] + bytes([round(255 * r), round(255 * g), round(255 * b)])
body += data[end + 12 * vertices:]
open(sys.argv[2], "wb").write(("\n".join(header) + "\n").encode("ascii") + bytes(body))
EOF

(cd "$work" && "$program" --batch --no-colours knot.ply grey >/dev/null && "$program" --batch knot.ply coloured >/dev/null)
for name in grey coloured; do
  # view3dscene keeps its settings in the home folder: a scratch one.
  (cd "$work" && HOME=$work xvfb-run -a view3dscene "$name.wrl" --geometry 640x480 --screenshot 0 "$name.png" \
    >"$work/$name.log" 2>&1) || { cat "$work/$name.log" >&2; exit 1; }
  pngtopnm "$work/$name.png" | pnmscale -width 400 >"$work/$name.pnm"
done
pnmcat -lr -white "$work/grey.pnm" "$work/coloured.pnm" | pnmtopng >"$output"
echo "colour_picture.sh: wrote $output"
