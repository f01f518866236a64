#!/usr/bin/env bash
# The --log of batch mode read back with a JSON parser (python3's json):
# one object per INPUT, whatever became of it, with many processes at once
# and with two commands adding to one log at the same time; names of any
# bytes given back exactly; "-" for standard output in place of the lines;
# a log that cannot be opened. Then the [K/N] counter, shown on a terminal
# (a pseudo-terminal made by script) and not when standard error is a file.
#
#   batch_log_check.sh PLYCONV SAMPLE.ply
set -euo pipefail
program=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
cd "$work"

# The files: the sample under names with a space, a quote, a byte that is
# not UTF-8, a tab and a second dot; a file that is not PLY; a missing one.
odd=$(printf 'odd\xff\tname.v2')
for name in "knot.ply" "my knot.ply" "it's.ply" "$odd.ply"; do cp "$sample" "$name"; done
printf 'just some text\n' >notes.ply
status=0
"$program" --batch -j3 --log run.jsonl knot.ply k "my knot.ply" "my knot" notes.ply n missing.ply m \
  "it's.ply" "it's" "$odd.ply" "$odd" >out.txt 2>err.txt || status=$?
[ "$status" = 3 ] || fail "-j3 with a refused and a missing file ended with $status, expected 3"
size=$(stat -c %s "$sample")
python3 - "$size" "$odd" <<'PY' || fail "the log of -j3"
import json, os, sys
size, odd = int(sys.argv[1]), os.fsencode(sys.argv[2])
lines = open("run.jsonl", "rb").read().split(b"\n")
assert lines[-1] == b"", "the log does not end with a line end"
records = [json.loads(line) for line in lines[:-1]]
by_input = {os.fsencode(r["input"].encode("utf-8", "surrogateescape").decode("utf-8", "surrogateescape")): r for r in records}
names = [b"knot.ply", b"my knot.ply", b"notes.ply", b"missing.ply", b"it's.ply", odd + b".ply"]
assert sorted(by_input) == sorted(names), sorted(by_input)
assert len(records) == len(names), "a line twice"
for name, base in [(b"knot.ply", b"k"), (b"my knot.ply", b"my knot"), (b"it's.ply", b"it's"), (odd + b".ply", odd)]:
    r = by_input[name]
    assert r["status"] == "converted" and r["exit_status"] == 0 and r["cause"] is None, r
    outputs = [o.encode("utf-8", "surrogateescape") for o in r["outputs"]]
    assert outputs == [base + b".wrl", base + b".iv", base + b".stl"], outputs
    assert all(os.path.getsize(o) > 0 for o in outputs)
    assert (r["vertices"], r["faces"], r["facets"], r["bytes_read"]) == (1536, 3072, 3072, size), r
    assert r["point_cloud"] is False, r
    assert isinstance(r["seconds"], float) and 0 <= r["seconds"] < 60, r
notes = by_input[b"notes.ply"]
assert (notes["status"], notes["exit_status"], notes["cause"]) == ("cannot process", 3, "not a PLY file: text"), notes
assert notes["outputs"] == [], notes
missing = by_input[b"missing.ply"]
assert (missing["status"], missing["exit_status"]) == ("runtime error", 2), missing
assert missing["cause"] == "runtime error 53 at line 93: File not found (no file missing.ply)", missing
# The odd name as JSON: the byte 0xff as the lone surrogate, the tab as \t
# or \u0009, nothing else escaped.
raw = [l for l in lines if b"odd" in l][0]
assert b'"odd\\udcff\\u0009name.v2.ply"' in raw, raw
PY
# The lines of the files that converted, in the order given; the refused
# and the missing file on standard error, one line each, the odd name shown
# as text.
sed -E 's/\([0-9.]+ s\)/(T s)/' out.txt >out.masked
cat >out.expected <<LINES
knot.ply: 1536 vertices, 3072 faces -> k.wrl k.iv k.stl (T s)
my knot.ply: 1536 vertices, 3072 faces -> my knot.wrl my knot.iv my knot.stl (T s)
it's.ply: 1536 vertices, 3072 faces -> it's.wrl it's.iv it's.stl (T s)
odd\xff\x09name.v2.ply: 1536 vertices, 3072 faces -> odd\xff\x09name.v2.wrl odd\xff\x09name.v2.iv odd\xff\x09name.v2.stl (T s)
LINES
cmp -s out.masked out.expected || fail "the lines: $(diff out.expected out.masked)"
cat >err.expected <<'LINES'
plyconv: notes.ply: not a PLY file: text
plyconv: missing.ply: runtime error 53 at line 93: File not found (no file missing.ply)
LINES
cmp -s err.txt err.expected || fail "standard error: $(diff err.expected err.txt)"

# Two commands of 4 processes each adding to one log at the same time:
# every line whole, one per file, added to what was there.
for i in $(seq 12); do cp "$sample" "m$i.ply"; done
pairs_a=() pairs_b=()
for i in $(seq 6); do pairs_a+=("m$i.ply" "a$i"); pairs_b+=("m$((i + 6)).ply" "b$i"); done
"$program" --batch -q -j4 --log run.jsonl "${pairs_a[@]}" &
first=$!
"$program" --batch -q -j4 --log run.jsonl "${pairs_b[@]}" || fail "the second of two commands failed"
wait "$first" || fail "the first of two commands failed"
python3 - <<'PY' || fail "the log two commands added to"
import json
records = [json.loads(line) for line in open("run.jsonl", encoding="utf-8", errors="surrogateescape")]
assert len(records) == 18, len(records)
added = sorted(r["input"] for r in records[6:])
assert added == sorted("m%d.ply" % i for i in range(1, 13)), added
assert all(r["status"] == "converted" for r in records[6:])
PY

# --log -: standard output holds the JSON lines alone.
"$program" --batch --log - -j2 knot.ply s1 notes.ply s2 >stdout.txt 2>/dev/null && fail "notes.ply converted"
python3 - <<'PY' || fail "--log - printed something else on standard output"
import json
records = [json.loads(line) for line in open("stdout.txt")]
assert [r["input"] for r in records] in (["knot.ply", "notes.ply"], ["notes.ply", "knot.ply"]), records
PY

# A log that cannot be opened: status 73, one line, nothing converted.
status=0
"$program" --batch --log nodir/run.jsonl knot.ply never >out.txt 2>err.txt || status=$?
[ "$status" = 73 ] || fail "a log in a missing folder ended with $status"
[ "$(cat err.txt)" = "plyconv: --log nodir/run.jsonl: No such file or directory" ] || fail "its line: $(cat err.txt)"
[ ! -e never.stl ] && [ ! -s out.txt ] || fail "converted without its log"

# The counter: on a terminal standard error shows [K/N] (one process at a
# time: each run shows its place), and with several at once the count of
# files ended; in a file, nothing.
if command -v script >/dev/null; then
  for jobs in 1 2; do
    script -qec "'$program' --batch -j$jobs m1.ply c1 m2.ply c2 m3.ply c3 2>&1 >/dev/null" /dev/null >tty.txt ||
      fail "the run on a terminal failed"
    grep -q '\[3/3\]' tty.txt || fail "-j$jobs on a terminal showed no [3/3]: $(od -c tty.txt | head)"
  done
fi
"$program" --batch -j2 m1.ply c1 m2.ply c2 m3.ply c3 >/dev/null 2>err.txt
[ ! -s err.txt ] || fail "standard error in a file got: $(cat err.txt)"
echo "ok"
