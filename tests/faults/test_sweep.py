#!/usr/bin/env python3
"""Fault sweep: fails each file and console operation of a full run in turn and checks that
the body of the message survives every one of them.

    python3 test_sweep.py --zorek BIN [--shim LIB] [--jobs N]

The run rewrites in.txt in place from a template that uses every command that does not ask
($@ and $S preset by a zorek.cmd hand-off file, $E answered from standard input), with a
body of three copy blocks that ends in a Ctrl-Z and a tail. A clean run under the fault
library counts the calls of each operation; then every call n of every operation fails once
with EIO, ENOSPC and EACCES (a write also comes out short), and once more with the failure
lasting from call n on, as a full or dying disk does.

Each run must end with a documented exit code and console line, and leave the body whole:
in in.txt when the input was never cut, or the restore says it put it back; in Zorek.Tmp
when the restore reports that it could not; whole in the expansion after "Zorek Done".
"""

import argparse
import os
import re
import sys
import time

import faultlib as fl

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402

ERRNOS = ("EIO", "ENOSPC", "EACCES")
READS = {"read", "conread", "poll"}
WRITES = {"write", "conwrite", "close", "fsync", "copy_file_range", "ficlone", "ftruncate"}
SHORTENED = {"write", "conwrite", "copy_file_range"}
CONSOLE_OUT = "conwrite"
# Everything the fault library can fail.
WATCHED = ("open", "mkostemp", "read", "write", "close", "fsync", "copy_file_range", "ficlone",
           "flock", "unlink", "rename", "link", "conread", "conwrite", "poll", "ftruncate")

BODY = fl.make_body(2 * 128 * 1024 + 9000)
BODY_SHOWN = BODY[:BODY.index(b"\x1a")]  # $I copies up to the first Ctrl-Z

# Lines a run that ends with exit code 1 or 255 may end on.
ENDINGS = {
    1: {b"in.txt is not found\x07", fl.TEMP_WRITE_ERROR, fl.TEMP_OPEN_ERROR, fl.SAVE_LINE,
        fl.DISK_WRITE_ERROR},
    255: {fl.SAVE_LINE, fl.DISK_WRITE_ERROR, fl.TEMP_OPEN_ERROR, fl.INPUT_ENDED},
}
# After a failed restore the last lines name the kept copy and how to put it back.
KEPT_ENDING = fl.CLEAR_IT + b"rm "


def runtime_numbers(op, action):
    """The run-time error numbers that this failure may be reported with."""
    if action == "EACCES":
        return {5}
    if action == "EIO":
        if op in READS:
            return {161}
        if op in WRITES:
            return {160}
        return {160, 162}  # an open, delete or rename is neither a read nor a write
    # ENOSPC, and a short write, which ends in a full disk when it lasts
    if op in READS:
        return {162}
    if op in WRITES:
        return {101}
    return {101, 162}


def env_not_found_line(directory):
    return os.path.join(directory, "env", "ZOREK.ENV").encode() + b" not found\x07"


