#!/usr/bin/env python3
"""Peak memory of every tool on the inputs that need the most.

    bench/peak_memory.py BIN_DIR [BIN_DIR ...] [--out DIR] [--limit-mib N]

BIN_DIR holds zolc, zolc-gnu, zolc-lsp and zoxdump (a build directory, or
the binaries of an older version). The inputs, written to DIR:

- dup: 262,144 lines ":A", a MiB of duplicate labels (as many diagnostics
  as a MiB can hold);
- vars: 32,744 declared variables (32,767 with the predeclared ones) and
  assignments between them;
- longline: one line of "1+1+...", a MiB long;
- labels: 1.6 million distinct labels (":L0" to ":L1599999").

Each run is one process under a limit on its address space (--limit-mib,
4096 by default, so that a tool that needs more fails instead of taking the
machine); the figure is its maximum resident set size as GNU time reports
it, or "failed" with its exit status. zolc-lsp opens the document and answers a
documentSymbol request; zoxdump reads the program zolc made of vars.
"""
import argparse
import json
import os
import subprocess
import sys

from lsp_client import Server


def write_inputs(out):
    os.makedirs(out, exist_ok=True)
    inputs = {}

    def put(name, text):
        path = os.path.join(out, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        inputs[name] = path

    put("dup.zos", ":A\r\n" * 262144)
    names = [f"V{i}" for i in range(1, 32745)]
    lines, line = [], ""
    for name in names:
        if line and len(line) + len(name) > 2000:
            lines.append(line)
            line = ""
        line = line + "," + name if line else "INTEGER " + name
    lines.append(line)
    for i in range(1500):
        lines.append(f"V{1 + (i * 7919) % 32744} = V{1 + (i * 104729) % 32744} + V{1 + (i * 15485863) % 32744}")
    put("VARS.ZOS", "\r\n".join(lines) + "\r\n")
    put("longline.zos", "A = " + "1+" * (1024 * 1024 // 2 - 4) + "1\r\n")
    put("labels.zos", "".join(f":L{i}\r\n" for i in range(1600000)))
    return inputs


def measured(command, cwd, limit_bytes, stdin=None):
    """The peak resident KiB of one run, as GNU time reports it (a small C
    process forks the tool, so none of this script's pages count), or how it
    failed."""
    report = os.path.join(cwd, "time.out")
    shell = 'ulimit -v %d && exec /usr/bin/time -f %%M -o "%s" "$@"' % (limit_bytes // 1024, report)
    with open(os.devnull, "wb") as null:
        status = subprocess.run(["bash", "-c", shell, "bash"] + command, cwd=cwd, input=stdin,
                                stdout=null, stderr=null).returncode
    with open(report) as f:
        lines = f.read().split()
    kib = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return f"{kib:,}" if status in (0, 1, 3, 4) else f"failed ({status})"


def measured_lsp(binary, path, cwd, limit_bytes):
    """The peak resident KiB of zolc-lsp from its start to its exit, with the
    document of path opened, its diagnostics read and its symbols asked for."""
    with open(path, newline="") as f:
        text = f.read()
    report = os.path.join(cwd, "time.out")
    shell = 'ulimit -v %d && exec /usr/bin/time -f %%M -o "%s" "$@"' % (limit_bytes // 1024, report)
    server = Server(binary, ["bash", "-c", shell, "bash", binary], cwd)
    try:
        server.request("initialize", {"capabilities": {}, "initializationOptions": {"diagnosticsDelay": 0}})
        server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        uri = "file:///" + os.path.basename(path)
        server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                     "params": {"textDocument": {"uri": uri, "languageId": "zolc", "version": 1, "text": text}}})
        server.diagnostics_for(1)
        server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
        server.request("shutdown", None)
        server.send({"jsonrpc": "2.0", "method": "exit"})
    except (BrokenPipeError, TypeError, ValueError):
        pass  # the server failed: its status says how
    status = server.process.wait()
    with open(report) as f:
        lines = f.read().split()
    kib = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return f"{kib:,}" if status == 0 else f"failed ({status})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bins", nargs="+")
    parser.add_argument("--out", default="build-bench/peak-memory")
    parser.add_argument("--limit-mib", type=int, default=4096)
    parser.add_argument("--only", help="measure only the rows whose label holds this text")
    args = parser.parse_args()
    limit = args.limit_mib << 20
    inputs = write_inputs(args.out)
    cwd = os.path.abspath(args.out)

    rows = []
    for name in ("dup.zos", "VARS.ZOS", "longline.zos", "labels.zos"):
        rows.append((f"zolc {name}", lambda b, n=name: ([os.path.join(b, "zolc"), n], None)))
        for fmt in ("text", "json", "sarif"):
            rows.append((f"zolc-gnu {fmt} {name}",
                         lambda b, n=name, f=fmt: ([os.path.join(b, "zolc-gnu"), "--check", "--diagnostics-format=" + f, n], None)))
        rows.append((f"zolc-gnu text, 8 times {name}",
                     lambda b, n=name: ([os.path.join(b, "zolc-gnu"), "--check"] + [n] * 8, None)))
        rows.append((f"zolc-lsp {name}", lambda b, n=name: ("lsp", os.path.join(b, "zolc-lsp"), inputs[n])))
    subprocess.run([os.path.join(os.path.abspath(args.bins[-1]), "zolc"), "VARS"], cwd=cwd, capture_output=True)
    for mode in ("", "--words", "--json", "--check", "--source"):
        rows.append((f"zoxdump {mode or '(listing)'} VARS.ZOX",
                     lambda b, m=mode: ([os.path.join(b, "zoxdump")] + ([m] if m else []) + ["VARS.ZOX"], None)))

    print("| Peak resident memory, KiB | " + " | ".join(args.bins) + " |")
    print("|---|" + "---:|" * len(args.bins))
    for label, make in rows:
        if args.only and args.only not in label:
            continue
        figures = []
        for b in args.bins:
            made = make(os.path.abspath(b))
            if made[0] == "lsp":
                figures.append(measured_lsp(made[1], made[2], cwd, limit))
            else:
                figures.append(measured(made[0], cwd, limit, made[1]))
        print(f"| {label} | " + " | ".join(figures) + " |", flush=True)


if __name__ == "__main__":
    main()
