#!/usr/bin/env python3
"""The runner every test script reports through: what it prints for each kind of outcome, the
closing line ctest's log and CI read, and the exit code.

    python3 test_checks.py [--zorek ignored]
"""

import contextlib
import io
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import (SKIP_EXIT_CODE, Checks, Skip, run_checks, skip_suite,  # noqa: E402
                            skip_unless_installed)


class Verdict(Exception):
    pass


def passes():
    return None


def finds(*problems):
    return list(problems)


def raises(error):
    raise error


def sleeps_then_passes(seconds):
    time.sleep(seconds)


def main_thread_only():
    if threading.current_thread() is not threading.main_thread():
        raise RuntimeError("ran off the main thread")


# (name, checks, run_checks keywords, expected output, expected exit code)
CASES = [
    ("a passing check", [("a", passes, ())], {}, "ok   a\n1 passed, 0 failed\n", 0),
    ("an empty list of problems passes", [("a", finds, ())], {},
     "ok   a\n1 passed, 0 failed\n", 0),
    ("one problem goes on the FAIL line", [("a", finds, ("too short",))], {},
     "FAIL a: too short\n0 passed, 1 failed\n", 1),
    ("several problems go below, indented",
     [("a", finds, ("exit 1", "stderr b'x'"))], {},
     "FAIL a\n    exit 1\n    stderr b'x'\n0 passed, 1 failed\n", 1),
    ("problems that bring their own indent keep their layout",
     [("a", finds, ("    out: differs\n      -'x'", "    stdout was b''"))], {},
     "FAIL a\n    out: differs\n      -'x'\n    stdout was b''\n0 passed, 1 failed\n", 1),
    ("a check's own failure shows as its text",
     [("a", raises, (Verdict("expected 1, seen 2"),))], {"failure": Verdict},
     "FAIL a: expected 1, seen 2\n0 passed, 1 failed\n", 1),
    ("a broken check is a failure, shown with its type",
     [("a", raises, (KeyError("x"),)), ("b", passes, ())], {"failure": Verdict},
     "FAIL a: KeyError: 'x'\nok   b\n1 passed, 1 failed\n", 1),
    ("a broken check fails when no failure type is given",
     [("a", raises, (Verdict("no"),))], {}, "FAIL a: Verdict: no\n0 passed, 1 failed\n", 1),
    ("-k runs only the checks whose name holds the text",
     [("menu: up", passes, ()), ("line: left", finds, ("x",)), ("menu: down", passes, ())],
     {"only": "menu"}, "ok   menu: up\nok   menu: down\n2 passed, 0 failed\n", 0),
    ("a filter that matches nothing passes nothing", [("a", passes, ())], {"only": "zzz"},
     "0 passed, 0 failed\n", 0),
    ("checks on threads are reported in list order",
     [("slow", sleeps_then_passes, (0.2,)), ("fast", finds, ("x",))], {"jobs": 2},
     "ok   slow\nFAIL fast: x\n1 passed, 1 failed\n", 1),
    ("one job runs the checks on the main thread", [("a", main_thread_only, ())], {},
     "ok   a\n1 passed, 0 failed\n", 0),
    ("a check that cannot run is skipped, and the suite is not a pass",
     [("a", raises, (Skip("needs faketime"),)), ("b", passes, ())], {"failure": Verdict},
     "skip a: needs faketime\nok   b\nskipped: 1 check: needs faketime\n"
     "1 passed, 0 failed, 1 skipped\n", SKIP_EXIT_CODE),
    ("skipped checks are counted by reason",
     [("a", raises, (Skip("needs tmux"),)), ("b", raises, (Skip("needs root"),)),
      ("c", raises, (Skip("needs tmux"),))], {},
     "skip a: needs tmux\nskip b: needs root\nskip c: needs tmux\nskipped: 2 checks: needs tmux\n"
     "skipped: 1 check: needs root\n0 passed, 0 failed, 3 skipped\n", SKIP_EXIT_CODE),
    ("a failure wins over a skip",
     [("a", raises, (Skip("needs tmux"),)), ("b", finds, ("x",))], {},
     "skip a: needs tmux\nFAIL b: x\nskipped: 1 check: needs tmux\n0 passed, 1 failed, 1 skipped\n", 1),
]


def printed(function, *args, **keywords):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        result = function(*args, **keywords)
    return out.getvalue(), result


def group_that_breaks(suite):
    suite.check("first", True)
    raise OSError("gone")


def suite_skips(suite):
    out = io.StringIO()
    for name, call, args, output, code in [
            ("skip_suite says why and exits with the skip code",
             skip_suite, ("needs root",), "skipped: needs root\n", SKIP_EXIT_CODE),
            ("a missing program skips the suite, named with its package",
             skip_unless_installed, ("sh", "no-such-tool-here"),
             "skipped: needs no-such-tool-here, not installed "
             "(apt-get install no-such-tool-here)\n", SKIP_EXIT_CODE),
            ("programs that are there let the suite run", skip_unless_installed, ("sh",), "", None)]:
        with contextlib.redirect_stdout(out):
            try:
                call(*args)
                code_seen = None
            except SystemExit as end:
                code_seen = end.code
        seen = (out.getvalue(), code_seen)
        out.seek(0)
        out.truncate()
        suite.check(name, seen == (output, code), "printed %r, exit %r" % seen)


def main():
    suite = Checks()
    for name, checks, keywords, output, code in CASES:
        seen = printed(run_checks, checks, **keywords)
        suite.check(name, seen == (output, code), "printed %r, exit %r; expected %r, exit %r"
                    % (seen + (output, code)))

    inner = Checks()
    seen = printed(lambda: (inner.group("the group", group_that_breaks, inner),
                            inner.group("the next group", lambda: inner.check("second", False)),
                            inner.finish())[-1])
    expected = ("ok   first\nFAIL the group: OSError: gone\nFAIL second\n1 passed, 2 failed\n", 1)
    suite.check("a group that raises is one failure more, and the next group still runs",
                seen == expected, "printed %r, exit %r" % seen)
    suite_skips(suite)
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
