#!/usr/bin/env python3
"""Compiles a source again and again while another process rewrites it in place.

Each worker has a folder of its own with one source, HELLO.ZOS, and a writer
process that rewrites it as cp does (truncated, then written in pieces of
about --piece bytes, cut at line ends), cycling through versions of more than
8 KiB whose labels stand at different code positions. The worker runs zolc on
the source over and over and sorts what each compile left:

  compiles           zolc runs
  failed             runs that ended with exit 4 (the source changed meanwhile)
  written            runs that wrote a program (exit 0 or 1), of which
    of a version     the program of one full version
    of a part        the program of no full version: compiled from a
                     half-written file (a torn read) or from the empty file
                     between a truncation and the first write
      changed        of those, the ones whose source was truncated or written
                     between zolc's open of it and the end of pass 2; a
                     compile must never pass then
      stable         the others: the writer stalled for the whole compile,
                     leaving a part that no check can tell from a source

Telling "changed" from "stable" needs the times of zolc's open of the source
and of the end of pass 2, which strace gives (--trace, the default when strace is there);
the writer notes the time of each truncation and write. Without --trace the
parts are counted, not sorted.

    python3 tests/torture/torn_reads.py build/zolc --seconds 60 --workers 3 [--pause 300]

On ext4 a truncation takes long enough for many compiles of the empty file;
--pause makes the writer slow between pieces, as one writing over a network
or from a slow source is, so that half-written files last as long as a
compile. The exit status is 1 when some program of a part was "changed".
"""

import argparse
import json
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

RING = 1 << 14  # writer events kept: far more than one compile lasts


def versions():
    """Three sources of 12 to 20 KiB that compile, each to its own program.
    Their labels and jumps come first, so that a prefix cut after any line
    compiles too, to a program of its own: the program of a half-written file."""
    filler = "PRINTLN \"" + "x" * 60 + "\"\r\n"
    return [
        "GOTO L3\r\n:L1\r\nBEEP\r\n:L2\r\nGOTO L1\r\n:L3\r\nGOTO L2\r\n" + filler * 200,
        ":L1\r\nGOTO L2\r\n:L2\r\nGOTO L1\r\n:L3\r\nBEEP\r\n" + filler * 250,
        "GOTO L1\r\n:L1\r\n:L2\r\n:L3\r\nGOTO L2\r\n" + filler * 300,
    ]


def pieces_of(data, piece):
    """data in pieces of about piece bytes, each ending after a line end."""
    pieces = []
    start = 0
    while start < len(data):
        end = data.rfind(b"\n", start, start + piece)
        end = len(data) if start + piece >= len(data) or end < 0 else end + 1
        pieces.append(data[start:end])
        start = end
    return pieces


def rewrite_forever(path, texts, piece, pause, seed, events, count):
    """The writer: rewrites path in place, in pieces that end at line ends, with
    a random pause of up to pause seconds after each but the last, until it is
    killed. Each truncation and write is noted in events (a ring of start and
    end times) before count moves past it."""
    versions_in_pieces = [pieces_of(text.encode("latin-1"), piece) for text in texts]
    chance = random.Random(seed)

    def note(start):
        slot = count.value % RING
        events[2 * slot] = start
        events[2 * slot + 1] = time.time()
        count.value += 1

    turn = 0
    while True:
        pieces = versions_in_pieces[turn % len(versions_in_pieces)]
        start = time.time()
        fd = os.open(path, os.O_WRONLY | os.O_TRUNC)
        note(start)
        for index, data in enumerate(pieces):
            start = time.time()
            os.write(fd, data)
            note(start)
            if pause > 0 and index + 1 < len(pieces):
                time.sleep(chance.uniform(0, pause))
        os.close(fd)
        turn += 1


OPEN = re.compile(r'^\d+\.\d+ openat\(AT_FDCWD, "[^"]*hello\.zos", O_RDONLY[^)]*\) = (\d+)')
REWIND = re.compile(r"^\d+\.\d+ lseek\((\d+), 0, SEEK_SET\)")
# The end of pass 2: zolc's look at the open source after the rewind, or, for
# a zolc without that look, its close of the source.
END = re.compile(r'^(\d+\.\d+) (?:close\((\d+)\)|newfstatat\((\d+), "",)')


