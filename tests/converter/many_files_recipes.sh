#!/usr/bin/env bash
# Runs every command of the README's "Many files" section (its indented
# lines), each in a fresh folder of PLY files with plyconv on the PATH, and
# checks that it converted every file to exactly what a lone batch run
# writes (beside the file, or in the folder out for a recipe with "-o out"),
# left nothing else behind and ended with status 0. The GNU parallel
# recipe for several machines runs for real, over ssh: an ssh server of the
# test's own on this machine (tests/support/ssh_server.sh) with two logins,
# h1 and h2, each working in a folder of its own, stand for its hosts; the
# files travel there and back, and nothing is left there.
#
# Then the Slurm job array of "On a cluster": its task script run by hand
# for each line of the list, SLURM_ARRAY_TASK_ID set, and the gathered log
# read back with a JSON parser.
#
#   many_files_recipes.sh README PLYCONV SAMPLE.ply
set -euo pipefail
readme=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v parallel >/dev/null || fail "GNU parallel is not installed (scripts/packages.txt)"
command -v rsync >/dev/null || fail "rsync is not installed (scripts/packages.txt)"
command -v python3 >/dev/null || fail "python3 is not installed (scripts/packages.txt)"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/ssh_server.sh
. "$here/../support/ssh_server.sh"
trap 'ssh_server_stop; rm -rf "$work"' EXIT

