#!/usr/bin/env python3
"""Lists the fault sites that no test executes, from a coverage build's counters.

    scripts/untested_sites.py BUILD [PATH...]

BUILD is a build folder configured with --coverage whose tests have run (their .gcda counters are
written beside the objects). A fault site is a line scripts/fresh_faults.py can draw a fault from;
one that no test executes can never be caught, whatever the tests check, so these lines show where
tests are missing. Prints, per file under the given paths (src by default), the sites not executed
with their text, then a table of files by count. Lines already named in tests/mutants.txt count too:
a listed row on an unexecuted line is caught by a suite that crashes or fails to build, not by a
check.
"""
import collections
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from fresh_faults import code_lines, fault_of  # noqa: E402


def executed_lines(build):
    """Returns {source path: {line: count}} summed over every object's counters."""
    counts = collections.defaultdict(lambda: collections.defaultdict(int))
    gcdas = []
    for d, _, names in os.walk(build):
        gcdas += [os.path.join(d, n) for n in names if n.endswith(".gcda")]
    for i in range(0, len(gcdas), 64):
        batch = gcdas[i:i + 64]
        out = subprocess.run(["gcov", "--json-format", "--stdout", *batch], cwd=build,
                             capture_output=True, text=True, check=False).stdout
        for doc in out.splitlines():
            doc = doc.strip()
            if not doc.startswith("{"):
                continue
            data = json.loads(doc)
            cwd = data.get("current_working_directory", build)
            for f in data.get("files", []):
                path = os.path.normpath(os.path.join(cwd, f["file"]))
                for ln in f.get("lines", []):
                    counts[path][ln["line_number"]] += ln["count"]
    return counts


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    paths = sys.argv[2:] or ["src"]
    counts = executed_lines(build)
    per_file = []
    for p in paths:
        for d, _, names in os.walk(os.path.join(ROOT, p)):
            for n in sorted(names):
                if not n.endswith(".cpp"):
                    continue
                full = os.path.join(d, n)
                rel = os.path.relpath(full, ROOT)
                seen = counts.get(full)
                sites = []
                total = 0
                for num, text in code_lines(full):
                    if not fault_of(text):
                        continue
                    total += 1
                    # a line without a counter holds no code of its own (a declaration, a brace)
                    if seen is None or seen.get(num, -1) == 0:
                        sites.append((num, text.strip()))
                per_file.append((rel, total, sites, seen is None))
    per_file.sort()
    for rel, total, sites, never in per_file:
        if not sites:
            continue
        print(f"== {rel}: {len(sites)} of {total} sites not executed" + (" (no test runs this file)" if never else ""))
        for num, text in sites:
            print(f"  {num}: {text}")
    print()
    all_sites = sum(t for _, t, _, _ in per_file)
    missed = sum(len(s) for _, _, s, _ in per_file)
    print(f"# {missed} of {all_sites} sites ({100.0 * missed / max(all_sites, 1):.0f} %) not executed by any test")
    for rel, total, sites, _ in sorted(per_file, key=lambda r: -len(r[2])):
        if sites:
            print(f"{len(sites):5d} {total:5d}  {rel}")


if __name__ == "__main__":
    main()
