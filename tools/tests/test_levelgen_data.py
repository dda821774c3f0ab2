#!/usr/bin/env python3
# The text data levelgen.py writes is committed, and the `levelgen` target rewrites it in the
# source tree: a hand edit of a written file (a string added to strings.xml alone, a level
# touched by hand) would be lost the next time anyone runs it. This runs levelgen.py on copies of
# the assets and of its own folder (where it writes the recipes of the tile sheets) and checks
# that it writes every file back byte for byte.
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def differing(a, b):
    """The files below a and b that are not the same, or stand in one only (paths from a)."""
    out = []
    for top, _dirs, files in os.walk(a):
        for name in files:
            left = os.path.join(top, name)
            right = os.path.join(b, os.path.relpath(left, a))
            if not os.path.isfile(right) or not filecmp.cmp(left, right, shallow=False):
                out.append(os.path.relpath(left, a))
    for top, _dirs, files in os.walk(b):
        for name in files:
            right = os.path.join(top, name)
            if not os.path.exists(os.path.join(a, os.path.relpath(right, b))):
                out.append(os.path.relpath(right, b) + " (new)")
    return sorted(out)


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), "..", ".."))
    ignore = shutil.ignore_patterns("__pycache__", "*.pyc")
    with tempfile.TemporaryDirectory() as work:
        assets = os.path.join(work, "assets")
        tool = os.path.join(work, "tools", "levelgen")
        shutil.copytree(os.path.join(source, "assets"), assets, ignore=ignore)
        shutil.copytree(os.path.join(source, "tools", "levelgen"), tool, ignore=ignore)
        run = subprocess.run([sys.executable, os.path.join(tool, "levelgen.py"), assets],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            print("levelgen.py failed (status %d):\n%s" % (run.returncode, run.stderr))
            return 1
        changed = [os.path.join("assets", f) for f in differing(os.path.join(source, "assets"), assets)]
        changed += [os.path.join("tools", "levelgen", f)
                    for f in differing(os.path.join(source, "tools", "levelgen"), tool)]
        changed = [f for f in changed if "__pycache__" not in f]
        if changed:
            print("levelgen.py writes these files otherwise than they are committed (run the levelgen "
                  "target and commit what it writes, or put the change into levelgen.py):")
            for f in changed:
                print("  " + f)
            return 1
    print("levelgen.py writes every committed file as it is")
    return 0


if __name__ == "__main__":
    sys.exit(main())
