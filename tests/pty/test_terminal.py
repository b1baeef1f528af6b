#!/usr/bin/env python3
"""zorek on a real pseudo-terminal: terminal modes, menu keys and line editing.

    python3 test_terminal.py --zorek /path/to/zorek [-k TEXT]

Each check runs the binary with a fresh pty as its controlling terminal (stdin, stdout and
stderr), reads what it writes from the master side and looks at the terminal's flags from
here with tcgetattr. The pty starts in an ordinary cooked mode without ONLCR, so the bytes
read back are exactly the bytes the program wrote. Prints one line per check and ends with
"N passed, N failed"; exit code 1 when any check failed.
"""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import run_checks  # noqa: E402
from support.scratch import sanitizer_settings  # noqa: E402

WAIT_SECONDS = 10  # the longest any one wait may take
QUIET_SECONDS = 0.3  # how long the output must stay still to count as complete

# Console texts.
BANNER = b"Z O R E K.EXE  Message Formatter  Ver1.05\r\n"
TO = b"To     :"
SUBJECT = b"Subject:"
POSTSCRIPT = b"Please Input PostScript\r\n>"
ENTER = b"\r\r\n"  # the editor's lone CR, then the prompt's own line end
DONE = b"Zorek Done\r\n"
SAVE_OUT = b"Save to zorek.tmp ->out.txt\r\n"
FORMS_FOUND = b"Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"
FORM_TITLE = b"Select form by Cursor or Pad(2,8)\r\n"
ID_FOUND = b"Found ZOREK.ID\r\n=====Select ID mode.=====\r\n"
ID_TITLE = b'Select "To :" by Cursor or Pad(2,8)\r\n'
ID_FORMAT = b"ZOREK.ID file Format Err.\x07\r\n"
INPUT_ENDED = b"Console input ended\r\n"

# Keys as a terminal sends them.
DOWN, UP = b"\x1b[B", b"\x1b[A"
DOWN_APP, UP_APP = b"\x1bOB", b"\x1bOA"  # application cursor key mode
LEFT, RIGHT, INSERT, DELETE = b"\x1b[D", b"\x1b[C", b"\x1b[2~", b"\x1b[3~"

# What the menu writes.
CURSOR_UP, CURSOR_DOWN = b"\x1b[A", b"\x1b[B"


def highlighted(label):
    return b"\x1b[s" + b"\x1b[7m" + label + b"\x1b[0m" + b"\x1b[u"


def normal(label):
    return b"\x1b[s" + b"\x1b[0m" + label + b"\x1b[u"


BODY = b"body line 1\r\nbody line 2\r\n"
HEADER_ENV = b"To: $@\r\nSubject: $S\r\n"
FORM_LABELS = [b"Form one", b"Form two", b"Form three"]
FORM_LIST = b"one.env;Form one\r\ntwo.env;Form two\r\nthree.env;Form three\r\n"
FORM_ENVS = {"one.env": b"Form 1\r\n", "two.env": b"Form 2\r\n", "three.env": b"Form 3\r\n"}
ID_LIST = (b"Alice;alice@example\r\nBob;bob@example\r\n"
           b"Carol;carol@example\r\nDave;dave@example\r\n")

RAW_OFF_LFLAGS = termios.ECHO | termios.ICANON | termios.ISIG | termios.IEXTEN


class Failure(Exception):
    pass


def expect_equal(what, seen, expected):
    if seen != expected:
        raise Failure(f"{what}: expected {expected!r}, seen {seen!r}")


def make_controlling_terminal():
    # Runs in the child after setsid: the pty (always on fd 1) becomes its controlling terminal.
    fcntl.ioctl(1, termios.TIOCSCTTY, 0)


