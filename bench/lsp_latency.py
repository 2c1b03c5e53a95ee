#!/usr/bin/env python3
"""Times zolc-lsp from a change of a script to its diagnostics.

    bench/lsp_latency.py PATH/TO/zolc-lsp [--scripts realistic sparse] [--changes 30]

Two scripts, the same bytes on every run:

- realistic: 3,000 lines of declarations, labels, comments, assignments,
  prints, IF blocks and GOTOs, in units of ten lines (about three quarters
  of the code a program may hold);
- sparse: 30,000 lines, the same 299 units of code, each followed by 90
  lines of comments, blank lines and lines of blanks, so that the code still
  fits while the text is ten times as long.

For each it opens the script, then sends CHANGES full-text changes that
alternately break and mend one statement in the middle, and measures for
each the wall time from writing the change to reading the diagnostics
published for its version. The server runs with diagnosticsDelay 0, so the
figure is the compile and the publishing; an editor adds the delay (200 ms
by default) on top. Prints the median, the fastest and the slowest change,
and the server's peak resident memory.
"""
import argparse
import os
import statistics
import time

from lsp_client import Server

HEADER = ["INTEGER COUNT, TOTAL, GRID(9,9)", "STRING NAME, ANSWERS(20)", "MONEY PRICE"]
UNITS = 299
LINES = {"realistic": 3000, "sparse": 30000}


def unit(k):
    return [
        f":STEP{k}",
        f"' step {k}: count, and report past five",
        "COUNT = COUNT + 1",
        "IF (COUNT > 5) THEN",
        "  PRINTLN NAME",
        "ENDIF",
        "",
        "; the total goes up once a step",
        "INC TOTAL",
        f"IF (COUNT > 1000) GOTO STEP{max(k - 1, 0)}",
    ]


def filler(k):
    """90 lines that hold no code: comments of either kind, blank lines and
    lines of blanks and TABs."""
    out = []
    for i in range(30):
        out += [f"' unit {k}, note {i}: what the next steps are for, in words",
                "" if i % 2 else " \t ",
                f"; {'-' * (i % 40 + 20)}"]
    return out


def script(kind):
    out = list(HEADER)
    for k in range(UNITS):
        out += unit(k)
        if kind == "sparse":
            out += filler(k)
    out += ["' end"] * (LINES[kind] - 2 - len(out)) + ["GOTO STEP0", "END"]
    return out


def measure(binary, kind, changes):
    lines = script(kind)
    text = "\r\n".join(lines) + "\r\n"
    broken_lines = list(lines)
    # The middle unit's assignment: a statement with code, whichever script.
    middle = next(i for i in range(len(lines) // 2, len(lines)) if lines[i] == "COUNT = COUNT + 1")
    broken_lines[middle] = "PRNT COUNT"
    broken = "\r\n".join(broken_lines) + "\r\n"

    server = Server(os.path.abspath(binary))
    server.request("initialize", {"capabilities": {}, "initializationOptions": {"diagnosticsDelay": 0}})
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    uri = "file:///bench.zos"
    started = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "zolc", "version": 1, "text": text}}})
    opened = server.diagnostics_for(1)
    open_ms = (time.perf_counter() - started) * 1000
    assert opened == [], opened

    times = []
    for change in range(changes):
        version = change + 2
        new_text = broken if change % 2 == 0 else text
        started = time.perf_counter()
        server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                     "params": {"textDocument": {"uri": uri, "version": version},
                                "contentChanges": [{"text": new_text}]}})
        diagnostics = server.diagnostics_for(version)
        times.append((time.perf_counter() - started) * 1000)
        assert (len(diagnostics) == 1) == (change % 2 == 0), diagnostics
        if diagnostics:
            assert diagnostics[0]["range"]["start"]["line"] == middle, diagnostics
    peak = server.peak_kib()
    server.request("shutdown", None)
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait(timeout=10)
    return len(lines), len(text), open_ms, times, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--scripts", nargs="+", choices=["realistic", "sparse"], default=["realistic", "sparse"])
    parser.add_argument("--changes", type=int, default=30)
    args = parser.parse_args()

    print(f"zolc-lsp, {args.changes} changes each, diagnosticsDelay 0")
    print()
    print("| script | lines | bytes | open to diagnostics | change, median | fastest | slowest | peak memory |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for kind in args.scripts:
        lines, size, open_ms, times, peak = measure(args.server, kind, args.changes)
        print(f"| {kind} | {lines:,} | {size:,} | {open_ms:.1f} ms | {statistics.median(times):.1f} ms"
              f" | {min(times):.1f} ms | {max(times):.1f} ms | {peak:,} KiB |", flush=True)


if __name__ == "__main__":
    main()
