#!/usr/bin/env python3
"""Writes CODE-MAP.md: one line per source file, taken from the first comment
line of the file. Run it after adding or renaming files:
    python3 scripts/code_map.py > CODE-MAP.md
"""
import os
import subprocess

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
files = subprocess.run(["git", "ls-files"], cwd=top, capture_output=True, text=True, check=True).stdout.split()
wanted = (".h", ".cpp", ".py", ".sh")
skip_dirs = ("fuzz/corpus", "tests/reliability/crashers")


def comment_lines(path):
    """The text of the file's leading comment block, joined into one line."""
    lead = "//" if path.endswith((".h", ".cpp")) else "#"
    text = []
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            s = line.strip()
            if not text and (s.startswith("#!") or s == "" or s.startswith("set -")):
                continue
            if s.startswith('"""'):
                s = "# " + s.strip('"')
            if not s.startswith(lead) or s.startswith("#include") or s.startswith("#pragma"):
                break
            body = s[len(lead):].strip()
            if not body:
                break
            text.append(body)
    return " ".join(text)


def summary(path):
    text = comment_lines(path)
    if not text and path.endswith(".cpp") and os.path.exists(os.path.join(top, path[:-4] + ".h")):
        text = comment_lines(path[:-4] + ".h")
    cut = text.find(". ")
    if cut >= 0:
        text = text[: cut + 1]
    return text


print("# Code map\n")
print("One line per file: what it is for. Made by `scripts/code_map.py`.\n")
current = None
for path in sorted(files):
    if not path.endswith(wanted) or path.startswith(skip_dirs):
        continue
    folder = os.path.dirname(path) or "."
    if folder != current:
        print(f"\n## {folder}/\n")
        current = folder
    print(f"- `{os.path.basename(path)}` — {summary(path) or '(no summary line)'}")
