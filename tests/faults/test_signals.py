#!/usr/bin/env python3
"""Breaks and kills at many points of a run that rewrites a large body in place.

    python3 test_signals.py --zorek BIN [--shim LIB] [--jobs N]

The run is the fault sweep's (every command that does not ask, $@ and $S from a hand-off
file, $E answered) over a body of 30 MB. Points:

- at file and console operations: the fault library sends SIGINT, SIGTERM or SIGHUP to the
  process just before a chosen call; the calls are picked from a clean run's in each phase
  (before staging, staging, the expansion and its $I copy, the prompt);
- the same points with SIGKILL;
- a second signal, or SIGKILL, inside the restore that a first break started;
- from outside, while the run waits on a pipe at the form menu, the To prompt and the
  PostScript prompt, and while it is held inside a copy (the library pauses a chosen read or
  write and says so on a pipe);
- from outside at random times of runs slowed by a small delay per read and write;
- a hangup that takes the terminal with it (every later console write fails).

A break must end with exit code 255 and leave the body in in.txt: untouched when the output
had not been created, put back from Zorek.Tmp (and the console saying so) when it had. A
SIGKILL must leave the body whole in in.txt or in Zorek.Tmp.
"""

import argparse
import os
import random
import select
import signal
import subprocess
import sys
import threading
import time

import faultlib as fl

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402

BODY = fl.make_body(30 * 1024 * 1024)
BODY_SHOWN = BODY[:BODY.index(b"\x1a")]
BREAKS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
FORMS = b"{env}ZOREK.ENV;The usual form\r\n{env}ZOREK.ENV;The same again\r\n"
TO_PROMPT = b"To     :"
POSTSCRIPT_PROMPT = b"Please Input PostScript\r\n>"
PAUSE_MS = 5000
PER_PHASE = 6  # calls of one operation picked in one phase


def signal_name(number):
    return signal.Signals(number).name