class Judge:
    def __init__(self, clean_output):
        self.expansion = fl.Expansion(clean_output, BODY_SHOWN)

    def holds_expansion(self, output):
        return self.expansion.holds(output)

    def problems(self, op, action, onward, outcome):
        """(lost, misplaced, problems): whether no file holds the body any more, whether it
        is not where the console and the rules put it, and every fault of the run."""
        problems = []
        code = outcome.returncode
        lines = outcome.lines
        last = outcome.last_line()
        console_dead = op == CONSOLE_OUT and onward
        allowed = {0, 1, 255} | runtime_numbers(op, action)

        if fl.stray_stderr(outcome.stderr):
            problems.append(f"standard error: {outcome.stderr[:300]!r}")
        if code not in allowed:
            problems.append(f"exit code {code}, expected one of {sorted(allowed)}")

        # The console's last line must say how the run ended, on a line of its own.
        save_lines = [line for line in lines if line.endswith(fl.SAVE_LINE)]
        runtime = fl.RUNTIME_LINE.search(last)
        # Once the output is whole the run is done, even when "Zorek Done" cannot be shown.
        done_unshown = code == 0 and op == CONSOLE_OUT and self.holds_expansion(
            outcome.file("in.txt"))
        kept_lines = [i for i, line in enumerate(lines) if line.startswith(fl.KEPT_LINE)]
        if kept_lines:
            # The kept copy's lines come last, but for a run-time error line after them.
            tail = lines[kept_lines[-1]:]
            if runtime is not None:
                tail = tail[:-1]
            if len(tail) != 3 or not tail[2].startswith(KEPT_ENDING):
                problems.append(f"the kept copy's lines are not the last: {tail[-4:]!r}")
            else:
                last = fl.SAVE_LINE if code in ENDINGS else last
        if not console_dead and not done_unshown:
            if code == 0:
                ending_ok = last == fl.DONE
            elif code in ENDINGS:
                endings = ENDINGS[code] | {env_not_found_line(outcome.directory)}
                ending_ok = any(last.endswith(e) for e in endings)
                if ending_ok and last not in endings:
                    problems.append(f"the last line does not start a line: {last[-80:]!r}")
            else:
                ending_ok = runtime is not None and int(runtime.group(1)) == code
                if ending_ok and runtime.start() != 0:
                    problems.append("the run-time error line does not start a line:"
                                    f" {last[-80:]!r}")
            if not ending_ok:
                problems.append(f"exit {code} but the last line is {last[-80:]!r}")
            if sum(1 for line in lines if fl.RUNTIME_LINE.search(line)) > 1:
                problems.append("more than one run-time error line")
            if runtime is not None and not outcome.stderr:
                problems.append("a run-time error with no diagnostic naming the file")
        for line in save_lines:
            if line != fl.SAVE_LINE:
                problems.append(f"the restore line does not start a line: {line[-80:]!r}")
        if len(save_lines) > 1:
            problems.append("the output was restored twice")

        # Where the body is.
        input_now = outcome.file("in.txt")
        temp_now = outcome.file("Zorek.Tmp")
        placement = []

        def misplaced(problem):
            placement.append(problem)
            problems.append(problem)

        if temp_now is not None and temp_now != BODY:
            misplaced(f"Zorek.Tmp holds {len(temp_now)} bytes, not the body")
        restore_failed = save_lines and (
            fl.DISK_WRITE_ERROR in lines or fl.TEMP_OPEN_ERROR in lines
            or (runtime is not None and runtime.group(2) == fl.RESTORE_MODULE))
        if code == 0:
            if not self.holds_expansion(input_now):
                misplaced("after Zorek Done the output does not hold the expansion")
            if temp_now != BODY:
                misplaced("after Zorek Done Zorek.Tmp does not hold the body")
        elif not outcome.output_opened():
            if input_now != BODY:
                misplaced("the input was changed though the output was never created")
        elif console_dead:
            # Nothing can be shown any more, but the file can still be put back (unless the
            # expansion had been written whole: then there is nothing to put back).
            if input_now != BODY and not self.holds_expansion(input_now):
                misplaced("the console failed for good and the output was not restored"
                          f" (in.txt left with {len(input_now or b'')} bytes)")
        elif not save_lines:
            # Only a failure after the expansion was written whole may leave it in place.
            if not self.holds_expansion(input_now):
                misplaced("the output was cut and the console does not say it was restored")
        elif restore_failed:
            if temp_now != BODY:
                misplaced("the restore failed and Zorek.Tmp does not hold the body")
        elif input_now != BODY:
            misplaced("the console says the output was restored, but it does not hold"
                      f" the body ({len(input_now or b'')} bytes)")

        # The body is away only after a restore that failed, or when nothing could be shown.
        body_home = input_now == BODY or self.holds_expansion(input_now) \
            or not outcome.output_opened()
        # A restore that reported a failure keeps the copy, even when the bytes did arrive.
        if op != "unlink" and (restore_failed or not console_dead):
            home = body_home and not restore_failed
            problems += fl.kept_copy_problems(outcome, BODY, home)
            if home and outcome.leftovers():
                problems.append(f"kept copies left behind: {outcome.leftovers()}")
        noted = outcome.noted_copy()
        lost = input_now != BODY and temp_now != BODY and not self.holds_expansion(input_now) \
            and (noted is None or noted[1] != BODY)
        if lost:
            problems.append("NO FILE HOLDS THE BODY")
        return lost, bool(placement), problems


