#!/usr/bin/env python3
"""Checks the tree's includes against the folder rules (cmake/FolderRules.txt).

usage: check_folder_rules.py ROOT [RULES]

Every `#include "FOLDER/..."` in a source of a folder the table names must
point at its own folder or one its line lists. Exits 1 naming each offending
include (file:line, from folder, to folder), 2 when the table itself is bad.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')


def read_rules(path):
    """Returns {folder: set of folders it may include}, in table order."""
    rules = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, allowed = line.partition(":")
            folder = folder.strip()
            if not sep or not folder or folder in rules:
                raise ValueError(f"{path}:{number}: expected one 'folder: allowed folders' line per folder")
            rules[folder] = set(allowed.split())
    for folder, allowed in rules.items():
        unknown = sorted(a for a in allowed if a not in rules)
        if unknown:
            raise ValueError(f"{path}: {folder} may include {', '.join(unknown)}, which the table does not name")
    order = list(rules)
    for folder, allowed in rules.items():
        above = sorted(a for a in allowed if order.index(a) >= order.index(folder))
        if above:
            raise ValueError(f"{path}: {folder} may include {', '.join(above)}, not listed below it (a cycle)")
    return rules


def violations(root, rules):
    found = []
    for folder in rules:
        top = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        to = m.group(1)
                        if to != folder and to in rules and to not in rules[folder]:
                            found.append((os.path.relpath(path, root), number, folder, to, line.strip()))
    return found


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = argv[1]
    rules_path = argv[2] if len(argv) == 3 else os.path.join(root, "cmake", "FolderRules.txt")
    try:
        rules = read_rules(rules_path)
    except (OSError, ValueError) as e:
        print(f"folder rules: {e}", file=sys.stderr)
        return 2
    found = violations(root, rules)
    for path, number, folder, to, text in found:
        print(f"{path}:{number}: {folder}/ may not include {to}/: {text}")
    if found:
        print(f"folder rules: {len(found)} include(s) break {rules_path}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
