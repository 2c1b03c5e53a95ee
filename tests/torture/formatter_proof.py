#!/usr/bin/env python3
"""zolc-fmt against zolc on generated sources.

    tests/torture/formatter_proof.py BUILD_DIR [--count N] [--seed S] [--jobs J] [--locale L ...]

Each source of the differential generator (clean and with errors) is
formatted by BUILD_DIR/zolc-fmt under each locale (default: C and C.UTF-8),
and the original and the formatted text are compiled by BUILD_DIR/zolc under
the same locale. They must agree on the exit code, the program file's bytes
and the console text with its line numbers and progress marks left out
(shortened blank runs move and take them away); formatting the formatted text again must change
nothing; and every quoted text and every comment must come through as it
was. Prints the tally and every source that breaks one of these; exit 1 then.
"""
import argparse
import importlib.util
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("compare", os.path.join(HERE, "..", "differential", "compare.py"))
compare = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(compare)

LINE_NUMBER = re.compile(rb"line number \d+")
# The progress marks (a backspace and a mark, every 16th line) count lines,
# which shortened blank runs take away.
PROGRESS = re.compile(rb"\x08.")


def environment(locale):
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale}


def formatted(build, source, locale):
    done = subprocess.run([os.path.join(build, "zolc-fmt")], input=source, env=environment(locale),
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def compiled(build, directory, source, locale):
    for entry in os.listdir(directory):
        os.unlink(os.path.join(directory, entry))
    with open(os.path.join(directory, "P.ZOS"), "wb") as f:
        f.write(source)
    done = subprocess.run([os.path.join(build, "zolc"), "P"], cwd=directory, env=environment(locale),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    program = None
    if os.path.exists(os.path.join(directory, "P.ZOX")):
        with open(os.path.join(directory, "P.ZOX"), "rb") as f:
            program = f.read()
    console = PROGRESS.sub(b"", LINE_NUMBER.sub(b"line number #", done.stdout))
    return done.returncode, console, program


def kept_texts(source):
    """The quoted texts and the comments, in order, as the reader cuts lines."""
    texts = []
    text = source.split(b"\x1a")[0]
    for line in re.split(rb"\r\n|\r|\n", text):
        for start in range(0, max(len(line), 1), 2048):
            piece = line[start:start + 2048].split(b"\0")[0]
            quoted = None
            for at, byte in enumerate(piece):
                if quoted is not None:
                    if byte == ord('"'):
                        texts.append(piece[quoted:at + 1])
                        quoted = None
                elif byte == ord('"'):
                    quoted = at
                elif byte in (ord("'"), ord(";")):
                    texts.append(piece[at:].rstrip(b" \t"))
                    break
    return texts


def check(args):
    build, seed, first, last, locales = args
    problems = []
    tally = {"sources": 0, "changed": 0, "compiled": 0}
    with tempfile.TemporaryDirectory(prefix="zolc-fmt-proof-") as scratch:
        before_dir = os.path.join(scratch, "before")
        after_dir = os.path.join(scratch, "after")
        os.mkdir(before_dir)
        os.mkdir(after_dir)
        for index in range(first, last):
            source = compare.Generator(random.Random(f"{seed}/{index}")).program()
            for locale in locales:
                tally["sources"] += 1
                status, text, errors = formatted(build, source, locale)
                if status not in (0, 1):
                    problems.append((index, locale, f"zolc-fmt exit {status}: {errors[:200]!r}"))
                    continue
                if text != source:
                    tally["changed"] += 1
                before = compiled(build, before_dir, source, locale)
                after = compiled(build, after_dir, text, locale)
                if before[2] is not None:
                    tally["compiled"] += 1
                if before != after:
                    what = "exit code" if before[0] != after[0] else "program" if before[2] != after[2] else "console"
                    problems.append((index, locale, f"the formatted text compiles differently ({what})"))
                    continue
                again = formatted(build, text, locale)
                if again[1] != text:
                    problems.append((index, locale, "formatting the formatted text changes it"))
                if kept_texts(text) != kept_texts(source):
                    problems.append((index, locale, "a quoted text or a comment changed"))
    return tally, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", default="fmt")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--locale", action="append", dest="locales")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    locales = args.locales or ["C", "C.UTF-8"]
    step = 50
    batches = [(args.build, args.seed, first, min(first + step, args.count), locales)
               for first in range(0, args.count, step)]
    total = {"sources": 0, "changed": 0, "compiled": 0}
    problems = []
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for tally, found in pool.map(check, batches):
            for key in total:
                total[key] += tally[key]
            problems += found
    print(f"{args.count} sources in {len(locales)} locale(s): {total['sources']} formatted, "
          f"{total['changed']} changed, {total['compiled']} compiled to a program; {len(problems)} problem(s)")
    for index, locale, what in problems[:50]:
        print(f"  source {index} ({locale}): {what}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
