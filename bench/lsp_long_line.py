#!/usr/bin/env python3
"""Times zolc-lsp on one long line: a document that is a single line of
"1+1+...", from opening it to its diagnostics, and a document symbol
request after that.

    bench/lsp_long_line.py PATH/TO/zolc-lsp [--mib 1 4 16]

For each size it prints the wall time from sending didOpen to reading the
diagnostics, the time of the documentSymbol answer, and the server's peak
resident memory (VmHWM). Time proportional to the size shows as a constant
figure per MiB.
"""
import argparse
import os
import time

from lsp_client import Server


def measure(binary, mib):
    text = "A = " + "1+" * (mib * 1024 * 1024 // 2 - 4) + "1\r\n"
    server = Server(os.path.abspath(binary))
    server.request("initialize", {"capabilities": {}, "initializationOptions": {"diagnosticsDelay": 0}})
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    uri = "file:///long.zos"
    started = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "zolc", "version": 1, "text": text}}})
    server.diagnostics_for(1)
    open_s = time.perf_counter() - started
    started = time.perf_counter()
    server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    symbols_s = time.perf_counter() - started
    peak = server.peak_kib()
    server.request("shutdown", None)
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait(timeout=60)
    return len(text), open_s, symbols_s, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--mib", type=int, nargs="+", default=[1, 4, 16])
    args = parser.parse_args()
    print("| line | open to diagnostics | per MiB | documentSymbol | peak memory |")
    print("|---:|---:|---:|---:|---:|")
    for mib in args.mib:
        size, open_s, symbols_s, peak = measure(args.server, mib)
        print(f"| {mib} MiB | {open_s:.3f} s | {open_s / mib:.3f} s | {symbols_s:.3f} s | {peak:,} KiB |", flush=True)


if __name__ == "__main__":
    main()