class Run:
    """One zorek process on its own pty, in its own directory."""

    extra_env = {}  # more environment, over the usual (a subclass sets the locale, ...)
    # The pty is the run's controlling terminal, so that closing it sends the run SIGHUP; a
    # subclass may keep that signal blocked.
    preexec = staticmethod(make_controlling_terminal)

    def __init__(self, zorek, files, args=("in.txt", "out.txt"), columns=100, stdin=None):
        self.dir = tempfile.mkdtemp(prefix="zkpty")
        self.files = {"in.txt": BODY, **files}
        for name, data in self.files.items():
            path = os.path.join(self.dir, name)
            mode = None
            if isinstance(data, tuple):
                data, mode = data
            if data is None:
                os.mkdir(path)
            else:
                with open(path, "wb") as f:
                    f.write(data)
            if mode is not None:
                os.chmod(path, mode)
        self.master, self.slave = os.openpty()
        mode = termios.tcgetattr(self.slave)
        mode[0] |= termios.ICRNL | termios.IXON | termios.IXANY
        mode[1] = (mode[1] | termios.OPOST) & ~termios.ONLCR
        mode[3] |= termios.ECHO | termios.ICANON | termios.ISIG | termios.IEXTEN
        mode[3] &= ~termios.ECHOCTL  # an unusual touch: a hard-coded "sane" mode would differ
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, columns, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.output = b""
        self.seen = 0  # how much of the output the checks have taken
        env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC", "TERM": "xterm",
               "ZOENV": self.dir + "/", "ZOTMP": self.dir + "/", **self.extra_env,
               **sanitizer_settings()}
        try:
            self.proc = subprocess.Popen(
                [zorek, *args], cwd=self.dir, env=env,
                stdin=self.slave if stdin is None else stdin, stdout=self.slave,
                stderr=self.slave, start_new_session=True,
                preexec_fn=self.preexec, close_fds=True)
        except BaseException:
            self.proc = None
            self.close()
            raise

    def path(self, name):
        return os.path.join(self.dir, name)

    def read_file(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def pump(self, seconds):
        """Reads what the program writes for up to `seconds`; False once the master is gone."""
        if self.master is None:
            return False
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return False
            self.output += data
        return True

    def wait_for(self, text, what=None):
        """Waits until `text` appears after what was taken; returns the bytes up to its end."""
        deadline = time.monotonic() + WAIT_SECONDS
        ended = False
        while True:
            at = self.output.find(text, self.seen)
            if at >= 0:
                taken = self.output[self.seen:at + len(text)]
                self.seen = at + len(text)
                return taken
            if ended or time.monotonic() > deadline:
                raise Failure(f"{what or 'waiting'}: {text!r} never came; "
                              f"output after the last check {self.output[self.seen:]!r}, "
                              f"exit {self.proc.poll()}")
            ended = self.proc.poll() is not None  # one more read for what it left behind
            self.pump(0.2 if ended else 0.05)

    def take_quiet(self, at_least=b""):
        """Waits for `at_least` bytes' worth of output, then until nothing more comes."""
        deadline = time.monotonic() + WAIT_SECONDS
        last_size = -1
        quiet_since = time.monotonic()
        while time.monotonic() < deadline:
            if len(self.output) != last_size:
                last_size = len(self.output)
                quiet_since = time.monotonic()
            elif (len(self.output) - self.seen >= len(at_least)
                  and time.monotonic() - quiet_since >= QUIET_SECONDS):
                break
            self.pump(0.02)
        taken = self.output[self.seen:]
        self.seen = len(self.output)
        return taken

    def mode(self):
        return termios.tcgetattr(self.slave)

    def wait_raw(self, where):
        """Waits until the program has put the terminal in raw mode; fails if it never does."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            mode = self.mode()
            if mode[3] & RAW_OFF_LFLAGS == 0 and mode[0] & termios.ICRNL == 0:
                return
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise Failure(f"{where}: terminal not in raw mode while waiting "
                              f"(iflag {mode[0]:#o}, lflag {mode[3]:#o}, exit {self.proc.poll()})")
            self.pump(0.01)

    def send(self, data):
        os.write(self.master, data)

    def finish(self):
        """Waits for the exit, reading all output; returns the exit code."""
        deadline = time.monotonic() + WAIT_SECONDS
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise Failure(f"still running after {WAIT_SECONDS}s; output "
                              f"{self.output[self.seen:]!r}")
            if not self.pump(0.05):
                time.sleep(0.05)
        while self.pump(0.05) and select.select([self.master], [], [], 0)[0]:
            pass
        return self.proc.returncode

    def hang_up(self):
        os.close(self.master)
        self.master = None

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None
        shutil.rmtree(self.dir, ignore_errors=True)


def start_of(run, env_name="ZOREK.ENV"):
    """The console text up to the first question when ZOENV is the run directory."""
    directory = run.dir.encode() + b"/"
    return (BANNER + b"ZOENV File Dir->" + directory + b"\r\n"
            + b"Reading Env file " + directory + env_name.encode() + b"\r\n\r\n")


def expect_mode_restored(run, what):
    after = run.mode()
    if after != run.before:
        names = ["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed", "cc"]
        changed = [f"{n} {b!r} -> {a!r}" for n, b, a in zip(names, run.before, after) if a != b]
        raise Failure(f"{what}: terminal mode not as before: {'; '.join(changed)}")


# --- terminal mode while waiting and after every ending ----------------------------------------

def check_raw_at_every_wait(zorek):
    files = {"ZOREK.ENV": b"x", "zorek.sct": b"form.env;The form\r\n",
             "form.env": b"To: $@\r\nSubject: $S\r\nPS: $E\r\n", "zorek.id": ID_LIST}
    run = Run(zorek, files)
    try:
        run.wait_for(highlighted(b"The form"), "form menu")
        run.wait_raw("form menu")
        run.send(b"\r")
        run.wait_for(TO, "To")
        run.wait_raw("To")
        # Still raw a moment later: the mode is not set for one byte and dropped again.
        time.sleep(0.2)
        run.wait_raw("To, 0.2s later")
        run.send(b"?\r")
        run.wait_for(ID_TITLE + b"Alice\r\n", "ID menu")
        run.wait_for(highlighted(b"Alice"), "ID menu")
        run.wait_raw("ID menu")
        run.send(b"\r")
        run.wait_for(SUBJECT, "Subject")
        run.wait_raw("Subject")
        run.send(b"Hi\r")
        run.wait_for(POSTSCRIPT, "PostScript")
        run.wait_raw("PostScript")
        run.send(b"ps\r")
        expect_equal("exit code", run.finish(), 0)
        expect_mode_restored(run, "after the run")
        expect_equal("out.txt", run.read_file("out.txt"),
                     b"To: alice@example\r\nSubject: Hi\r\nPS: ps\r\n")
    finally:
        run.close()


def to_then(*keys):
    """Steps: answer the To question (and what follows) with these keys."""
    return [("wait", TO)] + [("keys", k) for k in keys]


ENDINGS = [
    # name, files, steps, exit code, console tail, expected out.txt (None: same as in.txt,
    # "absent": not created)
    ("normal end", {"ZOREK.ENV": HEADER_ENV},
     to_then(b"alice\r") + [("wait", SUBJECT), ("keys", b"Hi\r")],
     0, SUBJECT + b"Hi" + ENTER + DONE, b"To: alice\r\nSubject: Hi\r\n"),
    ("command error after a prompt: exit 1, output restored", {"ZOREK.ENV": b"To: $@\r\n$Q\r\n"},
     to_then(b"alice\r"), 1,
     b"alice" + ENTER + b"zorek: {dir}/ZOREK.ENV:2: command Error $Q\n"
     + b"{dir}/ZOREK.ENV(2)  command Error $Q  \x07\r\n" + SAVE_OUT, None),
    ("ID list format error after ?: exit 1, output restored",
     {"ZOREK.ENV": b"To: $@\r\n", "zorek.id": b"Name;addr\r\n" * 12},
     to_then(b"?\r"), 1,
     b"?" + ENTER + ID_FOUND + b"zorek: {dir}/zorek.id: holds more than 11 lines\n" + ID_FORMAT
     + SAVE_OUT, None),
    ("run-time error after a prompt (read-only counter file)",
     {"ZOREK.ENV": b"To: $@\r\n$B\r\n", "zorek.bid": (b"5\r\n", 0o444)},
     to_then(b"alice\r"), 5,
     b"alice" + ENTER + b"zorek: {dir}/zorek.bid: Permission denied\n" + SAVE_OUT
     + b"Runtime error 005 at {place}.\r\n",
     None),
    ("Ctrl-C at To: 255, output restored", {"ZOREK.ENV": HEADER_ENV},
     to_then(b"\x03"), 255, TO + b"\r\n" + SAVE_OUT, None),
    ("Ctrl-C at Subject with text typed", {"ZOREK.ENV": HEADER_ENV},
     to_then(b"alice\r") + [("wait", SUBJECT), ("keys", b"Sub\x03")],
     255, SUBJECT + b"Sub\r\n" + SAVE_OUT, None),
    ("Ctrl-C at PostScript", {"ZOREK.ENV": b"$E\r\n"},
     [("wait", b">"), ("keys", b"\x03")], 255, b">\r\n" + SAVE_OUT, None),
    ("SIGTERM at To", {"ZOREK.ENV": HEADER_ENV},
     [("wait", TO), ("signal", signal.SIGTERM)], 255, TO + b"\r\n" + SAVE_OUT, None),
    ("SIGINT at To", {"ZOREK.ENV": HEADER_ENV},
     [("wait", TO), ("signal", signal.SIGINT)], 255, TO + b"\r\n" + SAVE_OUT, None),
    ("SIGHUP at To", {"ZOREK.ENV": HEADER_ENV},
     [("wait", TO), ("signal", signal.SIGHUP)], 255, TO + b"\r\n" + SAVE_OUT, None),
    ("Ctrl-C at the form menu: 255, nothing created yet",
     {"ZOREK.ENV": b"x", "zorek.sct": FORM_LIST, **FORM_ENVS},
     [("wait", highlighted(b"Form one")), ("keys", DOWN), ("wait", highlighted(b"Form two")),
      ("keys", b"\x03")], 255, highlighted(b"Form two") + CURSOR_DOWN * 2, "absent"),
    ("Ctrl-C at the ID menu: 255, output restored", {"ZOREK.ENV": HEADER_ENV, "zorek.id": ID_LIST},
     to_then(b"?\r") + [("wait", highlighted(b"Alice")), ("keys", b"\x03")], 255,
     highlighted(b"Alice") + CURSOR_DOWN * 5 + SAVE_OUT, None),
    ("SIGTERM at the form menu: nothing created yet",
     {"ZOREK.ENV": b"x", "zorek.sct": FORM_LIST, **FORM_ENVS},
     [("wait", highlighted(b"Form one")), ("signal", signal.SIGTERM)], 255, b"", "absent"),
]


def check_ending(zorek, files, steps, exit_code, tail, out_txt):
    run = Run(zorek, files)
    try:
        for step, value in steps:
            if step == "wait":
                run.wait_for(value)
                run.wait_raw(f"at {value!r}")
            elif step == "keys":
                run.send(value)
            else:
                run.proc.send_signal(value)
        code = run.finish()
        expect_mode_restored(run, "after the ending")
        console = run.output
        expected_tail = tail.replace(b"{dir}", run.dir.encode())
        if b"{place}" in expected_tail:
            console = re.sub(rb"(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\.",
                             rb"\1{place}.", console)
        if not console.endswith(expected_tail):
            raise Failure(f"console should end in {expected_tail!r}, seen {console[-200:]!r}")
        expect_equal("exit code", code, exit_code)
        if out_txt == "absent":
            if os.path.exists(run.path("out.txt")):
                raise Failure("out.txt was created")
        else:
            expect_equal("out.txt", run.read_file("out.txt"),
                         BODY if out_txt is None else out_txt)
        expect_equal("in.txt", run.read_file("in.txt"), BODY)
    finally:
        run.close()


def check_end_of_input(zorek):
    # A script feeds the answers while the console is a terminal: the terminal is left alone.
    read_end, write_end = os.pipe()
    os.write(write_end, b"al")
    os.close(write_end)
    run = Run(zorek, {"ZOREK.ENV": HEADER_ENV}, stdin=read_end)
    os.close(read_end)
    try:
        code = run.finish()
        expect_mode_restored(run, "after the end of input")
        expect_equal("console", run.output,
                     start_of(run) + TO + b"al\r" + b"\r\n" + SUBJECT + b"\r\n" + INPUT_ENDED
                     + SAVE_OUT)
        expect_equal("exit code", code, 255)
        expect_equal("out.txt", run.read_file("out.txt"), BODY)
    finally:
        run.close()


def check_hang_up(zorek, args, output_name):
    # The terminal goes away (its window is closed) while a question waits: a break, and the
    # body must survive even though nothing can be written to the console any more.
    run = Run(zorek, {"ZOREK.ENV": HEADER_ENV}, args=args)
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.hang_up()
        code = run.finish()
        expect_equal(f"exit code and {output_name} after the hang-up",
                     (code, run.read_file(output_name)), (255, BODY))
    finally:
        run.close()


def controlling_terminal_without_hang_up_signal():
    make_controlling_terminal()
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGHUP])


class RunWithoutSignals(Run):
    """SIGHUP kept blocked: a hang-up is seen only by the read, which ends (or fails with EIO,
    when it comes before the kernel has hung the terminal up), as when the signal is late."""
    preexec = staticmethod(controlling_terminal_without_hang_up_signal)


def check_hang_up_seen_by_the_read(zorek):
    run = RunWithoutSignals(zorek, {"ZOREK.ENV": HEADER_ENV})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.hang_up()
        code = run.finish()
        expect_equal("exit code and out.txt after the hang-up", (code, run.read_file("out.txt")),
                     (255, BODY))
    finally:
        run.close()


# --- menu keys --------------------------------------------------------------------------------

def form_menu_run(zorek, columns=100, form_list=FORM_LIST, labels=FORM_LABELS):
    run = Run(zorek, {"ZOREK.ENV": b"default\r\n$I", "zorek.sct": form_list, **FORM_ENVS},
              columns=columns)
    directory = run.dir.encode() + b"/"
    opening = (BANNER + b"ZOENV File Dir->" + directory + b"\r\n" + FORMS_FOUND + FORM_TITLE
               + b"".join(label + b"\r\n" for label in labels)
               + CURSOR_UP * len(labels) + highlighted(labels[0]))
    expect_equal("menu opening", run.wait_for(opening[-20:], "form menu"), opening)
    run.wait_raw("form menu")
    return run


L0, L1, L2 = FORM_LABELS
MENU_KEYS = [
    # name, keys sent one after another (each after the program is back waiting), the bytes
    # written for each, and the row chosen by Enter afterwards
    ("Down arrow moves one row", [DOWN], [highlighted(L0) + normal(L0) + CURSOR_DOWN
                                          + highlighted(L1)], 1),
    ("Down arrow in application mode moves one row", [DOWN_APP],
     [highlighted(L0) + normal(L0) + CURSOR_DOWN + highlighted(L1)], 1),
    ("Up arrow on the first row wraps to the last", [UP],
     [highlighted(L0) + normal(L0) + CURSOR_DOWN * 3 + CURSOR_UP + highlighted(L2)], 2),
    ("Down, Down, Down wraps to the first row", [DOWN, DOWN, DOWN_APP],
     [highlighted(L0) + normal(L0) + CURSOR_DOWN + highlighted(L1),
      highlighted(L1) + normal(L1) + CURSOR_DOWN + highlighted(L2),
      highlighted(L2) + normal(L2) + CURSOR_UP * 3 + CURSOR_DOWN + highlighted(L0)], 0),
    ("Down then Up arrow", [DOWN, UP_APP],
     [highlighted(L0) + normal(L0) + CURSOR_DOWN + highlighted(L1),
      highlighted(L1) + normal(L1) + CURSOR_UP + highlighted(L0)], 0),
    ("pad 2 and 8", [b"2", b"2", b"8"],
     [normal(L0) + CURSOR_DOWN + highlighted(L1),
      normal(L1) + CURSOR_DOWN + highlighted(L2),
      normal(L2) + CURSOR_UP + highlighted(L1)], 1),
    ("a lone ESC does not move", [b"\x1b"], [highlighted(L0)], 0),
    ("ESC [ 2 ~ (Insert) is no 2", [INSERT], [highlighted(L0) * 2], 0),
    ("Left, Right and Delete do not move", [LEFT + RIGHT + DELETE], [highlighted(L0) * 6], 0),
    ("lower-case p and h do not move", [b"p", b"h"], [highlighted(L0), highlighted(L0)], 0),
]


def check_menu_keys(zorek, keys, writes, chosen):
    run = form_menu_run(zorek)
    try:
        for key, expected in zip(keys, writes):
            run.send(key)
            expect_equal(f"bytes after {key!r}", run.take_quiet(expected), expected)
            if run.proc.poll() is not None:
                raise Failure(f"zorek ended after {key!r}")
            run.wait_raw(f"after {key!r}")
        run.send(b"\r")
        env_name = list(FORM_ENVS)[chosen]
        expected = (highlighted(FORM_LABELS[chosen]) + CURSOR_DOWN * (3 - chosen)
                    + b"Reading Env file " + env_name.encode() + b"\r\n\r\n" + DONE)
        code = run.finish()
        expect_equal("bytes after Enter", run.output[run.seen:], expected)
        expect_equal("exit code", code, 0)
        expect_equal("out.txt", run.read_file("out.txt"),
                     f"Form {chosen + 1}\r\n".encode())
        expect_mode_restored(run, "after the run")
    finally:
        run.close()


def check_wide_label_cut(zorek):
    # On a 40-column terminal a 60-character label would wrap; it is shown in 39 columns.
    wide = b"W" * 60
    run = form_menu_run(zorek, columns=40,
                        form_list=b"one.env;Form one\r\ntwo.env;" + wide + b"\r\n",
                        labels=[b"Form one", wide[:39]])
    try:
        run.send(DOWN)
        expected = highlighted(L0) + normal(L0) + CURSOR_DOWN + highlighted(wide[:39])
        expect_equal("bytes after Down", run.take_quiet(expected), expected)
        run.send(b"\r")
        expect_equal("exit code", run.finish(), 0)
        expect_equal("out.txt", run.read_file("out.txt"), b"Form 2\r\n")
    finally:
        run.close()


# --- line editing at a prompt -----------------------------------------------------------------

LINE_EDITS = [
    # name, keys typed at "To     :", the echo expected up to the Enter, the answer
    ("Enter writes a lone CR, then the prompt's line end", b"alice\r", b"alice", b"alice"),
    ("LF is Enter too", b"alice\n", b"alice", b"alice"),
    ("80 bytes: BEL for the 80th, 79 kept", b"x" * 80 + b"\r", b"x" * 79 + b"\x07", b"x" * 79),
    ("DEL erases with \\b \\b", b"alx\x7fice\r", b"alx\b \bice", b"alice"),
    ("Backspace 0x08 erases with \\b \\b", b"alx\x08ice\r", b"alx\b \bice", b"alice"),
    ("Backspace on an empty line writes nothing", b"\x7f\x08al\r", b"al", b"al"),
    ("Backspace after a full line makes room", b"x" * 80 + b"\x7fyz\r",
     b"x" * 79 + b"\x07\b \by\x07", b"x" * 78 + b"y"),
    ("Backspace takes a whole UTF-8 character", "café".encode() + b"\x7fe\r",
     "café".encode() + b"\b \be", b"cafe"),
    ("Ctrl-U clears the line", b"wrong\x15ok\r", b"wrong" + b"\b \b" * 5 + b"ok", b"ok"),
    ("cursor and editing keys are swallowed", b"a" + LEFT + RIGHT + INSERT + DELETE + b"b\r",
     b"ab", b"ab"),
]


def check_line_edit(zorek, keys, echo, answer):
    run = Run(zorek, {"ZOREK.ENV": b"To: $@\r\n"})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.send(keys)
        code = run.finish()
        expect_equal("console after the prompt", run.output[run.seen:], echo + ENTER + DONE)
        expect_equal("exit code", code, 0)
        expect_equal("out.txt", run.read_file("out.txt"), b"To: " + answer + b"\r\n")
    finally:
        run.close()


def check_keys_typed_one_by_one(zorek):
    # A person types a key at a time; each must be echoed at once, not at the Enter.
    run = Run(zorek, {"ZOREK.ENV": b"To: $@\r\n"})
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        for key, echo in [(b"a", b"a"), (b"b", b"b"), (b"\x7f", b"\b \b"), (b"c", b"c")]:
            run.send(key)
            expect_equal(f"echo of {key!r}", run.take_quiet(echo), echo)
            run.wait_raw(f"after {key!r}")
        run.send(b"\r")
        expect_equal("exit code", run.finish(), 0)
        expect_equal("console after the keys", run.output[run.seen:], ENTER + DONE)
        expect_equal("out.txt", run.read_file("out.txt"), b"To: ac\r\n")
    finally:
        run.close()


def check_message_on_screen_ends_its_colour(zorek):
    """A message written to the terminal itself may leave a colour on: it is ended before the
    run's last line, not after it."""
    run = Run(zorek, {"ZOREK.ENV": b"\x1b[32mgreen $I"}, args=("in.txt", ""))
    try:
        expect_equal("exit code", run.finish(), 0)
        if not run.output.endswith(b"\x1b[32mgreen " + BODY + b"\r\n\x1b[0m" + DONE):
            raise Failure(f"the colour is not ended before Zorek Done: {run.output[-120:]!r}")
    finally:
        run.close()


def check_template_colour_ended_on_an_unsized_terminal(zorek):
    """A pty whose size was never set (0 by 0, a serial line before stty) is a terminal all the
    same: the colour a template's $C leaves on is ended before the run's last line."""
    run = Run(zorek, {"ZOREK.ENV": b'$C"\x1b[33m"\r\n$I'}, columns=0)
    try:
        expect_equal("exit code", run.finish(), 0)
        if not run.output.endswith(b"\x1b[33m\r\n\x1b[0m" + DONE):
            raise Failure(f"the colour is not ended before the last lines: {run.output[-120:]!r}")
    finally:
        run.close()


def check_lines_shown_before_a_blocking_open(zorek):
    """What the run has shown reaches the terminal before it waits on something other than a
    key: an input that is a FIFO nobody writes yet. Nothing is held back, nor lost if the run
    is killed during the wait."""
    where = tempfile.mkdtemp(prefix="zkfifo")
    fifo = os.path.join(where, "fifo")
    os.mkfifo(fifo)
    run = Run(zorek, {"ZOREK.ENV": b"To: $@\r\n"}, args=("--to", "a", fifo, "out.txt"))
    try:
        run.wait_for(BANNER + b"ZOENV File Dir->" + run.dir.encode() + b"/\r\n", "before the FIFO")
        with open(fifo, "wb") as writer:
            writer.write(b"body\r\n")
        expect_equal("exit code", run.finish(), 0)
        expect_equal("out.txt", run.read_file("out.txt"), b"To: a\r\n")
    finally:
        run.close()
        shutil.rmtree(where, ignore_errors=True)


# --- runner -----------------------------------------------------------------------------------

def all_checks():
    checks = [("raw mode at every question and menu, restored at the end", check_raw_at_every_wait,
               ())]
    for name, files, steps, code, tail, out in ENDINGS:
        checks.append((f"ending: {name}", check_ending, (files, steps, code, tail, out)))
    checks.append(("ending: end of input from a script, console a terminal", check_end_of_input,
                   ()))
    checks.append(("ending: a message on the terminal has its colour ended before Zorek Done",
                   check_message_on_screen_ends_its_colour, ()))
    checks.append(("ending: a template's colour ended on a terminal of size 0x0",
                   check_template_colour_ended_on_an_unsized_terminal, ()))
    checks.append(("output: shown before a wait on a FIFO, not held until it is written",
                   check_lines_shown_before_a_blocking_open, ()))
    checks.append(("ending: hang-up at To keeps out.txt", check_hang_up,
                   (("in.txt", "out.txt"), "out.txt")))
    checks.append(("ending: hang-up at To keeps the input file (one name)", check_hang_up,
                   (("in.txt",), "in.txt")))
    checks.append(("ending: a hang-up that only the read sees is a break too",
                   check_hang_up_seen_by_the_read, ()))
    for name, keys, writes, chosen in MENU_KEYS:
        checks.append((f"menu: {name}", check_menu_keys, (keys, writes, chosen)))
    checks.append(("menu: a label wider than the screen is cut", check_wide_label_cut, ()))
    for name, keys, echo, answer in LINE_EDITS:
        checks.append((f"line: {name}", check_line_edit, (keys, echo, answer)))
    checks.append(("line: keys typed one at a time are echoed at once",
                   check_keys_typed_one_by_one, ()))
    return checks


def run_terminal_checks(all_checks):
    """The script's main: each check of all_checks() run against --zorek, -k picking some."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("-k", default="", help="run only the checks whose name holds this text")
    options = parser.parse_args()
    zorek = os.path.abspath(options.zorek)
    checks = [(name, check, (zorek,) + tuple(args)) for name, check, args in all_checks()]
    return run_checks(checks, only=options.k, failure=Failure)


if __name__ == "__main__":
    sys.exit(run_terminal_checks(all_checks))
