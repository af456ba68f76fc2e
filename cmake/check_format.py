#!/usr/bin/env python3
"""The C++ sources against .clang-format: lists the files that are not
formatted (exit 1), or formats them in place with --fix (./dev format).

The tree is formatted with clang-format 14 (Debian 12); another major
version formats some constructs differently, so the check skips (exit 77)
rather than fail on a tool difference."""
import os
import re
import shutil
import subprocess
import sys

SKIP = 77
FOLDERS = ["app", "assets", "bench", "city", "devscenes", "engine", "hotfix", "net", "script", "startup", "tests",
           "tools", "ui", "util"]
SUFFIXES = (".cpp", ".h")


def sources(root):
    # Every source git has or would add (a new file too), wherever it lies;
    # without git, the source folders.
    if os.path.isdir(os.path.join(root, ".git")) or os.path.isfile(os.path.join(root, ".git")):
        out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard", "--",
                              *[f"*{s}" for s in SUFFIXES]], capture_output=True, text=True)
        if out.returncode == 0:
            return sorted(f for f in set(out.stdout.splitlines()) if os.path.isfile(os.path.join(root, f)))
    found = []
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            found += [os.path.relpath(os.path.join(dirpath, f), root) for f in files if f.endswith(SUFFIXES)]
    return sorted(found)


def tool():
    for name in ("clang-format-14", "clang-format"):
        path = shutil.which(name)
        if path:
            version = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
            major = re.search(r"version (\d+)", version)
            return path, int(major.group(1)) if major else 0
    return None, 0


def main():
    args = sys.argv[1:]
    fix = "--fix" in args
    args = [a for a in args if a != "--fix"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    path, major = tool()
    if not path:
        print("check_format: clang-format is not installed (Debian package clang-format)")
        return 1 if fix else SKIP
    if major != 14:
        print(f"check_format: the tree is formatted with clang-format 14, this is {major}: not checked")
        return 1 if fix else SKIP
    files = sources(root)
    unformatted = []
    for i in range(0, len(files), 100):
        batch = files[i:i + 100]
        mode = ["-i"] if fix else ["--dry-run"]
        run = subprocess.run([path, *mode, "--style=file", *batch], cwd=root, capture_output=True, text=True)
        # Unformatted files are warnings, not a failure of the tool; a failure says why on stderr.
        if run.returncode != 0:
            print("check_format: clang-format failed: " + run.stderr.strip())
            return 1
        unformatted += sorted({m.group(1) for m in re.finditer(r"^(.+?):\d+:\d+: (?:warning|error)", run.stderr, re.M)})
    if fix:
        print(f"check_format: {len(files)} files formatted")
        return 0
    if unformatted:
        print("check_format: not formatted (./dev format formats them):")
        for f in unformatted:
            print("  " + f)
        return 1
    print(f"check_format: {len(files)} files formatted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
