#!/usr/bin/env python3
"""A resize at a question on a terminal that cuts its lines instead of re-wrapping them, as
xterm does, answering the program's cursor reports (ESC [ 6 n) as xterm answers them.

    python3 test_resize_report.py --zorek /path/to/zorek [-k TEXT]

Everything the program writes is fed to a small model of such a terminal, which answers each
report from where its cursor is. After each resize the question and the answer must stand once,
in the new width, the line above them untouched and nothing stale below. Prints one line per
check and ends with "N passed, N failed"; exit code 1 when any check failed.
"""

import fcntl
import os
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_terminal import (TO, WAIT_SECONDS, Failure, Run, expect_equal,  # noqa: E402
                           run_terminal_checks)

QUESTION = "To     :"
ABOVE = "above the question"
LETTERS = "".join(chr(ord("a") + n % 26) for n in range(62))


class CuttingTerminal:
    """Rows of cells that a change of width cuts or pads, never re-wraps; the cursor stays on
    its row, at most at the last column. Writes wrap at the right margin after a held cursor
    (deferred wrap), as xterm's do."""

    def __init__(self, columns, reply):
        self.columns = columns
        self.reply = reply  # called with the bytes of each cursor report's answer
        self.rows = [[" "] * columns]
        self.row = self.column = 0
        self.held = False
        self.pending = b""

    def _down(self):
        self.row += 1
        while self.row >= len(self.rows):
            self.rows.append([" "] * self.columns)

    def _put(self, char):
        if self.held:
            self._down()
            self.column = 0
            self.held = False
        self.rows[self.row][self.column] = char
        if self.column == self.columns - 1:
            self.held = True
        else:
            self.column += 1

    def _csi(self, params, final):
        count = int(params) if params.isdigit() else 1
        self.held = False
        if final == "A":
            self.row = max(0, self.row - count)
        elif final == "B":
            self._down()
        elif final == "C":
            self.column = min(self.columns - 1, self.column + count)
        elif final == "J":
            self.rows[self.row][self.column:] = [" "] * (self.columns - self.column)
            del self.rows[self.row + 1:]
        elif final == "K":
            self.rows[self.row][self.column:] = [" "] * (self.columns - self.column)
        elif final == "n" and params == "6":
            self.reply(f"\x1b[{self.row + 1};{self.column + 1}R".encode())
        elif final not in "mhl":
            raise Failure(f"the model does not know ESC [ {params} {final}")

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        text = data.decode("latin-1")
        at = 0
        while at < len(text):
            char = text[at]
            if char == "\x1b":
                end = at + 2
                while end < len(text) and not ("\x40" <= text[end] <= "\x7e"):
                    end += 1
                if end >= len(text):
                    self.pending = data[at:]  # the rest of it comes with the next read
                    return
                self._csi(text[at + 2:end], text[end])
                at = end + 1
                continue
            at += 1
            if char == "\r":
                self.column, self.held = 0, False
            elif char == "\n":
                self._down()
                self.held = False
            elif char == "\b":
                self.column = max(0, self.column - 1)
                self.held = False
            elif char >= " ":
                self._put(char)

    def resize(self, columns):
        self.rows = [(row + [" "] * columns)[:columns] for row in self.rows]
        self.columns = columns
        self.column = min(self.column, columns - 1)
        self.held = False

    def text(self, row):
        return "".join(self.rows[row]).rstrip() if row < len(self.rows) else ""


class ModelledRun(Run):
    def __init__(self, zorek, files, columns):
        super().__init__(zorek, files, columns=columns)
        self.screen = CuttingTerminal(columns, self.send)
        self.fed = 0

    def drive(self, seconds=0.4):
        """Feeds the model what came, answering its reports, until the output is quiet."""
        deadline = time.monotonic() + WAIT_SECONDS
        quiet_since = time.monotonic()
        while time.monotonic() < deadline:
            self.pump(0.02)
            if len(self.output) > self.fed:
                self.screen.feed(self.output[self.fed:])
                self.fed = len(self.output)
                quiet_since = time.monotonic()
            elif time.monotonic() - quiet_since >= seconds:
                return
        raise Failure("the output never went quiet")

    def resize(self, columns):
        self.screen.resize(columns)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, columns, 0, 0))
        self.drive()


class SlowLinkRun(ModelledRun):
    """The terminal's answers come in two parts, 0.2 s apart, as over a slow link."""

    def __init__(self, zorek, files, columns):
        super().__init__(zorek, files, columns)
        self.screen.reply = self.send_in_two_parts

    def send_in_two_parts(self, answer):
        self.send(answer[:3])
        time.sleep(0.2)
        self.send(answer[3:])


def expect_question_once(run, width, answer, after):
    screen = run.screen
    shown = [screen.text(row) for row in range(len(screen.rows))]
    questions = [n for n, line in enumerate(shown) if line.startswith(QUESTION)]
    if len(questions) != 1:
        raise Failure(f"after {after}: the question shows {len(questions)} times: {shown!r}")
    top = questions[0]
    whole = QUESTION + answer
    rows = [whole[at:at + width] for at in range(0, len(whole), width)]
    expect_equal(f"after {after}: the question's rows", shown[top:], rows)
    expect_equal(f"after {after}: the line above", shown[top - 1], ABOVE)
    cursor = (screen.row - top) * width + screen.column + (1 if screen.held else 0)
    expect_equal(f"after {after}: the cursor", cursor, len(whole))


def check_resizes_on_a_cutting_terminal(zorek, widths, run_class=ModelledRun):
    run = run_class(zorek, {"ZOREK.ENV": b'$C"' + ABOVE.encode() + b'"\r\nTo: $@\r\n'}, 40)
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.drive()
        run.send(LETTERS.encode())
        run.drive()
        expect_question_once(run, 40, LETTERS, "typing")
        for width in widths:
            run.resize(width)
            expect_question_once(run, width, LETTERS, f"the window made {width} wide")
            run.wait_raw(f"at {width} columns")
        run.send(b"\x7f!")
        run.drive()
        expect_question_once(run, widths[-1], LETTERS[:-1] + "!", "Backspace and typing")
        run.send(b"\r")
        expect_equal("exit code", run.finish(), 0)
        expect_equal("out.txt", run.read_file("out.txt"),
                     b"To: " + LETTERS[:-1].encode() + b"!\r\n")
    finally:
        run.close()


def all_checks():
    return [(f"resize: 40 to {' to '.join(map(str, widths))} columns, lines cut",
             check_resizes_on_a_cutting_terminal, (widths,))
            for widths in [[30], [30, 60], [20, 50], [35]]] + [
        ("resize: 40 to 30 columns, the cursor report's answer in two parts 0.2 s apart",
         check_resizes_on_a_cutting_terminal, ([30], SlowLinkRun))]


if __name__ == "__main__":
    sys.exit(run_terminal_checks(all_checks))
