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
from support.checks import Checks, run_checks  # noqa: E402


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
]


def printed(function, *args, **keywords):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        result = function(*args, **keywords)
    return out.getvalue(), result


def group_that_breaks(suite):
    suite.check("first", True)
    raise OSError("gone")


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
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
