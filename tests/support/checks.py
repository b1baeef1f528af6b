"""Named checks for the test scripts: one line per check, "ok   name" or "FAIL name: detail"
(a detail of several lines goes on indented lines below), and the closing "N passed, N failed"
line that ctest's log and CI read; exit code 1 when any check failed.

A script records results one at a time with Checks.check, or hands a list of
(name, callable, args) to run_checks."""

import concurrent.futures
import sys
import textwrap


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        """Records one result; `detail` (a text or a list of texts) is shown when it failed."""
        if ok:
            self.passed += 1
            print("ok   " + name)
        else:
            self.failed += 1
            lines = detail_lines(detail)
            if len(lines) == 1:
                print("FAIL %s: %s" % (name, lines[0]))
            else:
                print("\n".join(["FAIL " + name] + ["    " + line for line in lines]))
        sys.stdout.flush()
        return ok

    def run(self, checks, only="", jobs=1, failure=()):
        """Runs each (name, callable, args) whose name holds `only`, on `jobs` threads, and
        reports them in list order. A check passes when its callable returns nothing (None or
        an empty list) and fails when it returns problems (a text or a list of texts) or
        raises. An exception of a `failure` type is the check's verdict and shows as its text;
        any other is a broken check, a failure too, shown with its type."""
        chosen = [(name, call, args) for name, call, args in checks if only in name]

        def outcome(item):
            name, call, args = item
            try:
                return name, call(*args)
            except failure as verdict:
                return name, str(verdict) or type(verdict).__name__
            except Exception as error:  # a broken check must never pass silently
                return name, "%s: %s" % (type(error).__name__, error)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            # One job runs on the main thread, where a check may handle signals.
            results = pool.map(outcome, chosen) if jobs > 1 else map(outcome, chosen)
            for name, problems in results:
                self.check(name, not problems, problems)

    def group(self, name, function, *args):
        """Runs a function that records checks of its own; should it raise, that is one more
        failed check under `name`, and the script goes on with the next group."""
        try:
            function(*args)
        except Exception as error:  # a broken check must never pass silently
            self.check(name, False, "%s: %s" % (type(error).__name__, error))

    def finish(self):
        """Prints the closing line; the exit code for the script."""
        print("%d passed, %d failed" % (self.passed, self.failed))
        sys.stdout.flush()
        return 1 if self.failed else 0


def run_checks(checks, only="", jobs=1, failure=()):
    """Runs the checks (see Checks.run) and prints the closing line; the exit code."""
    suite = Checks()
    suite.run(checks, only, jobs, failure)
    return suite.finish()


def detail_lines(detail):
    if not detail:
        return []
    detail = "\n".join(map(str, detail)) if isinstance(detail, (list, tuple)) else str(detail)
    # Lines that come indented already (a diff under its heading) keep their own layout.
    return textwrap.dedent(detail).strip("\n").splitlines()
