#!/usr/bin/env python3
"""One write per key on a pseudo-terminal: what a menu key or a typed character draws reaches
the terminal in one write call, so that no half-drawn frame shows between packets.

    python3 test_writes_per_key.py --zorek /path/to/zorek [-k TEXT]

The writes are counted by the fault library of tests/faults (its log, with no fault planned),
which the build makes beside the program: <build>/tests/faults/zorek_fault_shim.so. Without it
the suite says it is skipped. Prints one line per check and ends with "N passed, N failed".
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_terminal import (DOWN, FORM_ENVS, FORM_LIST, FORM_TITLE, TO, UP,  # noqa: E402
                           Failure, Run, expect_equal, highlighted, normal,
                           run_terminal_checks)
from support.checks import skip_suite  # noqa: E402 (test_terminal put tests/ on the path)

FORM_LABELS = [b"Form one", b"Form two", b"Form three"]
CURSOR_UP, CURSOR_DOWN = b"\x1b[A", b"\x1b[B"


def shim_beside(zorek):
    return os.path.join(os.path.dirname(zorek), "tests", "faults", "zorek_fault_shim.so")


class CountedRun(Run):
    """A run whose writes to standard output and error are logged, one line each."""

    def __init__(self, zorek, files, **options):
        descriptor, self.log = tempfile.mkstemp(prefix="zkwrites", suffix=".log")
        os.close(descriptor)
        asan = os.environ.get("ASAN_OPTIONS", "")
        self.extra_env = {"LD_PRELOAD": shim_beside(zorek), "FAULT_PLAN": "",
                          "FAULT_LOG": self.log,
                          # The preload comes before a sanitizer's runtime.
                          "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}
        super().__init__(zorek, files, **options)

    def writes(self):
        """The byte counts of the console writes so far."""
        with open(self.log) as f:
            return [int(line.split()[3]) for line in f if line.startswith("conwrite ")]

    def close(self):
        super().close()
        if os.path.exists(self.log):
            os.remove(self.log)


def writes_for(run, key, expected=None):
    """Sends `key`, waits for its bytes (`expected`, when given) and the quiet after them;
    the bytes and the writes they took."""
    before = len(run.writes())
    run.send(key)
    drawn = run.take_quiet(expected or b"")
    if expected is not None:
        expect_equal(f"bytes after {key!r}", drawn, expected)
    run.wait_raw(f"after {key!r}")
    return drawn, run.writes()[before:]


def check_one_write_per_menu_key(zorek):
    files = {"ZOREK.ENV": b"x", "zorek.sct": FORM_LIST, **FORM_ENVS}
    run = CountedRun(zorek, files)
    try:
        run.wait_for(highlighted(FORM_LABELS[0]), "form menu")
        run.wait_raw("form menu")
        # The first draw, from the heading to the highlight, in one write too; the lines
        # before it went out as they were written.
        first_draw = run.output[run.output.index(FORM_TITLE):run.seen]
        expect_equal("writes for the first draw", run.writes()[-1:], [len(first_draw)])
        l0, l1, l2 = FORM_LABELS
        steps = [
            (DOWN, highlighted(l0) + normal(l0) + CURSOR_DOWN + highlighted(l1)),
            (DOWN, highlighted(l1) + normal(l1) + CURSOR_DOWN + highlighted(l2)),
            (DOWN, highlighted(l2) + normal(l2) + CURSOR_UP * 3 + CURSOR_DOWN + highlighted(l0)),
            (UP, highlighted(l0) + normal(l0) + CURSOR_DOWN * 3 + CURSOR_UP + highlighted(l2)),
            (b"8", normal(l2) + CURSOR_UP + highlighted(l1)),
        ]
        for key, expected in steps:
            drawn, writes = writes_for(run, key, expected)
            expect_equal(f"writes for {key!r}", writes, [len(drawn)])
        run.send(b"\r")
        run.finish()
    finally:
        run.close()


def check_one_write_per_typed_character(zorek):
    run = CountedRun(zorek, {"ZOREK.ENV": b"To: $@\r\n"}, columns=20)
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        # 20 columns: "To     :" and 12 characters fill the row; the 13th goes down a row, and
        # Backspace goes back up over the wrap: each key's moves and text in one write.
        keys = [b"a", b"\x7f"] + [b"b"] * 12 + [b"c", b"\x7f", b"\x7f", b"d"]
        for key in keys:
            drawn, writes = writes_for(run, key)
            if not drawn:
                raise Failure(f"nothing drawn for {key!r}")
            expect_equal(f"writes for {key!r} (drawn {drawn!r})", writes, [len(drawn)])
        run.send(b"\r")
        run.finish()
    finally:
        run.close()


def all_checks():
    return [("writes: one per menu key", check_one_write_per_menu_key, ()),
            ("writes: one per typed character", check_one_write_per_typed_character, ())]


if __name__ == "__main__":
    zorek_at = sys.argv.index("--zorek") + 1 if "--zorek" in sys.argv else 0
    if zorek_at and not os.path.exists(shim_beside(os.path.abspath(sys.argv[zorek_at]))):
        skip_suite("the writes are counted by tests/faults' zorek_fault_shim.so, "
                   "not built beside this zorek")
    sys.exit(run_terminal_checks(all_checks))
