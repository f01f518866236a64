#!/usr/bin/env python3
"""Writes CODE-MAP.md: one line per folder, then one line per source file,
each taken from the first comment of the folder's CMakeLists.txt (or its
README.md) and of the file; a header and its source file that say the same
get one line (name.{h,cpp}). Run it after adding, moving or renaming files:
    python3 scripts/code_map.py > CODE-MAP.md
"""
import os
import subprocess

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
files = subprocess.run(["git", "ls-files"], cwd=top, capture_output=True, text=True, check=True).stdout.split()
wanted = (".h", ".cpp", ".py", ".sh")
skip_dirs = ("fuzz/corpus", "tests/reliability/crashers")

# Folders that have neither a CMakeLists.txt nor a README.md to say it.
folder_notes = {
    "cmake": "The Debian package (CPack) and the link check of the libraries.",
    "samples": "The sample mesh knot.ply (a trefoil knot of 3072 triangles) and the script that makes it.",
    "scripts": "Installing what the build needs, building and running the program and the tests, "
    "and the scripts that make the font, the icon, the screenshot, the picture of the colours and this map.",
}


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


def first_sentence(text):
    cut = text.find(". ")
    return text[: cut + 1] if cut >= 0 else text


def summary(path):
    text = comment_lines(path)
    if not text and path.endswith(".cpp") and os.path.exists(os.path.join(top, path[:-4] + ".h")):
        text = comment_lines(path[:-4] + ".h")
    return first_sentence(text)


def readme_lines(path):
    """The first paragraph of a README after its title, joined into one line."""
    text = []
    with open(os.path.join(top, path), encoding="utf-8") as f:
        for line in f:
            s = line.strip()
            if s.startswith("#") or (not s and not text):
                continue
            if not s:
                break
            text.append(s)
    return " ".join(text)


def folder_summary(folder):
    if folder in folder_notes:
        return folder_notes[folder]
    for name, read in (("CMakeLists.txt", comment_lines), ("README.md", readme_lines)):
        path = os.path.join(folder, name)
        if path in files:
            text = first_sentence(read(path))
            if text:
                return text
    return ""


listed = [p for p in sorted(files) if p.endswith(wanted) and not p.startswith(skip_dirs)]
folders = sorted({os.path.dirname(p) or "." for p in listed})

print("# Code map\n")
print("One line per folder, then one line per file: what it is for. Made by `scripts/code_map.py`.")
print("[doc/architecture.md](doc/architecture.md) says how the code is shaped and, under Layers, which folder uses which.\n")
print("## Folders\n")
for folder in folders:
    print(f"- `{folder}/` — {folder_summary(folder) or '(no summary line)'}")


def pair_header(path):
    """The header of a source file when the two say the same: one line for both."""
    if not path.endswith(".cpp"):
        return None
    header = path[:-4] + ".h"
    if header in listed and summary(header) == summary(path):
        return header
    return None


paired = {pair_header(p) for p in listed} - {None}
current = None
for path in listed:
    if path in paired:
        continue
    folder = os.path.dirname(path) or "."
    if folder != current:
        # The folder's own line is in the list above.
        print(f"\n## {folder}/\n")
        current = folder
    name = os.path.basename(path)
    if pair_header(path):
        name = name[:-4] + ".{h,cpp}"
    print(f"- `{name}` — {summary(path) or '(no summary line)'}")
