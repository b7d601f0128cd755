#!/usr/bin/env python3
"""Runs clang-tidy over the project's sources in large batches.

clang-tidy spends most of its time parsing the outside headers (Qt, the standard library) and
walking their declarations; a batch file that includes many sources of one target walks them once.
The sources are read from the compile commands of a build configured without unity batches;
sources with the same compile command (one target, same flags) are batched together, each batch
at most --batch files. A finding is still reported at its line in its own source file.

Two sources of a batch may clash (file-local names defined twice). A batch that fails to compile
is split before the first file that fails and both parts run again, down to single files, so a
clash never hides or invents a finding, and a real compile error is reported for its file alone.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import threading


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True, help="build folder with compile_commands.json")
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    p.add_argument("--batch", type=int, default=40, help="most sources in one batch")
    p.add_argument("--header-filter", required=True)
    p.add_argument("--clang-tidy", default="clang-tidy")
    p.add_argument("patterns", nargs="+", help="regular expressions of the sources to check")
    return p.parse_args()


def command_arguments(entry):
    """The compile command of an entry without its source and its output."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a == entry["file"] or a in ("-MD", "-MMD"):
            continue
        out.append(a)
    return out


def main():
    opt = parse_args()
    build = os.path.abspath(opt.build)
    patterns = [re.compile(p) for p in opt.patterns]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    groups = {}  # (directory, flags) -> sources, in the build's order
    for e in entries:
        source = os.path.abspath(os.path.join(e["directory"], e["file"]))
        if not any(p.search(source) for p in patterns):
            continue
        key = (e["directory"], tuple(command_arguments(e)))
        groups.setdefault(key, [])
        if source not in groups[key]:
            groups[key].append(source)

    batch_dir = os.path.join(build, "tidy_batches")
    shutil.rmtree(batch_dir, ignore_errors=True)
    os.makedirs(batch_dir)
    lock = threading.Lock()
    counter = [0]

    def make_batch(key, sources):
        with lock:
            counter[0] += 1
            name = os.path.join(batch_dir, "batch_%d.cxx" % counter[0])
        with open(name, "w") as f:
            for s in sources:
                f.write('#include "%s"\n' % s)
        return name

    batches = []
    for key, sources in groups.items():
        count = -(-len(sources) // opt.batch)
        size = -(-len(sources) // count)
        for i in range(0, len(sources), size):
            part = sources[i:i + size]
            batches.append((key, part, make_batch(key, part)))

    # Each batch has a compile database of its own (split batches are written while others run).
    def run(key, sources, name):
        directory, flags = key
        db_dir = name + ".db"
        os.makedirs(db_dir, exist_ok=True)
        with open(os.path.join(db_dir, "compile_commands.json"), "w") as f:
            json.dump([{"directory": directory, "arguments": list(flags) + ["-c", name], "file": name}], f)
        cmd = [opt.clang_tidy, "-p", db_dir, "--quiet", "--header-filter=" + opt.header_filter, name]
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return proc.returncode, proc.stdout

    failed = False
    printed = threading.Lock()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opt.jobs)) as pool:
        pending = {}
        for key, sources, name in sorted(batches, key=lambda b: -len(b[1])):
            pending[pool.submit(run, key, sources, name)] = (key, sources, name)
        while pending:
            done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in done:
                key, sources, name = pending.pop(fut)
                rc, output = fut.result()
                if "[clang-diagnostic-error]" in output and len(sources) > 1:
                    # Split before the first source that failed to compile (a clash with the
                    # sources before it), or in the middle when the error lies in a header.
                    at = len(sources) // 2
                    for i, s in enumerate(sources):
                        if i > 0 and re.search(r"^" + re.escape(s) + r":\d+:\d+: error:", output, re.M):
                            at = i
                            break
                    for part in (sources[:at], sources[at:]):
                        pending[pool.submit(run, key, part, make_batch(key, part))] = (key, part, None)
                    continue
                if rc != 0:
                    failed = True
                lines = [l for l in output.splitlines()
                         if not re.search(r"warnings? (and \d+ errors? )?generated\.$", l)
                         and not l.startswith("Suppressed ")
                         and not l.startswith("Use -header-filter")]
                with printed:
                    print("clang-tidy: %d source%s of %s" % (len(sources), "" if len(sources) == 1 else "s",
                                                           os.path.relpath(os.path.dirname(sources[0]))))
                    if lines:
                        print("\n".join(lines))
                    sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
