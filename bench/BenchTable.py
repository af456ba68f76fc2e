#!/usr/bin/env python3
"""The one table at the end of ./dev bench.

Reads the folder ./dev bench fills: "runs.tsv" (one line per benchmark run:
name, exit status) and "<name>.rows" (the rows that benchmark reported
through bench/BenchReport.h or bench/BenchReport.bash: figure, ours,
baseline, unit, target). Works out each ratio (ours / baseline) and verdict.
A benchmark that exited non-zero or reported nothing shows as failed, and
so do its rows. Exit status 1 when a benchmark failed, else 0: a missed
target is a result, printed as such, not a broken run.
"""
import math
import os
import re
import sys

TARGET = re.compile(r"^(ratio\s*)?(<=|>=|<|>)\s*([-+0-9.eE]+)$")


def number(v):
    if math.isnan(v):
        return "-"
    a = abs(v)
    if a >= 1000:
        return f"{v:,.0f}"
    if a >= 100:
        return f"{v:.1f}"
    if a >= 1:
        return f"{v:.2f}"
    return f"{v:#.3g}"


def verdict(target, ours, ratio):
    """'pass', 'FAIL', '-' (no target) or an explanation of a bad row."""
    if target == "none":
        return "-"
    m = TARGET.match(target)
    if not m:
        return "FAIL (target not understood)"
    value = ratio if m.group(1) else ours
    if math.isnan(value):
        return "FAIL (no value)"
    bound = float(m.group(3))
    ok = {"<=": value <= bound, "<": value < bound, ">=": value >= bound, ">": value > bound}[m.group(2)]
    return "pass" if ok else "FAIL"


def read_rows(path):
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                rows.append(("(unreadable row)", math.nan, math.nan, "", "none", False))
                continue
            figure, ours, base, unit, target = parts
            try:
                rows.append((figure, float(ours), float(base), unit, target.strip() or "none", True))
            except ValueError:
                rows.append((figure, math.nan, math.nan, unit, target, False))
    return rows


def build(folder):
    """The table's rows (benchmark, figure, ours, baseline, ratio, target,
    result), the verdict counts, the failed benchmarks and the runs."""
    table = []
    failed = 0
    counts = {"pass": 0, "FAIL": 0, "-": 0}
    with open(os.path.join(folder, "runs.tsv"), encoding="utf-8") as f:
        runs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for name, rc in runs:
        rows = read_rows(os.path.join(folder, name + ".rows"))
        broken = rc != "0" or not rows
        if broken:
            failed += 1
            why = f"FAILED (exit {rc})" if rc != "0" else "FAILED (no figures reported)"
        if not rows:
            table.append((name, "(no figures)", "-", "-", "-", "-", why))
        for figure, ours, base, unit, target, readable in rows:
            ratio = ours / base if not math.isnan(base) and base != 0 else math.nan
            if broken:
                result = why
            elif not readable:
                result = "FAIL (row not understood)"
            else:
                result = verdict(target, ours, ratio)
            counts[result if result in counts else "FAIL"] += 1
            u = f" {unit}" if unit else ""
            table.append((name, figure, number(ours) + u if not math.isnan(ours) else "no result",
                          number(base) + u if not math.isnan(base) else "-",
                          f"{ratio:.2f}x" if not math.isnan(ratio) else "-", target, result))
    return table, counts, failed, len(runs)


def main(folder):
    table, counts, failed, runs = build(folder)
    header = ("benchmark", "figure", "this project", "baseline", "ratio", "target", "result")
    widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header))]
    right = {2, 3, 4}

    def line(r):
        return "  ".join(c.rjust(w) if i in right else c.ljust(w) for i, (c, w) in enumerate(zip(r, widths))).rstrip()

    print()
    print("== benchmark table")
    print(line(header))
    print("  ".join("-" * w for w in widths))
    for r in table:
        print(line(r))
    print(f"{counts['pass']} targets met, {counts['FAIL']} missed or failed, {counts['-']} figures without a target;"
          f" {failed} of {runs} benchmarks failed to run")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
