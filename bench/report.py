#!/usr/bin/env python3
"""Turns the raw measurements of bench/run.sh into the results table.

    report.py SRCDIR RAWDIR MAXRUNS

Prints Markdown and writes results.json beside RAWDIR.
"""
import json
import os
import re
import sys

GROWTH_LIMIT = 4.5          # instructions at 4 times the size
MEMORY_LIMIT_KIB = 16 * 1024
CAT_FACTOR = 3.0


def read(path, default=None):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return default


def measurement(raw, name):
    result = {"name": name}
    callgrind = read(os.path.join(raw, name + ".callgrind"), "")
    match = re.search(r"Collected : (\d+)", callgrind)
    result["instructions"] = int(match.group(1)) if match else None
    rss = read(os.path.join(raw, name + ".rss"), "").strip().splitlines()
    result["peak_kib"] = int(rss[-1]) if rss and rss[-1].isdigit() else None
    timing = read(os.path.join(raw, name + ".json"))
    if timing:
        run = json.loads(timing)["results"][0]
        result["median_ms"] = run["median"] * 1000
        result["runs"] = len(run["times"])
    else:
        result["median_ms"] = None
        result["runs"] = 0
    result["command"] = (read(os.path.join(raw, name + ".command"), "") or "").strip()
    return result


def fmt(value, digits=0):
    if value is None:
        return "n/a"
    if isinstance(value, float):
        return f"{value:,.{digits}f}"
    return f"{value:,}"


def ratio(a, b, digits=2):
    if a is None or b is None or b == 0:
        return None
    return round(a / b, digits)


