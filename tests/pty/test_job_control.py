#!/usr/bin/env python3
"""zorek as a job on a pseudo-terminal: stopped and continued at a question and at a menu,
SIGQUIT, and a hang-up with an answer half typed.

    python3 test_job_control.py --zorek /path/to/zorek [-k TEXT]

A stop needs a job shell: a process group whose parent is in the same session but in another
group (the kernel drops SIGTSTP to a group without one). So each stop check runs this script
with --job-shell as the session leader on the pty; it starts zorek in a group of its own in the
terminal's foreground, takes the terminal back when zorek stops and writes "stopped" to
job.state, and on SIGUSR1 gives the terminal back and continues zorek, as a shell's fg does.
Prints one line per check and ends with "N passed, N failed"; exit code 1 when any failed.
"""

import fcntl
import os
import signal
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_terminal import (BODY, DOWN, FORM_ENVS, FORM_LIST, HEADER_ENV, SUBJECT,  # noqa: E402
                           TO, WAIT_SECONDS, Failure, Run, RunWithoutSignals, expect_equal,
                           expect_mode_restored, highlighted, run_terminal_checks)

CURSOR_UP = b"\x1b[A"
FORM_LABELS = [b"Form one", b"Form two", b"Form three"]
FORM_HEADING = b"Select form by Cursor or Pad(2,8)\r\n"


