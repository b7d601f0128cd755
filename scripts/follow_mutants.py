#!/usr/bin/env python3
"""Moves the rows of the fault list to follow the lines of the files changed since a revision.

    scripts/follow_mutants.py REV [LIST]

An edit above a row's line shifts the line; `mutate.sh --check` notices only when the row's text
is no longer on its line, and a row whose text happens to stand on its old line too would
silently plant its fault elsewhere. For every file of LIST (tests/mutants.txt by default) that
differs from REV, the file at REV is matched line by line against the file now; a row on an
unchanged line moves with it, a row on a changed line is reported and kept for a person to mend.
Run it after editing sources, before committing, with REV the commit the rows were last right at.
"""
import difflib
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def line_map(rev, path):
    old = subprocess.run(["git", "show", f"{rev}:{path}"], cwd=ROOT, capture_output=True, text=True,
                         check=True).stdout.split("\n")
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        new = f.read().split("\n")
    moves = {}
    matcher = difflib.SequenceMatcher(None, old, new, autojunk=False)
    for tag, i1, i2, j1, _ in matcher.get_opcodes():
        if tag == "equal":
            for k in range(i2 - i1):
                moves[i1 + k + 1] = j1 + k + 1
    return moves


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    rev = sys.argv[1]
    listed = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "tests", "mutants.txt")
    with open(listed, encoding="utf-8") as f:
        rows = f.read().split("\n")
    files = sorted({r.split(":")[0] for r in rows if r and not r.startswith("#") and ":" in r})
    changed = subprocess.run(["git", "diff", "--name-only", rev, "--"] + files, cwd=ROOT, capture_output=True,
                             text=True, check=True).stdout.split()
    # Files new since rev, and rows added since rev, were written against the tree as it is now.
    existed = set(subprocess.run(["git", "ls-tree", "-r", "--name-only", rev, "--"] + changed, cwd=ROOT,
                                 capture_output=True, text=True, check=True).stdout.split())
    maps = {path: line_map(rev, path) for path in changed if path in existed}
    relative = os.path.relpath(os.path.abspath(listed), ROOT)
    before = subprocess.run(["git", "show", f"{rev}:{relative}"], cwd=ROOT, capture_output=True, text=True)
    old_rows = set(before.stdout.split("\n")) if before.returncode == 0 else None
    unmatched = 0
    for i, row in enumerate(rows):
        if not row or row.startswith("#"):
            continue
        parts = row.split(":")
        if parts[0] not in maps or (old_rows is not None and row not in old_rows):
            continue
        line = int(parts[1])
        if line not in maps[parts[0]]:
            print(f"{parts[0]}:{line}: the line itself changed; the row is left as it is", file=sys.stderr)
            unmatched += 1
            continue
        if maps[parts[0]][line] != line:
            print(f"{parts[0]}:{line} -> {maps[parts[0]][line]}")
            parts[1] = str(maps[parts[0]][line])
            rows[i] = ":".join(parts)
    with open(listed, "w", encoding="utf-8") as f:
        f.write("\n".join(rows))
    sys.exit(1 if unmatched else 0)


if __name__ == "__main__":
    main()
