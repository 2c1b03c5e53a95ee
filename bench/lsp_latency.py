#!/usr/bin/env python3
"""Times zolc-lsp from a change of a 3000-line script to its diagnostics.

    bench/lsp_latency.py PATH/TO/zolc-lsp [--lines 3000] [--changes 30]

Opens a generated script of LINES lines (declarations, labels, comments,
assignments, prints, IF blocks and GOTOs, about three quarters of the code a
program may hold), then sends CHANGES full-text changes that
alternately break and mend one line in the middle, and measures for each the
wall time from writing the change to reading the diagnostics published for
its version. The server runs with diagnosticsDelay 0, so the figure is the
compile and the publishing; an editor adds the delay (200 ms by default) on
top. Prints the median, the fastest and the slowest change.
"""
import argparse
import os
import statistics
import time

from lsp_client import Server


def script(lines):
    out = ["INTEGER COUNT, TOTAL, GRID(9,9)", "STRING NAME, ANSWERS(20)", "MONEY PRICE"]
    k = 0
    while len(out) + 10 <= lines - 2:
        out += [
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
        k += 1
    out += ["' end"] * (lines - 2 - len(out)) + ["GOTO STEP0", "END"]
    return "\r\n".join(out) + "\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--lines", type=int, default=3000)
    parser.add_argument("--changes", type=int, default=30)
    args = parser.parse_args()

    text = script(args.lines)
    lines = text.split("\r\n")
    middle = len(lines) // 2
    broken_lines = list(lines)
    broken_lines[middle] = "PRNT COUNT"
    broken = "\r\n".join(broken_lines)

    server = Server(os.path.abspath(args.server))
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
    for change in range(args.changes):
        version = change + 2
        new_text = broken if change % 2 == 0 else text
        started = time.perf_counter()
        server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                     "params": {"textDocument": {"uri": uri, "version": version},
                                "contentChanges": [{"text": new_text}]}})
        diagnostics = server.diagnostics_for(version)
        times.append((time.perf_counter() - started) * 1000)
        assert (len(diagnostics) == 1) == (change % 2 == 0), diagnostics
    server.request("shutdown", None)
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait(timeout=10)

    print(f"zolc-lsp, {args.lines}-line script ({len(text)} bytes), {args.changes} changes, diagnosticsDelay 0")
    print(f"| open to diagnostics | {open_ms:.1f} ms |")
    print(f"| change to diagnostics, median | {statistics.median(times):.1f} ms |")
    print(f"| change to diagnostics, fastest | {min(times):.1f} ms |")
    print(f"| change to diagnostics, slowest | {max(times):.1f} ms |")


if __name__ == "__main__":
    main()