def run_once(args, root, index, plan):
    directory = os.path.join(root, f"run{index}")
    fl.make_fixture(directory, BODY)
    log = os.path.join(root, f"run{index}.log")
    env = fl.run_environment(directory, args.shim, plan=plan, log=log)
    return fl.run_zorek(args.zorek, directory, env, stdin=fl.POSTSCRIPT_ANSWER, timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")
    parser.add_argument("--jobs", type=int, default=min(8, 2 * len(os.sched_getaffinity(0))))
    args = parser.parse_args()
    args.zorek = os.path.abspath(args.zorek)
    args.shim = fl.find_shim(args.zorek, args.shim)
    started = time.monotonic()
    root = fl.scratch_root(args.jobs * 4 * len(BODY))
    try:
        return sweep(args, root, started)
    finally:
        fl.remove_tree(root)


def sweep(args, root, started):
    suite = Checks()
    clean = run_once(args, root, "clean", "")
    if not suite.check("a clean run ends well", not (
            clean.returncode != 0 or clean.last_line() != fl.DONE or clean.stderr),
            f"exit {clean.returncode}, stdout {clean.stdout[-400:]!r},"
            f" stderr {clean.stderr[-400:]!r}"):
        return suite.finish()
    clean_output = clean.file("in.txt")
    if not suite.check("a clean run leaves the body in the output and in Zorek.Tmp", not (
            clean_output.count(BODY_SHOWN) != 1 or clean.file("Zorek.Tmp") != BODY)):
        return suite.finish()
    judge = Judge(clean_output)
    counts = fl.count_calls(clean)
    targets = {(c.op, c.number): c.describe().replace(clean.directory + "/", "")
               for c in clean.calls}
    fl.remove_tree(os.path.join(root, "runclean"))

    points = []
    for op in sorted(counts):
        actions = ERRNOS + (("short",) if op in SHORTENED else ())
        for number in range(1, counts[op] + 1):
            for action in actions:
                for onward in (False, True):
                    points.append((op, number, action, onward))

    tallies = []  # (lost, misplaced, problems, kept) of each run, for the summary

    def plan_of(point):
        op, number, action, onward = point
        return f"{op}:{number}{'+' if onward else ''}:{action}"

    def attempt(index, point):
        op, number, action, onward = point
        plan = plan_of(point)
        outcome = run_once(args, root, index, plan)
        fired = any(c.op == op and c.number == number and c.actions for c in outcome.calls)
        lost, misplaced, problems = judge.problems(op, action, onward, outcome)
        kept = outcome.noted_copy() is not None
        if op != "unlink":
            problems += fl.second_run_problems(args.zorek, outcome, BODY, args.shim)
        if not fired:
            problems.append("the fault was never reached (the run made fewer calls)")
        summary = f"exit {outcome.returncode}, last line {outcome.last_line()!r}"
        fl.remove_tree(outcome.directory)
        os.remove(os.path.join(root, f"run{index}.log"))
        tallies.append((lost, misplaced, problems, kept))
        return [summary] + problems if problems else []

    failed_before = suite.failed
    suite.run([(f"{plan_of(point)} at {targets.get(point[:2], '?')}", attempt, (index, point))
               for index, point in enumerate(points)], jobs=args.jobs)

    # How many runs showed each kind of problem.
    kinds = {}
    for _, _, problems, _ in tallies:
        for problem in problems:
            kind = re.sub(r"b'.*'|\d+ bytes", "...", problem)
            kinds[kind] = kinds.get(kind, 0) + 1
    for kind, runs in sorted(kinds.items(), key=lambda item: -item[1]):
        print(f"{runs} runs: {kind}")
    elapsed = time.monotonic() - started
    calls = sum(counts.values())
    lost_runs = sum(lost for lost, _, _, _ in tallies)
    misplaced_runs = sum(misplaced for _, misplaced, _, _ in tallies)
    kept_runs = sum(kept for _, _, _, kept in tallies)
    print("calls of a clean run: " + ", ".join(f"{op} {counts[op]}" for op in sorted(counts))
          + "; never called: " + (", ".join(sorted(set(WATCHED) - set(counts))) or "none"))
    print(f"sweep: {len(counts)} operations, {calls} calls, {len(points)} faults injected"
          f" ({len(points)} runs), {lost_runs} runs lost bytes (no file holds the body),"
          f" {misplaced_runs} runs left the body elsewhere than the console or the rules say,"
          f" {kept_runs} runs left it in a kept copy (each named by a second run and put back"
          " by the command it showed),"
          f" {suite.failed - failed_before} runs with faults, {elapsed:.1f} s")
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