def job_shell(command):
    """Runs `command` as a foreground job of this session, reporting its stops."""
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    go_on = []
    signal.signal(signal.SIGUSR1, lambda *_: go_on.append(True))
    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execv(command[0], command)
    try:
        os.setpgid(child, child)
    except OSError:
        pass  # the child made its group first
    with open("job.pid", "w") as f:
        f.write(str(child))
    while True:
        _, status = os.waitpid(child, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            os.tcsetpgrp(0, os.getpgrp())
            with open("job.state", "w") as f:
                f.write("stopped")
            while not go_on:
                signal.pause()
            go_on.clear()
            with open("job.state", "w") as f:
                f.write("running")
            os.tcsetpgrp(0, child)
            os.killpg(child, signal.SIGCONT)
            continue
        if os.WIFSIGNALED(status):
            os._exit(128 + os.WTERMSIG(status))
        os._exit(os.WEXITSTATUS(status))


class JobRun(Run):
    """zorek under the job shell above."""

    def __init__(self, zorek, files, args=("in.txt", "out.txt"), columns=100):
        super().__init__(sys.executable, files,
                         args=(os.path.abspath(__file__), "--job-shell", zorek, *args),
                         columns=columns)

    def job_pid(self):
        deadline = time.monotonic() + WAIT_SECONDS
        while not os.path.exists(self.path("job.pid")) or not self.read_file("job.pid"):
            if time.monotonic() > deadline:
                raise Failure("the job shell never started zorek")
            time.sleep(0.01)
        return int(self.read_file("job.pid"))

    def wait_state(self, state):
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            self.pump(0.02)
            if os.path.exists(self.path("job.state")) and self.read_file("job.state") == state.encode():
                return
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise Failure(f"zorek never {state}; exit {self.proc.poll()}, output after the "
                              f"last check {self.output[self.seen:]!r}")

    def stop_and_continue(self, stop):
        """Stops zorek (`stop`: b"\\x1a" typed, or a signal), checks the terminal is as it was
        found while it is stopped, then continues it; returns what it wrote before the stop."""
        if isinstance(stop, bytes):
            self.send(stop)
        else:
            os.kill(self.job_pid(), stop)
        self.wait_state("stopped")
        expect_mode_restored(self, "while stopped")
        before = self.take_quiet()
        self.proc.send_signal(signal.SIGUSR1)
        self.wait_state("running")
        return before


def check_stop_at_a_question(zorek, stop):
    run = JobRun(zorek, {"ZOREK.ENV": HEADER_ENV})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.send(b"part")
        run.take_quiet(b"part")
        # The shell's lines go on a line of their own, below the answer.
        expect_equal("written before the stop", run.stop_and_continue(stop), b"\r\n")
        # The question and the answer so far, drawn again where the run goes on.
        redrawn = b"\r\x1b[J" + TO + b"part"
        expect_equal("drawn again", run.take_quiet(redrawn), redrawn)
        run.wait_raw("To, continued")
        run.send(b"ner\r")
        run.wait_for(SUBJECT)
        run.wait_raw("Subject")
        run.send(b"Hi\r")
        expect_equal("exit code", run.finish(), 0)
        expect_mode_restored(run, "after the run")
        expect_equal("out.txt", run.read_file("out.txt"), b"To: partner\r\nSubject: Hi\r\n")
    finally:
        run.close()


def check_stop_at_a_menu(zorek, stop):
    run = JobRun(zorek, {"ZOREK.ENV": b"default\r\n", "zorek.sct": FORM_LIST, **FORM_ENVS})
    try:
        run.wait_for(highlighted(FORM_LABELS[0]), "form menu")
        run.wait_raw("form menu")
        run.send(DOWN)
        run.take_quiet(highlighted(FORM_LABELS[1]))
        # Below the list first: the cursor rests on the second of three rows.
        expect_equal("written before the stop", run.stop_and_continue(stop), b"\x1b[B" * 2)
        # Drawn again from the top of the screen, the highlight where it was.
        redrawn = (b"\x1b[0m\x1b[H\x1b[J" + FORM_HEADING
                   + b"".join(label + b"\r\n" for label in FORM_LABELS) + CURSOR_UP * 3
                   + b"\x1b[B" + highlighted(FORM_LABELS[1]))
        expect_equal("drawn again", run.take_quiet(redrawn), redrawn)
        run.wait_raw("form menu, continued")
        run.send(b"\r")
        expect_equal("exit code", run.finish(), 0)
        expect_mode_restored(run, "after the run")
        expect_equal("out.txt", run.read_file("out.txt"), b"Form 2\r\n")
    finally:
        run.close()


def check_stop_while_the_cursor_is_asked(zorek, stop):
    """A stop in the short wait for the cursor report after a resize is not lost: the run stops
    at once, and is drawn again where the shell left the cursor once continued. The stop comes
    as soon as the report is asked (ESC [ 6 n, left unanswered here), well within the wait."""
    run = JobRun(zorek, {"ZOREK.ENV": HEADER_ENV})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.send(b"abc")
        run.take_quiet(b"abc")
        fcntl.ioctl(run.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 60, 0, 0))
        run.wait_for(b"\x1b[6n", "the cursor report")
        if isinstance(stop, bytes):
            run.send(stop)
        else:
            os.kill(run.job_pid(), stop)
        run.wait_state("stopped")
        expect_mode_restored(run, "while stopped")
        expect_equal("written before the stop", run.take_quiet(), b"\r\n")
        run.proc.send_signal(signal.SIGUSR1)
        run.wait_state("running")
        redrawn = b"\r\x1b[J" + TO + b"abc"
        expect_equal("drawn again", run.take_quiet(redrawn), redrawn)
        run.wait_raw("To, continued")
        run.send(b"d\r")
        run.wait_for(SUBJECT)
        run.wait_raw("Subject")
        run.send(b"Hi\r")
        expect_equal("exit code", run.finish(), 0)
        expect_equal("out.txt", run.read_file("out.txt"), b"To: abcd\r\nSubject: Hi\r\n")
    finally:
        run.close()


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_process_state(pid, state, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while process_state(pid) != state:
        if time.monotonic() > deadline:
            raise Failure(f"{what}: state {process_state(pid)!r}, not {state!r}")
        time.sleep(0.01)


def check_sigtstp_from_outside_stops_only_zorek(zorek):
    """A SIGTSTP sent to zorek alone stops zorek alone, as its default action would: not the
    shell script it runs in, which shares its process group."""
    script = f'"{zorek}" in.txt out.txt; echo done > script.done'
    run = JobRun("/bin/sh", {"ZOREK.ENV": HEADER_ENV}, args=("-c", script))
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        script_pid = run.job_pid()
        with open(f"/proc/{script_pid}/task/{script_pid}/children") as f:
            zorek_pid = int(f.read().split()[0])
        os.kill(zorek_pid, signal.SIGTSTP)
        wait_process_state(zorek_pid, "T", "zorek after SIGTSTP")
        expect_mode_restored(run, "while stopped")
        time.sleep(0.2)
        if process_state(script_pid) == "T":
            raise Failure("the shell script zorek runs in was stopped too")
        os.kill(zorek_pid, signal.SIGCONT)
        run.wait_raw("To, continued")
        run.send(b"a\r")
        run.wait_for(SUBJECT)
        run.wait_raw("Subject")
        run.send(b"Hi\r")
        expect_equal("exit code", run.finish(), 0)
        expect_equal("out.txt", run.read_file("out.txt"), b"To: a\r\nSubject: Hi\r\n")
    finally:
        run.close()


def check_quit_puts_the_terminal_back(zorek):
    run = Run(zorek, {"ZOREK.ENV": HEADER_ENV})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.proc.send_signal(signal.SIGQUIT)
        expect_equal("exit", run.finish(), -signal.SIGQUIT)
        expect_mode_restored(run, "after SIGQUIT")
    finally:
        run.close()


def check_hang_up_with_text_typed(zorek, run_class):
    # Half an answer is no answer: the run ends as Ctrl-C ends it, the body restored.
    run = run_class(zorek, {"ZOREK.ENV": HEADER_ENV + b"$E\r\n"})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.send(b"partial")
        run.take_quiet(b"partial")
        run.hang_up()
        expect_equal("exit code and out.txt", (run.finish(), run.read_file("out.txt")),
                     (255, BODY))
    finally:
        run.close()


def all_checks():
    checks = []
    for how, stop in [("the Ctrl-Z key", b"\x1a"), ("SIGTSTP", signal.SIGTSTP)]:
        checks.append((f"stop: {how} at a question, then fg", check_stop_at_a_question, (stop,)))
        checks.append((f"stop: {how} at a menu, then fg", check_stop_at_a_menu, (stop,)))
        checks.append((f"stop: {how} while the cursor report is awaited after a resize",
                       check_stop_while_the_cursor_is_asked, (stop,)))
    checks.append(("stop: SIGTSTP sent to zorek alone stops zorek alone",
                   check_sigtstp_from_outside_stops_only_zorek, ()))
    checks.append(("quit: SIGQUIT at a question puts the terminal back",
                   check_quit_puts_the_terminal_back, ()))
    checks.append(("hang-up: with text typed, the read sees it first",
                   check_hang_up_with_text_typed, (RunWithoutSignals,)))
    checks.append(("hang-up: with text typed, SIGHUP", check_hang_up_with_text_typed, (Run,)))
    return checks


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--job-shell":
        job_shell(sys.argv[2:])
    sys.exit(run_terminal_checks(all_checks))
