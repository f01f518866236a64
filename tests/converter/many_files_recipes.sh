#!/usr/bin/env bash
# Runs every command of the README's "Many files" section (its indented
# lines), each in a fresh folder of PLY files with plyconv on the PATH, and
# checks that it converted every file to exactly what a lone batch run
# writes (beside the file, or in the folder out for a recipe with "-o out"),
# left nothing else behind and ended with status 0. The GNU parallel
# recipe for several machines runs with its host list replaced by the local
# machine (":").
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

# The commands: the indented lines between "## Many files" and the next
# section.
mapfile -t recipes < <(awk '/^## /{inside = ($0 == "## Many files")} inside && /^    [^ ]/{sub(/^    /, ""); print}' "$readme")
[ ${#recipes[@]} -ge 4 ] || fail "the README's Many files section shows ${#recipes[@]} commands, expected at least 4"
printf '%s\n' "${recipes[@]}" | grep -q -- '--sshlogin' || fail "no recipe for several machines (--sshlogin)"

# The meshes: the sample under three names, one with a space and one with a
# second dot, and the files a lone run makes of each.
names=("knot.ply" "my knot.ply" "knot.v2.ply")
mkdir "$work/expected" "$work/bin"
ln -s "$program" "$work/bin/plyconv"
for name in "${names[@]}"; do
  cp "$sample" "$work/expected/$name"
  (cd "$work/expected" && "$program" --batch "$name" "${name%.ply}" >/dev/null) ||
    fail "a lone run of $name failed"
done

number=0
for recipe in "${recipes[@]}"; do
  number=$((number + 1))
  folder=$work/run$number
  mkdir "$folder"
  for name in "${names[@]}"; do cp "$sample" "$folder/$name"; done
  # Here, the machines are this one.
  command=$(sed -E 's/--sshlogin [^ ]+/--sshlogin :/' <<<"$recipe")
  status=0
  (cd "$folder" && PATH="$work/bin:$PATH" PARALLEL_HOME="$work/parallel-home" \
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
  if [[ $recipe == *" -q "* ]]; then
    [ ! -s "$work/out$number" ] && [ ! -s "$work/err$number" ] || fail "'$recipe' printed something with -q"
  fi
  echo "ok: $recipe"
done
