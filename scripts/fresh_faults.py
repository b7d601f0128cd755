#!/usr/bin/env python3
"""Draws a fresh set of small faults at random for scripts/mutate.sh.

    scripts/fresh_faults.py [--seed N] [--count K] [--exclude LIST] PATH...

Every line of code under the given files or folders (.cpp files) that holds one of the operators
below is a candidate site; K sites are drawn uniformly (one fault per line, lines already named by
a row of LIST, tests/mutants.txt by default, left out) and one fault is made at each, the first
matching operator on the line. The rows are printed in mutate.sh's format, so a set drawn before
any test is written for it measures how many faults the tests tell, without the choice of faults
leaning towards what the tests already look at.

Faults: a comparison moved across its boundary (< and <=, > and >=), an equality turned round
(== and !=), a logical operator swapped (&& and ||), an increment or offset of one changed (+ 1,
- 1), an integer constant of 2 or more moved by one, a literal true or false turned round.
Operators are recognised with the spaces the style puts round binary operators, so template
brackets, shifts and arrows are not taken for comparisons.
"""
import argparse
import os
import random
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (pattern, replacement) tried in this order on a line; the first that matches makes the fault.
SWAPS = [
    (" <= ", " < "), (" >= ", " > "), (" < ", " <= "), (" > ", " >= "),
    (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && "),
    (" + 1", " + 2"), (" - 1", " + 1"),
]
CONST = re.compile(r"(?<![\w.])([2-9]|[1-9]\d+)(?![\w.'])")
TRUTH = re.compile(r"\b(true|false)\b")


def code_lines(path):
    """Yields (number, text) of the lines outside comments, strings and preprocessor lines."""
    in_block = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if in_block:
                end = line.find("*/")
                if end < 0:
                    continue
                in_block = False
                line = " " * (end + 2) + line[end + 2:]
            stripped = line.strip()
            if not stripped or stripped.startswith("#") or stripped.startswith("//"):
                continue
            start = line.find("/*")
            if start >= 0 and line.find("*/", start) < 0:
                in_block = True
                line = line[:start]
            cut = line.find("//")
            if cut >= 0:
                line = line[:cut]
            if "static_assert" in line or "\"" in line and not re.search(r"[<>=!&|]", line.split('"')[0]):
                # assertions checked by the compiler, and lines that are only text, tell nothing
                continue
            yield n, line


def fault_of(line):
    """Returns (from, to) of the fault made on this line, or None."""
    masked = re.sub(r'"(\\.|[^"\\])*"', lambda m: "\0" * len(m.group(0)), line)
    masked = re.sub(r"'(\\.|[^'\\])'", lambda m: "\0" * len(m.group(0)), masked)
    best = None
    for pat, rep in SWAPS:
        i = masked.find(pat)
        if i < 0:
            continue
        if pat in (" < ", " > ") and masked[i:i + 4] in (" << ", " >> "):
            continue
        if pat in (" + 1", " - 1") and i + 4 < len(masked) and (masked[i + 4].isalnum() or masked[i + 4] in "._"):
            continue
        if best is None or i < best[0]:
            best = (i, pat, rep)
    if best is not None:
        i, pat, rep = best
        # take a little context so that the first occurrence on the line is this one
        lo = max(0, i - 6)
        ctx_from = line[lo:i + len(pat) + 4]
        if line.find(ctx_from) == lo and "\0" not in masked[lo:i + len(pat) + 4]:
            return ctx_from, line[lo:i] + rep + line[i + len(pat):i + len(pat) + 4]
    m = TRUTH.search(masked)
    if m:
        word = m.group(1)
        return word, "false" if word == "true" else "true"
    for m in CONST.finditer(masked):
        s = m.group(1)
        lo = max(0, m.start() - 4)
        ctx = line[lo:m.end() + 1]
        if line.find(ctx) != lo:
            continue
        v = int(s)
        to = str(v + 1) if v % 2 == 0 else str(v - 1)
        return ctx, line[lo:m.start()] + to + line[m.end():m.end() + 1]
    return None


def escape(s):
    # mutate.sh reads a single colon as the field separator; "::" stands as it is
    return re.sub(r"(?<!:):(?!:)", r"\\:", s)


def listed(exclude):
    seen = set()
    if exclude and os.path.exists(exclude):
        with open(exclude, encoding="utf-8") as f:
            for row in f:
                row = row.strip()
                if row and not row.startswith("#"):
                    parts = row.split(":")
                    if len(parts) > 2 and parts[1].isdigit():
                        seen.add((parts[0], int(parts[1])))
    return seen


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=25)
    ap.add_argument("--exclude", default=os.path.join(ROOT, "tests", "mutants.txt"))
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()

    files = []
    for p in args.paths:
        full = os.path.join(ROOT, p) if not os.path.isabs(p) else p
        if os.path.isdir(full):
            for d, _, names in os.walk(full):
                files += [os.path.join(d, n) for n in names if n.endswith(".cpp")]
        elif full.endswith(".cpp"):
            files.append(full)
    seen = listed(args.exclude)
    sites = []
    for path in sorted(files):
        rel = os.path.relpath(path, ROOT)
        for n, line in code_lines(path):
            if (rel, n) in seen:
                continue
            f = fault_of(line)
            # a piece cut at a colon could not be told from the row's separators
            if f and f[0] != f[1] and not any(x.startswith(":") or x.endswith(":") for x in f):
                sites.append((rel, n, f))
    if not sites:
        sys.exit("no candidate sites")
    rng = random.Random(args.seed)
    chosen = rng.sample(sites, min(args.count, len(sites)))
    print(f"# fresh set: seed {args.seed}, {len(chosen)} of {len(sites)} sites in {' '.join(args.paths)}")
    for rel, n, (a, b) in sorted(chosen):
        print(f"{rel}:{n}:{escape(a)}:{escape(b)}")


if __name__ == "__main__":
    main()
