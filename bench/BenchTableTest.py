#!/usr/bin/env python3
"""The verdicts of the ./dev bench table: a miss is a miss, a benchmark that
failed is never a pass, and the exit status tells a broken run."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import BenchTable  # noqa: E402


def table(runs, rows):
    """The table over runs [(name, rc)] and rows {name: text}: (exit, {figure: result}),
    a benchmark without figures under its own name."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "runs.tsv"), "w") as f:
            f.writelines(f"{name}\t{rc}\n" for name, rc in runs)
        for name, text in rows.items():
            with open(os.path.join(folder, name + ".rows"), "w") as f:
                f.write(text)
        with contextlib.redirect_stdout(io.StringIO()):
            status = BenchTable.main(folder)
        built = BenchTable.build(folder)[0]
    return status, {(r[1] if r[1] != "(no figures)" else r[0]): r[6] for r in built}


class BenchTableTest(unittest.TestCase):
    def test_targets(self):
        rows = "".join(f"{figure}\t{ours}\t{base}\tms\t{target}\n" for figure, ours, base, target in [
            ("ratio met", 1.2, 1.0, "ratio <= 1.3"),
            ("ratio missed", 1.4, 1.0, "ratio <= 1.3"),
            ("at least met", 0.95, 1.0, "ratio >= 0.9"),
            ("at least missed", 0.5, 1.0, "ratio >= 0.9"),
            ("bound met", 1.9, "nan", "< 2"),
            ("bound on the edge", 2, "nan", "< 2"),
            ("no target", 5, 1, "none"),
            ("no result", "nan", 1, "ratio <= 2"),
            ("ratio without baseline", 1, "nan", "ratio <= 2"),
            ("odd target", 1, 1, "about 2"),
        ])
        status, results = table([("bench_a", 0)], {"bench_a": rows})
        self.assertEqual(status, 0)  # misses are results, not a broken run
        self.assertEqual(results, {
            "ratio met": "pass", "ratio missed": "FAIL", "at least met": "pass", "at least missed": "FAIL",
            "bound met": "pass", "bound on the edge": "FAIL", "no target": "-",
            "no result": "FAIL (no value)", "ratio without baseline": "FAIL (no value)",
            "odd target": "FAIL (target not understood)"})

    def test_failed_benchmarks_never_pass(self):
        status, results = table(
            [("bench_crashed", 134), ("bench_silent", 0), ("bench_checked", 1), ("update.sh", 0)],
            {"bench_checked": "looks fine\t1\t1\tms\tratio <= 2\n", "update.sh": "torn row\t1\n"})
        self.assertEqual(status, 1)
        self.assertEqual(results["looks fine"], "FAILED (exit 1)")
        self.assertEqual(results["(unreadable row)"], "FAIL (row not understood)")
        self.assertEqual(results["bench_crashed"], "FAILED (exit 134)")
        self.assertEqual(results["bench_silent"], "FAILED (no figures reported)")


if __name__ == "__main__":
    unittest.main()
