"""Named checks for the test scripts: one line per check, and the closing
"N passed, N failed" line that the test runner reads."""

import sys


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + name)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            if detail:
                print("    " + detail)
        sys.stdout.flush()
        return ok

    def finish(self):
        """Prints the closing line; the exit code for the script."""
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0