# The commands: the indented lines between "## Many files" and the next
# section.
mapfile -t recipes < <(awk '/^## /{inside = ($0 == "## Many files")} inside && /^    [^ ]/{sub(/^    /, ""); print}' "$readme")
[ ${#recipes[@]} -ge 4 ] || fail "the README's Many files section shows ${#recipes[@]} commands, expected at least 4"
printf '%s\n' "${recipes[@]}" | grep -q -- '--sshlogin' || fail "no recipe for several machines (--sshlogin)"

# The meshes: the sample under four names, with a space, a second dot, and
# quotes, and the files a lone run makes of each.
names=("knot.ply" "my knot.ply" "knot.v2.ply" "it's \"q\".ply")
mkdir "$work/expected" "$work/bin"
ln -s "$program" "$work/bin/plyconv"
for name in "${names[@]}"; do
  cp "$sample" "$work/expected/$name"
  (cd "$work/expected" && "$program" --batch "$name" "${name%.ply}" >/dev/null) ||
    fail "a lone run of $name failed"
done

# The "remote" machines: two logins of an ssh server on this machine, with
# plyconv on their PATH.
SSH_SERVER_PATH="$work/bin:/usr/bin:/bin" ssh_server_start "$work/ssh" h1 h2 || fail "no ssh server"

number=0
for recipe in "${recipes[@]}"; do
  number=$((number + 1))
  folder=$work/run$number
  mkdir "$folder"
  for name in "${names[@]}"; do cp "$sample" "$folder/$name"; done
  # Here, the machines are the two logins, 4 files at once on each.
  command=$(sed -E 's/--sshlogin [^ ]+/--sshlogin 4\/h1,4\/h2/' <<<"$recipe")
  : >"$work/ssh/remote/sessions"
  status=0
  (cd "$folder" && PATH="$work/bin:$PATH" PARALLEL_HOME="$work/parallel-home" \
    PARALLEL_SSH="ssh -F $work/ssh/ssh_config" \
    bash -c "$command" >"$work/out$number" 2>"$work/err$number") || status=$?
  [ "$status" -eq 0 ] || fail "'$recipe' ended with $status: $(cat "$work/err$number")"
  outputs=$folder
  [[ $recipe == *" -o out "* ]] && outputs=$folder/out
  for name in "${names[@]}"; do
    for extension in wrl iv stl; do
      output="${name%.ply}.$extension"
      cmp -s "$outputs/$output" "$work/expected/$output" || fail "'$recipe': $output is not what a lone run writes"
    done
  done
  left=$(cd "$folder" && ls -A | sort | paste -sd '|')
  want=$(cd "$work/expected" && ls -A | sort | paste -sd '|')
  if [ "$outputs" != "$folder" ]; then
    left="$left / $(cd "$outputs" && ls -A | sort | paste -sd '|')"
    want="$(printf '%s\n' "${names[@]}" out | sort | paste -sd '|') / $(cd "$work/expected" && ls -A | grep -v '\.ply$' | sort | paste -sd '|')"
  fi
  [ "$left" = "$want" ] || fail "'$recipe' left '$left', expected '$want'"
  if [[ $recipe == *--sshlogin* ]]; then
    # The files went over ssh to both logins, and nothing stayed there.
    grep -qx h1 "$work/ssh/remote/sessions" && grep -qx h2 "$work/ssh/remote/sessions" ||
      fail "'$recipe': not both logins were used: $(sort -u "$work/ssh/remote/sessions" | paste -sd ' ')"
    for login in h1 h2; do
      [ -z "$(ls -A "$work/ssh/remote/$login")" ] ||
        fail "'$recipe' left on $login: $(ls -A "$work/ssh/remote/$login" | paste -sd '|')"
    done
  fi
  if [[ $recipe == *" -q "* ]]; then
    [ ! -s "$work/out$number" ] && [ ! -s "$work/err$number" ] || fail "'$recipe' printed something with -q"
  fi
  echo "ok: $recipe"
done

# The cluster: the task script and the commands around it.
mapfile -t cluster < <(awk '/^## /{inside = ($0 == "## On a cluster")} inside && /^    [^ ]/{sub(/^    /, ""); print}' "$readme")
[ ${#cluster[@]} -ge 5 ] || fail "the README's On a cluster section shows ${#cluster[@]} lines"
[ "${cluster[0]}" = "#!/bin/sh" ] || fail "the cluster recipe does not start with its task script"
folder=$work/cluster
mkdir "$folder"
for name in "${names[@]}"; do cp "$sample" "$folder/$name"; done
task=()
commands=()
for line in "${cluster[@]}"; do
  if [ ${#commands[@]} -eq 0 ] && { [ ${#task[@]} -eq 0 ] || [[ ${task[-1]} != exec\ * ]]; }; then
    task+=("$line")
  else
    commands+=("$line")
  fi
done
printf '%s\n' "${task[@]}" >"$work/convert-task.sh"
grep -q 'SLURM_ARRAY_TASK_ID' "$work/convert-task.sh" || fail "the task script reads no SLURM_ARRAY_TASK_ID"
[ ${#commands[@]} -eq 3 ] && [[ ${commands[1]} == sbatch\ * ]] || fail "the cluster commands are not: list, sbatch, gather"
cp "$work/convert-task.sh" "$folder/convert-task.sh"
(cd "$folder" && PATH="$work/bin:$PATH" bash -c "${commands[0]}") || fail "'${commands[0]}' failed"
count=$(wc -l <"$folder/list.txt")
[ "$count" = ${#names[@]} ] || fail "list.txt holds $count lines"
# sbatch --array=1-N: each task by hand, as Slurm would start it.
for id in $(seq "$count"); do
  (cd "$folder" && PATH="$work/bin:$PATH" SLURM_ARRAY_TASK_ID=$id SLURM_ARRAY_JOB_ID=7 SLURM_JOB_ID=$((7 + id)) \
    sh convert-task.sh >"$work/task$id.out" 2>&1) || fail "task $id ended with $?: $(cat "$work/task$id.out")"
done
(cd "$folder" && bash -c "${commands[2]}") || fail "'${commands[2]}' failed"
for name in "${names[@]}"; do
  for extension in wrl iv stl; do
    output="${name%.ply}.$extension"
    cmp -s "$folder/$output" "$work/expected/$output" || fail "cluster: $output is not what a lone run writes"
  done
done
python3 - "$folder" "${names[@]}" <<'PY' || fail "cluster: the gathered log is not one converted line per file"
import json, os, sys
folder, names = sys.argv[1], sys.argv[2:]
records = [json.loads(line) for line in open(os.path.join(folder, "run.jsonl"), encoding="utf-8")]
assert sorted(r["input"] for r in records) == sorted(names), records
for r in records:
    base = r["input"][:-4]
    assert r["status"] == "converted" and r["exit_status"] == 0 and r["cause"] is None, r
    assert r["outputs"] == [base + ".wrl", base + ".iv", base + ".stl"], r
    assert (r["vertices"], r["faces"], r["facets"]) == (1536, 3072, 3072), r
    assert r["bytes_read"] == os.path.getsize(os.path.join(folder, r["input"])), r
PY
echo "ok: the cluster recipe"
