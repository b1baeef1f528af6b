"""Named checks for the test scripts: one line per check, "ok   name", "FAIL name: detail" (a
detail of several lines goes on indented lines below) or "skip name: why", and the closing
"N passed, N failed" line (", N skipped" added when any was, after a "skipped: N checks: why"
line for each reason) that ctest's log and CI read.

The exit code: 1 when any check failed; else SKIP_EXIT_CODE when any check was skipped, which
ctest (SKIP_RETURN_CODE) shows as a test not run, so that a suite that ran only in part never
counts as passed; else 0. A suite that cannot run at all says why with skip_suite.

A script records results one at a time with Checks.check, or hands a list of
(name, callable, args) to run_checks; a callable that raises Skip is a skipped check."""

import concurrent.futures
import shutil
import sys
import textwrap

# The exit code of a suite that did not run, or not wholly (ctest's SKIP_RETURN_CODE).
SKIP_EXIT_CODE = 77


class Skip(Exception):
    """Raised by a check that cannot run here; its text says why (the tool that is missing)."""


def skip_suite(why):
    """Ends a suite that cannot run here, saying why, with the exit code ctest shows as not
    run."""
    print("skipped: " + why)
    sys.stdout.flush()
    sys.exit(SKIP_EXIT_CODE)


def skip_unless_installed(*tools):
    """Ends the suite as skipped when one of these programs is not on PATH; each is named with
    the Debian package of the same name."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        skip_suite("needs %s, not installed (apt-get install %s)"
                   % (" and ".join(missing), " ".join(missing)))


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.skipped = 0
        self.skip_reasons = {}  # why: how many checks, in the order first seen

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

    def skip(self, name, why):
        """Records a check that could not run here, and why."""
        self.skipped += 1
        self.skip_reasons[why] = self.skip_reasons.get(why, 0) + 1
        print("skip %s: %s" % (name, why))
        sys.stdout.flush()

    def run(self, checks, only="", jobs=1, failure=()):
        """Runs each (name, callable, args) whose name holds `only`, on `jobs` threads, and
        reports them in list order. A check passes when its callable returns nothing (None or
        an empty list) and fails when it returns problems (a text or a list of texts) or
        raises; one that raises Skip is skipped. An exception of a `failure` type is the check's verdict and shows as its text;
        any other is a broken check, a failure too, shown with its type."""
        chosen = [(name, call, args) for name, call, args in checks if only in name]

        def outcome(item):
            name, call, args = item
            try:
                return name, call(*args)
            except Skip as why:
                return name, why
            except failure as verdict:
                return name, str(verdict) or type(verdict).__name__
            except Exception as error:  # a broken check must never pass silently
                return name, "%s: %s" % (type(error).__name__, error)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            # One job runs on the main thread, where a check may handle signals.
            results = pool.map(outcome, chosen) if jobs > 1 else map(outcome, chosen)
            for name, problems in results:
                if isinstance(problems, Skip):
                    self.skip(name, str(problems))
                else:
                    self.check(name, not problems, problems)

    def group(self, name, function, *args):
        """Runs a function that records checks of its own; should it raise, that is one more
        failed check under `name`, and the script goes on with the next group."""
        try:
            function(*args)
        except Exception as error:  # a broken check must never pass silently
            self.check(name, False, "%s: %s" % (type(error).__name__, error))

    def finish(self):
        """Prints why checks were skipped, if any were, and the closing line; the exit code for
        the script."""
        for why, count in self.skip_reasons.items():
            print("skipped: %d %s: %s" % (count, "check" if count == 1 else "checks", why))
        skipped = ", %d skipped" % self.skipped if self.skipped else ""
        print("%d passed, %d failed%s" % (self.passed, self.failed, skipped))
        sys.stdout.flush()
        if self.failed:
            return 1
        return SKIP_EXIT_CODE if self.skipped else 0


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
