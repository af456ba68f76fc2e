#!/usr/bin/env python3
"""The folder-rules check on small trees: it names each include that breaks
the table, passes a tree that keeps it, and refuses a table with a cycle."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_folder_rules.py")
RULES = "# bottom up\nlow:\nmid: low\ntop: low mid\n"


def run(files, rules=RULES):
    """Runs the check on a tree of {path: text}: (exit status, stdout, stderr)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in {"cmake/FolderRules.txt": rules, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


class FolderRulesTest(unittest.TestCase):
    def test_includes_down_and_within_pass(self):
        status, out, _ = run({
            "low/A.h": '#include <vector>\n#include "low/B.h"\n',
            "mid/M.cpp": '#include "mid/M.h"\n#include "low/A.h"\n',
            "top/deep/T.cpp": '#include "mid/M.h"\n#include "low/A.h"\n',
            "mid/G.cpp": '#include "generated/Bindings.h"\n',  # a folder the table does not name
            "top/notes.txt": '#include "top/x"\n#include "nowhere/y"\n',
        })
        self.assertEqual((status, out), (0, ""))

    def test_each_include_up_is_named_with_file_line_and_folders(self):
        status, out, err = run({
            "low/A.cpp": '#include "low/A.h"\n\n  #  include "mid/M.h"\n',
            "mid/sub/M.h": '#pragma once\n#include "top/T.h"\n#include "low/A.h"\n',
            "top/T.h": '#include "mid/M.h"\n',
        })
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [
            'low/A.cpp:3: low/ may not include mid/: #  include "mid/M.h"',
            'mid/sub/M.h:2: mid/ may not include top/: #include "top/T.h"',
        ])
        self.assertIn("2 include(s)", err)

    def test_bad_tables_are_refused(self):
        for rules, why in [
            ("low: mid\nmid: low\n", "cycle"),
            ("low:\nmid: low\nmid: low\n", "one 'folder: allowed folders' line"),
            ("low:\nmid: low gone\n", "does not name"),
        ]:
            with self.subTest(rules=rules):
                status, _, err = run({"low/A.h": "\n"}, rules)
                self.assertEqual(status, 2)
                self.assertIn(why, err)


if __name__ == "__main__":
    unittest.main()
