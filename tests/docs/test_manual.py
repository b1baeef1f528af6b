#!/usr/bin/env python3
"""The manual page renders without a warning, and names every template command the program has.

    python3 test_manual.py --zorek /path/to/zorek
"""

import argparse
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANUAL = os.path.join(ROOT, "man", "zorek.1")
COMMANDS = "@ D ; 8 J W T $ I S B P V E F C".split()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek")
    parser.parse_args()
    checks = []
    if shutil.which("groff"):
        result = subprocess.run(["groff", "-man", "-ww", "-z", MANUAL], capture_output=True)
        checks.append(("groff renders it without warnings", result.returncode == 0
                       and not result.stderr, result.stderr.decode(errors="replace")))
    if shutil.which("man"):
        result = subprocess.run(["man", "--warnings", "-l", MANUAL], capture_output=True,
                                env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
        checks.append(("man -l renders it without warnings", result.returncode == 0
                       and not result.stderr, result.stderr.decode(errors="replace")))
    with open(MANUAL, encoding="utf-8") as f:
        text = f.read()
    missing = [c for c in COMMANDS if ("\\$" + c) not in text and ("$" + c) not in text]
    checks.append(("every template command is documented", not missing, "missing: %r" % missing))
    failed = 0
    for name, ok, detail in checks:
        print(("ok   " if ok else "FAIL ") + name)
        if not ok:
            failed += 1
            print("    " + detail)
    print("%d passed, %d failed" % (len(checks) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