def main():
    src, raw, max_runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    manifest = json.load(open(os.path.join(src, "manifest.json")))
    workloads = manifest["workloads"]
    lines = []
    out = {"seed": manifest["seed"], "workloads": [], "comparison": [], "targets": []}

    empty = measurement(raw, "zolc-empty")
    runs = sorted({measurement(raw, "zolc-" + w["name"])["runs"] for w in workloads})
    lines.append("## zolc workloads")
    lines.append("")
    run_counts = f"{runs[0]}" if runs[0] == runs[-1] else f"{runs[0]}-{runs[-1]}"
    lines.append(f"Median wall time over {run_counts} runs (hyperfine, at most {max_runs}); "
                 "instructions under callgrind; peak resident memory. Growth: the large size's "
                 "instructions divided by the small size's (the large size is 4 times the small); "
                 "net growth: the same after subtracting the empty source's instructions "
                 f"({fmt(empty['instructions'])}).")
    lines.append("")
    lines.append("| workload | size | source bytes | lines | code words | exit | median ms | instructions | growth | net growth | peak KiB |")
    lines.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    by_name = {}
    for w in workloads:
        m = measurement(raw, "zolc-" + w["name"])
        path = os.path.join(src, w["name"] + ".zos")
        m["source_bytes"] = os.path.getsize(path)
        with open(path, "rb") as f:
            m["lines"] = f.read().count(b"\n")
        code = (read(os.path.join(raw, w["name"] + ".codebytes"), "") or "").strip()
        m["code_words"] = int(code) // 2 if code.isdigit() else None
        exit_code = (read(os.path.join(raw, w["name"] + ".exit"), "") or "").strip()
        m["exit"] = int(exit_code) if exit_code.lstrip("-").isdigit() else None
        m.update(w)
        by_name[w["name"]] = m
    for w in workloads:
        m = by_name[w["name"]]
        growth = net = None
        if w["size"] == "l":
            small = by_name.get(w["workload"] + "-s")
            if small:
                growth = ratio(m["instructions"], small["instructions"])
                if None not in (m["instructions"], small["instructions"], empty["instructions"]):
                    net = ratio(m["instructions"] - empty["instructions"],
                                small["instructions"] - empty["instructions"])
            m["growth"], m["net_growth"] = growth, net
        lines.append(f"| {w['workload']} | {w['size']} | {fmt(m['source_bytes'])} | {fmt(m['lines'])} | "
                     f"{fmt(m['code_words'])} | {fmt(m['exit'])} | {fmt(m['median_ms'], 2)} | "
                     f"{fmt(m['instructions'])} | {fmt(growth, 2) if growth else ''} | "
                     f"{fmt(net, 2) if net else ''} | {fmt(m['peak_kib'])} |")
        out["workloads"].append(m)
    lines.append(f"| empty | - | 0 | 0 | 1 | 0 | {fmt(empty['median_ms'], 2)} | "
                 f"{fmt(empty['instructions'])} | | | {fmt(empty['peak_kib'])} |")
    out["empty"] = empty

    # --- comparison -----------------------------------------------------------
    tools = [("zolc", "zolc"), ("luac", "luac5.4 -o"), ("mawk", "mawk -f (compile only)"), ("cat", "cat > /dev/null")]
    compared = [w for w in workloads if w.get("compare")]
    lines.append("")
    lines.append("## Against production compilers, on the same statements")
    lines.append("")
    lines.append("The largest legal program (`full`) and its quarter, written by the same generator as zolc, "
                 "Lua and awk sources with the same statements; cat reads the zolc source. "
                 "Net instructions: minus the tool's own run on an empty input; per statement: net "
                 "instructions divided by the number of statements.")
    lines.append("")
    lines.append("| source | statements | tool | median ms | time / zolc | instructions | net instructions | per statement | per statement / zolc | peak KiB |")
    lines.append("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|")
    for w in compared:
        results = {}
        for key, _ in tools:
            m = by_name[w["name"]] if key == "zolc" else measurement(raw, f"{key}-{w['name']}")
            e = empty if key == "zolc" else measurement(raw, f"{key}-empty")
            net = None
            if m["instructions"] is not None and e["instructions"] is not None:
                net = m["instructions"] - e["instructions"]
            results[key] = {"median_ms": m["median_ms"], "instructions": m["instructions"],
                            "net_instructions": net, "empty_instructions": e["instructions"],
                            "per_statement": round(net / w["statements"], 1) if net is not None else None,
                            "peak_kib": m["peak_kib"], "command": m["command"]}
        for key, label in tools:
            r = results[key]
            lines.append(f"| {w['name']} | {fmt(w['statements'])} | {label} | {fmt(r['median_ms'], 2)} | "
                         f"{fmt(ratio(r['median_ms'], results['zolc']['median_ms']), 2)} | "
                         f"{fmt(r['instructions'])} | {fmt(r['net_instructions'])} | "
                         f"{fmt(r['per_statement'], 1)} | "
                         f"{fmt(ratio(r['per_statement'], results['zolc']['per_statement']), 2)} | "
                         f"{fmt(r['peak_kib'])} |")
        out["comparison"].append({"source": w["name"], "statements": w["statements"], "tools": results})

    # --- the largest program: paired rounds, passes ----------------------------
    largest = next((c for c in out["comparison"] if c["source"] == "full-l"), None)
    paired = read(os.path.join(raw, "paired-full-l.json"))
    if largest and paired:
        paired = json.loads(paired)
        t = largest["tools"]
        statements = largest["statements"]
        lines.append("")
        lines.append("## The largest program: zolc against luac and mawk in the same run")
        lines.append("")
        lines.append(f"`full-l`, {statements:,} statements. Instructions under callgrind; wall time of "
                     f"{paired['rounds']} rounds in a tmpfs directory, each round running the three "
                     "tools once in rotating order: the time ratio is the median (and quartiles) of the "
                     "rounds' ratios zolc / tool.")
        lines.append("")
        lines.append("| tool | instructions | zolc / tool | median ms | paired time ratio zolc / tool (quartiles) |")
        lines.append("|---|---:|---:|---:|---:|")
        for key, label in (("zolc", "zolc"), ("luac", "luac5.4 -o"), ("mawk", "mawk -f")):
            instructions = t[key]["instructions"]
            median_ms = paired["tools"][key]["median_ms"]
            if key == "zolc":
                lines.append(f"| {label} | {fmt(instructions)} | 1.00 | {median_ms:.2f} | 1.00 |")
                continue
            r = paired["ratios"][key]
            lines.append(f"| {label} | {fmt(instructions)} | {fmt(ratio(t['zolc']['instructions'], instructions), 2)} | "
                         f"{median_ms:.2f} | {r['median']:.2f} ({r['lower_quartile']:.2f}-{r['upper_quartile']:.2f}) |")
        out["paired"] = paired
        # Parts of the dumps at the start of each pass and of the program write.
        parts = {}
        for part_file in (f for f in os.listdir(raw) if f.startswith("passes-full-l.out")):
            text = read(os.path.join(raw, part_file), "")
            number = re.search(r"^part: (\d+)", text, re.M)
            summary = re.search(r"^summary: (\d+)", text, re.M)
            if number and summary:
                parts[int(number.group(1))] = int(summary.group(1))
        if len(parts) == 4:
            passes = {"start-up": parts[1], "pass 1": parts[2], "pass 2": parts[3], "write and clean-up": parts[4]}
            out["passes"] = passes
            lines.append("")
            lines.append("zolc's instructions by part of the compile, and per statement:")
            lines.append("")
            lines.append("| part | instructions | per statement |")
            lines.append("|---|---:|---:|")
            for name, count in passes.items():
                per = f"{count / statements:,.0f}" if name.startswith("pass") else ""
                lines.append(f"| {name} | {fmt(count)} | {per} |")

    # --- targets --------------------------------------------------------------
    targets = []
    for w in workloads:
        m = by_name[w["name"]]
        if w["size"] == "l" and m.get("growth") is not None:
            targets.append((f"growth of {w['workload']} at 4x size <= {GROWTH_LIMIT}",
                            m["growth"] <= GROWTH_LIMIT, f"{m['growth']:.2f}"))
    worst = max((by_name[w["name"]]["peak_kib"] or 0) for w in workloads)
    targets.append((f"peak memory of every workload < {MEMORY_LIMIT_KIB} KiB", worst < MEMORY_LIMIT_KIB,
                    f"largest {worst:,} KiB"))
    targets.append(("every workload compiles (exit 0 or 1)",
                    all(by_name[w["name"]]["exit"] in (0, 1) for w in workloads), ""))
    full = next((c for c in out["comparison"] if c["source"] == "full-l"), None)
    if full:
        t = full["tools"]
        z = t["zolc"]
        for key, label in (("luac", "luac5.4 -o"), ("mawk", "mawk")):
            if "paired" in out:
                r = out["paired"]["ratios"][key]["median"]
                targets.append((f"full-l: paired wall-time ratio zolc / {label} < 1 (tmpfs)", r < 1, f"{r:.2f}"))
            elif None not in (z["median_ms"], t[key]["median_ms"]):
                targets.append((f"full-l: zolc wall time < {label}", z["median_ms"] < t[key]["median_ms"],
                                f"{z['median_ms']:.2f} ms vs {t[key]['median_ms']:.2f} ms"))
            if None not in (z["instructions"], t[key]["instructions"]):
                targets.append((f"full-l: zolc instructions < {label}", z["instructions"] < t[key]["instructions"],
                                f"{z['instructions']:,} vs {t[key]['instructions']:,}"))
            if None not in (z["per_statement"], t[key]["per_statement"]):
                targets.append((f"full-l: zolc instructions per statement < {label}",
                                z["per_statement"] < t[key]["per_statement"],
                                f"{z['per_statement']:,.0f} vs {t[key]['per_statement']:,.0f}"))
        if None not in (z["median_ms"], t["cat"]["median_ms"]):
            targets.append((f"full-l: zolc wall time <= {CAT_FACTOR:g} x cat", z["median_ms"] <= CAT_FACTOR * t["cat"]["median_ms"],
                            f"{z['median_ms'] / t['cat']['median_ms']:.2f} x"))
    lines.append("")
    lines.append("## Targets")
    lines.append("")
    lines.append("| target | met | value |")
    lines.append("|---|---|---|")
    for name, met, value in targets:
        lines.append(f"| {name} | {'yes' if met else 'NO'} | {value} |")
        out["targets"].append({"target": name, "met": met, "value": value})

    print("\n".join(lines))
    with open(os.path.join(os.path.dirname(os.path.abspath(raw)), "results.json"), "w") as f:
        json.dump(out, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
