#!/usr/bin/env python3
"""Compiles a source again and again while another process rewrites it in place.

Each worker has a folder of its own with one source, HELLO.ZOS, and a writer
process that rewrites it as cp does (truncated, then written in pieces of
--piece bytes), cycling through versions of more than 8 KiB whose labels stand
at different code positions. The worker runs zolc on the source over and over
and sorts what each compile left:

  compiles        zolc runs
  written         runs that wrote a program (exit 0 or 1)
  of a version    programs that are those of one full version
  of the empty    programs of an empty source: compiled from the empty file
  file            between a truncation and the first write
  of no version   programs that match no full version and are not that of
                  the empty file: compiled from a half-written file (a torn
                  read)
  failed          runs that ended with exit 4 (the source changed meanwhile)

A writer that stalls in the middle of a rewrite for a whole compile leaves a
stable prefix that no check can tell from a source. An empty file compiles
in a few microseconds, about the time between a writer's truncation and its
first write, so "of the empty file" counts such stalls mostly; "of no
version" is 0 unless a writer stalled for the whole compile of a prefix.

    python3 tests/torture/torn_reads.py build/zolc --seconds 60 --workers 3
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from multiprocessing import Process


def versions():
    """Three sources of 12 to 20 KiB that compile, each to its own program."""
    filler = "PRINTLN \"" + "x" * 60 + "\"\r\n"
    return [
        "GOTO L3\r\n" + filler * 150 + ":L1\r\nBEEP\r\n:L2\r\nGOTO L1\r\n:L3\r\nGOTO L2\r\n",
        "GOTO L3\r\n:L1\r\nGOTO L2\r\n" + filler * 200 + ":L2\r\nGOTO L1\r\n:L3\r\nBEEP\r\n",
        filler * 250 + "GOTO L3\r\n:L1\r\n:L2\r\n:L3\r\nGOTO L1\r\nGOTO L2\r\n",
    ]


def rewrite_forever(path, texts, piece):
    """The writer: rewrites path in place, in pieces, until it is killed."""
    blobs = [text.encode("latin-1") for text in texts]
    turn = 0
    while True:
        data = blobs[turn % len(blobs)]
        fd = os.open(path, os.O_WRONLY | os.O_TRUNC)
        for start in range(0, len(data), piece):
            os.write(fd, data[start:start + piece])
        os.close(fd)
        turn += 1


def compile_in(zolc, folder):
    run = subprocess.run([zolc, "hello"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = os.path.join(folder, "HELLO.ZOX")
    data = None
    if run.returncode in (0, 1) and os.path.exists(program):
        with open(program, "rb") as f:
            data = f.read()
    if os.path.exists(program):
        os.unlink(program)
    return run.returncode, data


def programs_of(zolc, texts, scratch):
    """The program of each text, in order."""
    programs = []
    for text in texts:
        folder = tempfile.mkdtemp(dir=scratch)
        with open(os.path.join(folder, "hello.zos"), "wb") as f:
            f.write(text.encode("latin-1"))
        code, data = compile_in(zolc, folder)
        if code != 0 or data is None:
            sys.exit(f"a version does not compile (exit {code})")
        programs.append(data)
    if len(set(programs)) != len(texts):
        sys.exit("two texts compile to the same program")
    return programs


def worker(zolc, folder, texts, piece, seconds, programs, empty_program, results):
    source = os.path.join(folder, "hello.zos")
    with open(source, "wb") as f:
        f.write(texts[0].encode("latin-1"))
    writer = Process(target=rewrite_forever, args=(source, texts, piece), daemon=True)
    writer.start()
    counts = {"compiles": 0, "written": 0, "of a version": 0, "of the empty file": 0, "of no version": 0, "failed": 0}
    until = time.monotonic() + seconds
    try:
        while time.monotonic() < until:
            code, data = compile_in(zolc, folder)
            counts["compiles"] += 1
            if data is not None:
                counts["written"] += 1
                if data in programs:
                    counts["of a version"] += 1
                elif data == empty_program:
                    counts["of the empty file"] += 1
                else:
                    counts["of no version"] += 1
            elif code == 4:
                counts["failed"] += 1
    finally:
        writer.kill()
        writer.join()
    with open(results, "w") as f:
        json.dump(counts, f)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zolc", help="the zolc binary")
    parser.add_argument("--seconds", type=float, default=30.0, help="how long each worker compiles (default 30)")
    parser.add_argument("--workers", type=int, default=3, help="folders compiled at the same time (default 3)")
    parser.add_argument("--piece", type=int, default=4096, help="bytes per write of the writer (default 4096)")
    args = parser.parse_args()
    zolc = os.path.abspath(args.zolc)
    texts = versions()
    scratch = tempfile.mkdtemp(prefix="torn-reads-")
    try:
        *programs, empty_program = programs_of(zolc, texts + [""], scratch)
        jobs = []
        for index in range(args.workers):
            folder = os.path.join(scratch, f"w{index}")
            os.mkdir(folder)
            results = os.path.join(scratch, f"w{index}.counts")
            job = Process(target=worker, args=(zolc, folder, texts, args.piece, args.seconds, programs, empty_program,
                                                 results))
            job.start()
            jobs.append((job, results))
        totals = {}
        for job, results in jobs:
            job.join()
            with open(results) as f:
                for key, value in json.load(f).items():
                    totals[key] = totals.get(key, 0) + value
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for key in ("compiles", "written", "of a version", "of the empty file", "of no version", "failed"):
        print(f"{key:>17}: {totals.get(key, 0)}")
    return 1 if totals.get("of no version", 0) else 0


if __name__ == "__main__":
    sys.exit(main())