class Live:
    """A run whose standard input stays open and whose output is watched as it comes."""

    def __init__(self, zorek, directory, env, stdin=None, notify=False):
        self.directory = directory
        self.log = env.get("FAULT_LOG")
        self.notify_read = None
        pass_fds = ()
        if notify:
            self.notify_read, notify_write = os.pipe()
            env = dict(env, FAULT_NOTIFY_FD=str(notify_write))
            pass_fds = (notify_write,)
        self.process = subprocess.Popen([zorek, "in.txt"], cwd=directory, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, pass_fds=pass_fds)
        if notify:
            os.close(notify_write)
        self.stdout = bytearray()
        self.stderr = bytearray()
        self.changed = threading.Condition()
        self.readers = [
            threading.Thread(target=self._drain, args=(self.process.stdout, self.stdout)),
            threading.Thread(target=self._drain, args=(self.process.stderr, self.stderr)),
        ]
        for reader in self.readers:
            reader.start()
        if stdin is not None:
            self.close_stdin(stdin)

    def _drain(self, stream, into):
        while True:
            chunk = os.read(stream.fileno(), 65536)
            with self.changed:
                if not chunk:
                    self.changed.notify_all()
                    return
                into.extend(chunk)
                self.changed.notify_all()

    def close_stdin(self, data=b""):
        try:
            if data:
                self.process.stdin.write(data)
            self.process.stdin.close()
        except (BrokenPipeError, ValueError):
            pass

    def wait_for_output(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        with self.changed:
            while not self.stdout.endswith(text):
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    return self.stdout.endswith(text)
                self.changed.wait(min(left, 0.05))
        return True

    def wait_for_notice(self, timeout=20):
        ready, _, _ = select.select([self.notify_read], [], [], timeout)
        return bool(ready) and os.read(self.notify_read, 256) != b""

    def send(self, number):
        try:
            self.process.send_signal(number)
        except ProcessLookupError:
            pass

    def finish(self, timeout=30):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.close_stdin()
        for reader in self.readers:
            reader.join()
        if self.notify_read is not None:
            os.close(self.notify_read)
        return fl.Outcome(self.directory, self.process.returncode, bytes(self.stdout),
                          bytes(self.stderr), self.log)


class Point:
    """One signal point: how the run is set up, how the signal comes, what must follow."""

    def __init__(self, group, label, signals, plan="", hand_off=True, forms=False,
                 wait_for=None, notice=False, after_ms=None, console_gone=False,
                 may_finish=False):
        self.group = group
        self.label = label
        self.signals = signals  # signals the run gets, in order (the last decides the check)
        self.plan = plan
        self.hand_off = hand_off
        self.forms = forms
        self.wait_for = wait_for  # console text to wait for before signalling
        self.notice = notice  # wait for the library's pause notice before signalling
        self.after_ms = after_ms  # signal after this many milliseconds
        self.console_gone = console_gone  # the console fails for good along with the signal
        # The signal may come too late to stop the run: inside its last write, or after it.
        self.may_finish = may_finish or after_ms is not None

    @property
    def killed(self):
        return self.signals[-1] == signal.SIGKILL

    @property
    def external(self):
        return self.wait_for is not None or self.notice or self.after_ms is not None

    def describe(self):
        names = "+".join(signal_name(s) for s in self.signals)
        return f"{self.group}: {names} {self.label}" + (f" [{self.plan}]" if self.plan else "")


def run_point(args, root, index, point, expansion):
    directory = os.path.join(root, f"run{index}")
    env_dir = os.path.join(directory, "env") + "/"
    forms = FORMS.replace(b"{env}", env_dir.encode()) if point.forms else None
    fl.make_fixture(directory, BODY, hand_off=point.hand_off, forms=forms)
    log = os.path.join(root, f"run{index}.log")
    env = fl.run_environment(directory, args.shim, plan=point.plan, log=log)
    try:
        if point.external:
            live = Live(args.zorek, directory, env,
                        stdin=None if point.wait_for else fl.POSTSCRIPT_ANSWER,
                        notify=point.notice)
            problems = []
            if point.wait_for and not live.wait_for_output(point.wait_for):
                problems.append(f"never showed {point.wait_for!r}")
            if point.notice and not live.wait_for_notice():
                problems.append("the library never paused at the chosen call")
            if point.after_ms is not None:
                time.sleep(point.after_ms / 1000)
            live.send(point.signals[-1])
            outcome = live.finish()
        else:
            problems = []
            outcome = fl.run_zorek(args.zorek, directory, env, stdin=fl.POSTSCRIPT_ANSWER)
        point.zorek, point.shim = args.zorek, args.shim
        problems += judge(point, outcome, expansion)
        summary = f"exit {outcome.returncode}, last line {outcome.last_line()[-70:]!r}"
        return point, problems, summary
    finally:
        fl.remove_tree(directory)
        if os.path.exists(log):
            os.remove(log)


def judge(point, outcome, expansion):
    problems = []
    code = outcome.returncode
    input_now = outcome.file("in.txt")
    temp_now = outcome.file("Zorek.Tmp")
    if fl.stray_stderr(outcome.stderr):
        problems.append(f"standard error: {outcome.stderr[:300]!r}")
    if point.killed:
        if code != -signal.SIGKILL and code != 0:
            problems.append(f"exit {code} after SIGKILL")
        noted = outcome.noted_copy()
        if input_now != BODY and not expansion.holds(input_now) \
                and (noted is None or noted[1] != BODY):
            problems.append("NO FILE HOLDS THE BODY: neither in.txt nor a kept copy"
                            f" ({len(input_now or b'')} bytes, kept {outcome.leftovers()})")
        # The next run names the copy and puts nothing at risk; its command brings the body
        # back.
        problems += fl.second_run_problems(point.zorek, outcome, BODY, point.shim)
        return problems

    if temp_now is not None and temp_now != BODY:
        problems.append(f"Zorek.Tmp holds {len(temp_now)} bytes, not the body")
    if point.console_gone:
        # Nothing can be shown, but the break must still put the output back.
        if code != 255:
            problems.append(f"exit {code}, expected 255")
        if input_now != BODY:
            held = "holds" if temp_now == BODY else "LACKS"
            problems.append(f"the output was not restored: in.txt holds {len(input_now or b'')}"
                            f" bytes (Zorek.Tmp {held} the body)")
        return problems
    problems += fl.kept_copy_problems(outcome, BODY, True)
    if outcome.leftovers():
        problems.append(f"kept copies left behind: {outcome.leftovers()}")
    if code == 0 and signalled_after_last_output_write(outcome):
        point.may_finish = True
    if point.may_finish and code == 0:
        # The signal came when the run had ended.
        if outcome.last_line() != fl.DONE or not expansion.holds(input_now):
            problems.append("exit 0 without a whole expansion and Zorek Done")
        return problems
    if point.after_ms is not None and code == -point.signals[-1]:
        # Before the handlers were in place nothing can have been touched.
        if input_now != BODY or temp_now is not None:
            problems.append("killed before the handlers, yet files were touched")
        return problems
    if code != 255:
        problems.append(f"exit {code}, expected 255")
    lines = outcome.lines
    save_lines = [line for line in lines if line.endswith(fl.SAVE_LINE)]
    if len(save_lines) > 1:
        problems.append("the output was restored twice")
    if any(fl.RUNTIME_LINE.search(line) for line in lines):
        problems.append("a run-time error line")
    # A break ends the run before anything else is cut; only one that arrives inside the
    # output's create itself (after the last chance to look) comes too late for that.
    signalled, created = outcome.first_signal_at(), outcome.output_created_at()
    if signalled is not None and created is not None and signalled < created:
        problems.append(f"the break came at {outcome.calls[signalled].describe()}, before the"
                        " output was created, yet the run went on to cut the output"
                        f" ({outcome.calls[created].describe()})")
    if not outcome.output_opened():
        if input_now != BODY:
            problems.append("the input was changed though the output was never created")
        if save_lines:
            problems.append("a restore line though the output was never created")
    elif save_lines:
        if outcome.last_line() != fl.SAVE_LINE:
            problems.append(f"the last line is {outcome.last_line()[-80:]!r}, not the restore's")
        if input_now != BODY:
            problems.append("the console says the output was restored, but in.txt holds"
                            f" {len(input_now or b'')} bytes, not the body")
    elif expansion.holds(input_now):
        pass  # the break came after the expansion was written whole and closed
    else:
        problems.append("the output was cut and not restored"
                        f" (in.txt {len(input_now or b'')} bytes, Zorek.Tmp"
                        f" {'holds' if temp_now == BODY else 'LACKS'} the body)")
    return problems


def signalled_after_last_output_write(outcome):
    """Whether the signal came at the output's last write or later: the message is then whole
    before the break is looked at, and the run is done."""
    signalled = outcome.first_signal_at()
    writes = [i for i, c in enumerate(outcome.calls) if c.op == "write"
              and c.target.endswith("in.txt") and not c.failed]
    return signalled is not None and bool(writes) and signalled >= writes[-1]


def phases(calls):
    """Each call of a clean run with the phase it belongs to."""
    staged = next(i for i, c in enumerate(calls) if c.op == "mkostemp")
    created = next(i for i, c in enumerate(calls)
                   if c.op == "open" and c.target.endswith("in.txt") and c.writes)
    labelled = []
    for i, call in enumerate(calls):
        if call.op in ("poll", "conread"):
            phase = "at the prompt"
        elif i < staged:
            phase = "before staging"
        elif i < created:
            phase = "staging"
        elif call.op == "read" and fl.KEPT_COPY.search(call.target):
            phase = "$I"
        else:
            phase = "expansion"
        labelled.append((phase, call))
    return labelled


def spread(items, count):
    if len(items) <= count:
        return items
    step = (len(items) - 1) / (count - 1)
    return [items[round(i * step)] for i in range(count)]


def pick_calls(calls):
    """The calls to signal at: every call of the rarer operations, a spread of the rest."""
    by_phase_op = {}
    for phase, call in phases(calls):
        by_phase_op.setdefault((phase, call.op), []).append(call)
    picked = []
    for (phase, op), group in sorted(by_phase_op.items(), key=lambda kv: kv[1][0].number):
        for call in spread(group, PER_PHASE if op != "conwrite" else 3):
            picked.append((phase, call))
    return picked


def build_points(calls, counts, clean_directory):
    points = []
    picked = pick_calls(calls)
    for i, (phase, call) in enumerate(picked):
        where = f"{phase}, before {call.describe()}".replace(clean_directory + "/", "")
        sig = BREAKS[i % len(BREAKS)]
        last_write = call.op == "conwrite" and call.number == counts["conwrite"]
        points.append(Point("at a call", where, [sig], may_finish=last_write,
                            plan=f"{call.op}:{call.number}:{signal_name(sig)}"))
        points.append(Point("at a call", where, [signal.SIGKILL],
                            plan=f"{call.op}:{call.number}:SIGKILL"))

    # A second signal, or a kill, inside the restore that a break during $I started: the
    # restore reads the temp copy right after the break, so later reads are the restore's.
    staged_reads = [c for p, c in phases(calls) if p == "$I"]
    first = staged_reads[len(staged_reads) // 3].number
    for offset, second in ((1, signal.SIGTERM), (2, signal.SIGINT), (120, signal.SIGHUP),
                           (2, signal.SIGKILL), (100, signal.SIGKILL), (200, signal.SIGKILL)):
        later = first + offset
        points.append(Point("in the restore", f"read #{later} after SIGINT at read #{first}",
                            [signal.SIGINT, second],
                            plan=f"read:{first}:SIGINT,read:{later}:{signal_name(second)}"))

    # From outside, while the run waits on a pipe.
    for sig in BREAKS + (signal.SIGKILL,):
        points.append(Point("waiting", "at the form menu (before staging)", [sig], forms=True,
                            wait_for=b"\x1b[7mThe usual form\x1b[0m\x1b[u"))
        points.append(Point("waiting", "at the To prompt", [sig], hand_off=False,
                            wait_for=TO_PROMPT))
        points.append(Point("waiting", "at the PostScript prompt", [sig],
                            wait_for=POSTSCRIPT_PROMPT))

    # From outside, while the library holds the run inside a copy.
    held = []
    for phase, op in (("staging", "read"), ("staging", "write"), ("$I", "read"),
                      ("expansion", "write")):
        group = [(p, c) for p, c in phases(calls) if p == phase and c.op == op]
        held += spread(group, 3)
    for i, (phase, call) in enumerate(held):
        sig = (BREAKS + (signal.SIGKILL,))[i % 4]
        where = f"{phase}, inside {call.describe()}".replace(clean_directory + "/", "")
        points.append(Point("held in a copy", where, [sig],
                            plan=f"{call.op}:{call.number}:pause={PAUSE_MS}", notice=True))
    restore_read = first + 60
    for sig in (signal.SIGTERM, signal.SIGKILL):
        points.append(Point("held in a copy", f"the restore, inside read #{restore_read}",
                            [signal.SIGINT, sig], notice=True,
                            plan=f"read:{first}:SIGINT,read:{restore_read}:pause={PAUSE_MS}"))

    # From outside at random times of a run slowed to about half a second.
    chance = random.Random(1205)
    slow = "read:1+:delay=500,write:1+:delay=500"
    for i in range(24):
        sig = (BREAKS + (signal.SIGKILL,))[i % 4]
        after = chance.randint(0, 600)
        points.append(Point("random time", f"{after} ms after the start", [sig], plan=slow,
                            after_ms=after))

    # A hangup that takes the terminal along: every console write from the prompt on fails.
    prompt_writes = counts_before_prompt(calls)
    points.append(Point("terminal gone", "at the PostScript prompt, every console write failing",
                        [signal.SIGHUP], plan=f"conwrite:{prompt_writes + 1}+:EIO",
                        wait_for=POSTSCRIPT_PROMPT, console_gone=True))
    return points


def counts_before_prompt(calls):
    """The number of console writes up to the PostScript prompt's '>'."""
    writes = 0
    for call in calls:
        if call.op == "poll":
            return writes
        if call.op == "conwrite":
            writes = call.number
    return writes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")
    parser.add_argument("--jobs", type=int, default=min(4, 2 * len(os.sched_getaffinity(0))))
    args = parser.parse_args()
    args.zorek = os.path.abspath(args.zorek)
    args.shim = fl.find_shim(args.zorek, args.shim)
    started = time.monotonic()
    root = fl.scratch_root((args.jobs + 1) * 3 * len(BODY))
    try:
        return run_all(args, root, started)
    finally:
        fl.remove_tree(root)


def run_all(args, root, started):
    directory = os.path.join(root, "clean")
    fl.make_fixture(directory, BODY)
    log = os.path.join(root, "clean.log")
    clean = fl.run_zorek(args.zorek, directory, fl.run_environment(directory, args.shim, log=log),
                         stdin=fl.POSTSCRIPT_ANSWER)
    clean_output = clean.file("in.txt")
    suite = Checks()
    if not suite.check("a clean run ends well with the body in the output and Zorek.Tmp", not (
            clean.returncode != 0 or clean.stderr or clean_output is None
            or clean_output.count(BODY_SHOWN) != 1 or clean.file("Zorek.Tmp") != BODY),
            f"exit {clean.returncode}, last line {clean.last_line()!r},"
            f" stderr {clean.stderr[-300:]!r}"):
        return suite.finish()
    expansion = fl.Expansion(clean_output, BODY_SHOWN)
    calls = clean.calls
    counts = fl.count_calls(clean)
    fl.remove_tree(directory)
    points = build_points(calls, counts, directory)

    def attempt(index, point):
        _, problems, summary = run_point(args, root, index, point, expansion)
        return [summary] + problems if problems else []

    failed_before = suite.failed
    suite.run([(point.describe(), attempt, (index, point)) for index, point in enumerate(points)],
              jobs=args.jobs)
    groups = {}
    for point in points:
        groups[point.group] = groups.get(point.group, 0) + 1
    kills = sum(1 for p in points if p.killed)
    elapsed = time.monotonic() - started
    print("signal points: " + ", ".join(f"{name} {n}" for name, n in groups.items())
          + f"; {len(points)} in all ({kills} SIGKILL, {len(points) - kills} breaks),"
          f" body {len(BODY) // (1024 * 1024)} MB, {suite.failed - failed_before} failed,"
          f" {elapsed:.1f} s")
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