LOOK = re.compile(r'^(\d+\.\d+) newfstatat\((\d+), "",.* <(\d+\.\d+)>')


def held_open(trace):
    """When zolc held the source open, from strace's log: (after its first
    look at the open source, which the end of pass 2 compares with, at the end
    of pass 2), or None."""
    fd = None
    opened = None
    rewound = False
    with open(trace) as f:
        for line in f:
            if fd is None:
                match = OPEN.match(line)
                if match:
                    fd = match.group(1)
            elif opened is None:
                match = LOOK.match(line)
                if match and match.group(2) == fd:
                    opened = float(match.group(1)) + float(match.group(3))
            elif not rewound:
                match = REWIND.match(line)
                rewound = match is not None and match.group(1) == fd
            else:
                match = END.match(line)
                if match and fd in (match.group(2), match.group(3)):
                    return opened, float(match.group(1))
    return None


def compile_in(zolc, folder, trace=None):
    command = [zolc, "hello"]
    if trace:
        command = ["strace", "-ttt", "-T", "-e", "trace=openat,close,newfstatat,lseek", "-o", trace] + command
    run = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def changed_while_held(events, count, window):
    """Whether the writer truncated or wrote the source wholly inside window,
    with a margin for the clocks' microseconds."""
    margin = 5e-6
    first, last = window[0] + margin, window[1] - margin
    newest = count.value
    for index in range(max(0, newest - RING), newest):
        slot = index % RING
        start, end = events[2 * slot], events[2 * slot + 1]
        # A slot the writer is filling anew holds its new start and an old end.
        if first <= start <= end <= last:
            return True
    return False


def worker(zolc, folder, texts, piece, pause, seconds, programs, traced, results):
    source = os.path.join(folder, "hello.zos")
    with open(source, "wb") as f:
        f.write(texts[0].encode("latin-1"))
    events = multiprocessing.Array("d", 2 * RING, lock=False)
    count = multiprocessing.Value("q", 0, lock=False)
    writer = multiprocessing.Process(target=rewrite_forever, args=(source, texts, piece, pause, folder, events, count),
                                     daemon=True)
    writer.start()
    trace = os.path.join(folder, "..", os.path.basename(folder) + ".trace") if traced else None
    counts = dict.fromkeys(["compiles", "failed", "written", "of a version", "of a part", "changed", "stable"], 0)
    until = time.monotonic() + seconds
    try:
        while time.monotonic() < until:
            code, data = compile_in(zolc, folder, trace)
            counts["compiles"] += 1
            if data is None:
                counts["failed"] += code == 4
                continue
            counts["written"] += 1
            if data in programs:
                counts["of a version"] += 1
                continue
            counts["of a part"] += 1
            if traced:
                window = held_open(trace)
                counts["changed" if window and changed_while_held(events, count, window) else "stable"] += 1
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
    parser.add_argument("--pause", type=float, default=0.0,
                        help="longest pause of the writer after a piece, in microseconds (default 0)")
    parser.add_argument("--trace", action=argparse.BooleanOptionalAction, default=shutil.which("strace") is not None,
                        help="run zolc under strace to sort the programs of a part (default: when strace is there)")
    args = parser.parse_args()
    zolc = os.path.abspath(args.zolc)
    texts = versions()
    scratch = tempfile.mkdtemp(prefix="torn-reads-")
    try:
        programs = programs_of(zolc, texts, scratch)
        jobs = []
        for index in range(args.workers):
            folder = os.path.join(scratch, f"w{index}")
            os.mkdir(folder)
            results = os.path.join(scratch, f"w{index}.counts")
            job = multiprocessing.Process(target=worker, args=(zolc, folder, texts, args.piece, args.pause / 1e6,
                                                               args.seconds, programs, args.trace, results))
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
    shown = ["compiles", "failed", "written", "of a version", "of a part"] + (["changed", "stable"] if args.trace else [])
    for key in shown:
        print(f"{key:>13}: {totals.get(key, 0)}")
    return 1 if totals.get("changed", 0) else 0


if __name__ == "__main__":
    sys.exit(main())
