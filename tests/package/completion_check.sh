#!/usr/bin/env bash
# The bash completion of plyconv, run as bash runs it on a Tab: the options,
# PLY files (any case of .ply) and folders where a mesh is named, folders
# only for each output base of --batch and for -o, its options anywhere
# before "--" (--no-colours among them, and beside --terminal), nothing
# where nothing can follow.
#
#   completion_check.sh COMPLETION_FILE
set -euo pipefail
export LC_ALL=C
completion=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=/dev/null
source "$completion"
[ "$(complete -p plyconv)" = "complete -F _plyconv plyconv" ] || fail "plyconv is not completed by _plyconv"

cd "$work"
mkdir sub "my meshes"
touch a.ply B.PLY Mixed.Ply "with space.ply" notes.txt mesh.ply.bak sub/inner.ply

# The completions offered for the command line typed so far (the word under
# the cursor last, empty after a space), sorted, joined by "|".
offered() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _plyconv plyconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd '|'
}

ply_and_folders='B.PLY|Mixed.Ply|a.ply|my meshes|sub|with space.ply'
while IFS=$'\t' read -r line expected; do
  got=$(offered "$line")
  [ "$got" = "$expected" ] || fail "'$line': offered '$got', expected '$expected'"
done <<EOF2
plyconv 	$ply_and_folders
plyconv -	--batch|--help|--no-colours|--terminal|--version|-display
plyconv --	--batch|--help|--no-colours|--terminal|--version
plyconv --b	--batch
plyconv a	a.ply
plyconv sub/	sub/inner.ply
plyconv --batch 	$ply_and_folders
plyconv --batch a.ply 	my meshes|sub
plyconv --batch a.ply out 	$ply_and_folders
plyconv --batch a.ply out b.ply 	my meshes|sub
plyconv --batch -	--|--decimals|--formats|--help|--jobs|--log|--no-colours|--output-dir|--quiet|--verbose|--version|-j|-o|-q|-v
plyconv --batch a.ply out --q	--quiet
plyconv --batch --no-colours 	$ply_and_folders
plyconv --batch -q --no-colours a.ply 	my meshes|sub
plyconv --batch -j 	
plyconv --batch --jobs 	
plyconv --batch -j 2 	$ply_and_folders
plyconv --batch -q -j2 a.ply 	my meshes|sub
plyconv --batch a.ply -q 	my meshes|sub
plyconv --batch -- -q 	my meshes|sub
plyconv --batch -- a.ply -	
plyconv --batch -o 	my meshes|sub
plyconv --batch --output-dir 	my meshes|sub
plyconv --batch -o sub 	$ply_and_folders
plyconv --batch -o sub a.ply 	$ply_and_folders
plyconv --batch -osub a.ply 	$ply_and_folders
plyconv --batch -qo 	my meshes|sub
plyconv --batch --output-dir=sub a.ply 	$ply_and_folders
plyconv --batch --formats 	iv|obj|ply|stl|stla|wrl|wrl,iv,stl|x3d
plyconv --batch --decimals 	0|1|2|3|4|5|6|7|8|9
plyconv --batch --formats stl a.ply 	my meshes|sub
plyconv a.ply out --batch 	$ply_and_folders
plyconv --terminal 	$ply_and_folders
plyconv --terminal a.ply 	
plyconv --terminal -	--help|--no-colours|--version
plyconv -display :1 	$ply_and_folders
plyconv --terminal --no-colours 	$ply_and_folders
plyconv --terminal --no-colours a.ply 	
plyconv --no-colours 	$ply_and_folders
plyconv --no-colours --terminal 	$ply_and_folders
plyconv --no-colours a.ply 	
plyconv --help 	
plyconv --batch a.ply -V 	
plyconv a.ply 	
EOF2
echo "ok: options, PLY files and folders completed"
