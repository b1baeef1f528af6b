#!/usr/bin/env python3
"""The order in which a run rewriting its input in place reaches the disk, read from the calls
it makes (the preload library's log): the body's copy and its note are on the disk before the
input is opened to be written, and the input is on the disk again (the finished message, or
the body put back) before the note that names the copy goes. A power cut then leaves the
message whole or the note naming the body, never neither.

    python3 test_order.py --zorek build/zorek --shim build/tests/faults/zorek_fault_shim.so
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from faultlib import (make_body, make_fixture, remove_tree, run_environment, run_zorek,  # noqa: E402
                      scratch_root)
from support.checks import run_checks  # noqa: E402

TEMPLATE_ERROR = b"To: $@\r\n$I\r\n$Q\r\n"


def first(calls, test, after=0):
    for index in range(after, len(calls)):
        if test(calls[index]):
            return index
    return None


def last(calls, test):
    found = None
    for index, call in enumerate(calls):
        if test(call):
            found = index
    return found


def on_input(call):
    return call.target.endswith("/in.txt") or call.target == "in.txt"


def order_problems(outcome, restored):
    calls = outcome.calls
    problems = []
    opened = first(calls, lambda c: c.op == "open" and on_input(c) and c.writes)
    note_removed = first(calls, lambda c: c.op == "unlink" and c.target.endswith(".for"))
    if opened is None or note_removed is None:
        return [f"the run did not write in.txt (open #{opened}) or remove a note (#{note_removed})"]
    for what, test in [
            ("the copy's flush",
             lambda c: c.op == "fsync" and c.target.split("/")[-1].startswith("Zorek.Tmp.")
             and not c.target.endswith(".for")),
            ("the note's flush", lambda c: c.op == "fsync" and c.target.endswith(".for")),
            ("the directory's flush",
             lambda c: c.op == "fsync" and c.target == outcome.directory)]:
        at = first(calls, test)
        if at is None or at > opened:
            problems.append(f"{what} (#{at}) does not come before in.txt is opened (#{opened})")
    last_write = last(calls, lambda c: c.op in ("write", "copy_file_range") and on_input(c))
    flushed = first(calls, lambda c: c.op == "fsync" and on_input(c), after=last_write or 0)
    if flushed is None:
        problems.append(f"in.txt is never flushed after its last write (#{last_write})")
    elif note_removed < flushed:
        problems.append(f"the note goes (#{note_removed}) before in.txt is flushed (#{flushed})")
    if restored and b"Save to zorek.tmp ->in.txt" not in outcome.lines:
        problems.append("the body was not put back")
    return problems


def check_case(zorek, shim, template, restored, body_size):
    directory = scratch_root(4 * body_size)
    try:
        body = make_body(body_size)
        make_fixture(directory, body)
        if template is not None:
            with open(os.path.join(directory, "env", "ZOREK.ENV"), "wb") as f:
                f.write(template)
        log = os.path.join(directory, "calls.log")
        env = run_environment(directory, shim, log=log)
        outcome = run_zorek(zorek, directory, env, stdin=b"PS\r")
        expected = 1 if restored else 0
        problems = order_problems(outcome, restored)
        if outcome.returncode != expected:
            problems.append(f"exit {outcome.returncode}, expected {expected}: {outcome.lines[-3:]}")
        if restored and outcome.file("in.txt") != body:
            problems.append("in.txt does not hold the body after the restore")
        return problems
    finally:
        remove_tree(directory)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim", required=True)
    args = parser.parse_args()
    args.zorek = os.path.abspath(args.zorek)
    args.shim = os.path.abspath(args.shim)
    checks = [
        ("a finished run flushes the message before its note goes",
         check_case, (args.zorek, args.shim, None, False, 1024)),
        ("the same with a body of several megabytes",
         check_case, (args.zorek, args.shim, None, False, 5 << 20)),
        ("a template error flushes the body put back before its note goes",
         check_case, (args.zorek, args.shim, TEMPLATE_ERROR, True, 1024)),
    ]
    return run_checks(checks)


if __name__ == "__main__":
    sys.exit(main())
