#!/usr/bin/env python3
"""Paired wall-time runs of zolc, luac5.4 and mawk on the same statements.

    paired.py --dir DIR --zolc PATH --source NAME [--rounds N] [--warmup W] --out FILE

DIR holds NAME.zos, NAME.lua and NAME.awk (put it on a tmpfs such as
/dev/shm, so that the two fsync calls of zolc's safe program write cost what
they cost in memory). Every round runs the three commands once each, in an
order that rotates from round to round, and divides zolc's time by each
other tool's time of the same round: a load that comes and goes hits both
sides of a ratio alike. Writes FILE (JSON): per tool the median time, and per
other tool the median, lower and upper quartile of the round ratios.
"""
import argparse
import json
import os
import statistics
import time


def run_once(argv, directory):
    """Wall time in seconds of one run of argv in directory, output discarded."""
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
                   (os.POSIX_SPAWN_DUP2, devnull, 2)]
        cwd = os.getcwd()
        os.chdir(directory)
        try:
            start = time.perf_counter_ns()
            pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
            _, status = os.waitpid(pid, 0)
            elapsed = time.perf_counter_ns() - start
        finally:
            os.chdir(cwd)
    finally:
        os.close(devnull)
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        raise SystemExit(f"{argv[0]} failed with exit code {code}")
    return elapsed / 1e9


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], statistics.median(values), q[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--zolc", required=True)
    parser.add_argument("--source", default="full-l")
    parser.add_argument("--rounds", type=int, default=41)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    name = args.source
    commands = {
        "zolc": [args.zolc, name + ".zos"],
        "luac": ["luac5.4", "-o", name + ".luac", name + ".lua"],
        "mawk": ["mawk", "-f", name + ".awk", "/dev/null"],
    }
    tools = list(commands)
    for _ in range(args.warmup):
        for tool in tools:
            run_once(commands[tool], args.dir)
    times = {tool: [] for tool in tools}
    for round_index in range(args.rounds):
        shift = round_index % len(tools)
        for tool in tools[shift:] + tools[:shift]:
            times[tool].append(run_once(commands[tool], args.dir))
    result = {"source": name, "rounds": args.rounds, "directory": args.dir, "tools": {}, "ratios": {}}
    for tool in tools:
        result["tools"][tool] = {"median_ms": statistics.median(times[tool]) * 1000,
                                 "command": " ".join(commands[tool])}
    for other in tools[1:]:
        ratios = [z / o for z, o in zip(times["zolc"], times[other])]
        low, median, high = quartiles(ratios)
        result["ratios"][other] = {"median": median, "lower_quartile": low, "upper_quartile": high}
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
