#!/usr/bin/env python3
"""zorek on a pseudo-terminal: the setup's character set (ZOCHARSET) on a UTF-8 screen, whole
characters under the answer limit, and answers that wrap past the screen's width (Tabs among
them, drawn as blanks to the next multiple of 8 columns).

    python3 test_charset_and_wrap.py --zorek /path/to/zorek [-k TEXT]

The wrapped answers are checked on a small model of a terminal without reverse wrap (as
xterm is by default): Backspace stops at the first column, a full row holds the cursor at its
last column until the next character, and a wide character that does not fit goes to the next
row. What the model shows must be what the message holds.
"""

import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_terminal import (BANNER, ENTER, SUBJECT, TO, Failure, Run,  # noqa: E402
                           expect_equal, run_terminal_checks)

DONE = b"Zorek Done\r\n"
BELL = b"\x07"
DAY, BOOK = "日".encode(), "本".encode()  # in UTF-8
DAY_SJIS, BOOK_SJIS = "日".encode("shift_jis"), "本".encode("shift_jis")
REPLACEMENT = "\ufffd".encode()
WIDE_ERASE = b"\b\b  \b\b"


class Utf8Run(Run):
    extra_env = {"LANG": "C.UTF-8"}


class ShiftJisRun(Run):
    extra_env = {"LANG": "C.UTF-8", "ZOCHARSET": "SHIFT_JIS"}


# --- a terminal without reverse wrap ----------------------------------------------------------

class Screen:
    """Rows of cells; the cursor; whether a full row holds it at its last column."""

    def __init__(self, columns, first_row=b""):
        self.columns = columns
        self.rows = [[" "] * columns]
        self.row = self.column = 0
        self.held = False
        self.feed(first_row)

    def text(self, row):
        return "".join(self.rows[row]).replace("\0", "").rstrip() if row < len(self.rows) else ""

    def _down(self):
        self.row += 1
        while self.row >= len(self.rows):
            self.rows.append([" "] * self.columns)

    def _put(self, char):
        width = 2 if unicodedata.east_asian_width(char) in "WF" else 1
        if self.held or self.column + width > self.columns:
            self._down()
            self.column = 0
        self.held = False
        self.rows[self.row][self.column] = char
        if width == 2:
            self.rows[self.row][self.column + 1] = "\0"
        self.column += width
        if self.column == self.columns:
            self.column, self.held = self.columns - 1, True

    def _csi(self, params, final):
        count = int(params) if params.isdigit() else 1
        self.held = False
        if final == "A":
            self.row = max(0, self.row - count)
        elif final == "B":
            self._down()
        elif final == "C":
            self.column = min(self.columns - 1, self.column + count)
        elif final == "D":
            self.column = max(0, self.column - count)

    def feed(self, data):
        text = data.decode("utf-8", errors="replace")
        at = 0
        while at < len(text):
            char = text[at]
            at += 1
            if char == "\x1b" and text[at:at + 1] == "[":
                end = at + 1
                while not ("\x40" <= text[end] <= "\x7e"):
                    end += 1
                self._csi(text[at + 1:end], text[end])
                at = end + 1
            elif char == "\r":
                self.column, self.held = 0, False
            elif char == "\n":
                self._down()
                self.held = False
            elif char == "\b":
                # No reverse wrap: Backspace never leaves the row; from a held cursor it goes
                # one left of the last column.
                self.column = max(0, self.column - 1)
                self.held = False
            elif char >= " ":
                self._put(char)


# --- the runs ---------------------------------------------------------------------------------

def answer_to(zorek, run_class, env, keys, columns=100):
    """Types `keys` at the To question; returns what came after the prompt, and out.txt."""
    run = run_class(zorek, {"ZOREK.ENV": env}, columns=columns)
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.send(keys)
        expect_equal("exit code", run.finish(), 0)
        return run.output[run.seen:], run.read_file("out.txt")
    finally:
        run.close()


CHARSET_CASES = [
    # name, run class, keys at "To     :", echo up to the Enter, the To stored
    ("SJIS: 日本 typed is stored as Shift-JIS", ShiftJisRun, DAY + BOOK + b"\r",
     DAY + BOOK, DAY_SJIS + BOOK_SJIS),
    ("SJIS: 40 x 日 keeps 39 (78 bytes), BEL for the 40th", ShiftJisRun, DAY * 40 + b"\r",
     DAY * 39 + BELL, DAY_SJIS * 39),
    ("SJIS: 39 x 日 then ASCII fills the 79th byte", ShiftJisRun, DAY * 39 + b"xy\r",
     DAY * 39 + b"x" + BELL, DAY_SJIS * 39 + b"x"),
    ("SJIS: Backspace takes both bytes and two columns", ShiftJisRun,
     DAY + BOOK + b"\x7fx\r", DAY + BOOK + WIDE_ERASE + b"x", DAY_SJIS + b"x"),
    ("SJIS: a character Shift-JIS lacks is refused", ShiftJisRun, "a€b".encode() + b"\r",
     b"a" + BELL + b"b", b"ab"),
    ("UTF-8: 27 x 日 keeps 26 (78 bytes), BEL for the 27th", Utf8Run, DAY * 27 + b"\r",
     DAY * 26 + BELL, DAY * 26),
    ("UTF-8: Backspace takes a whole wide character", Utf8Run, DAY + BOOK + b"\x7fx\r",
     DAY + BOOK + WIDE_ERASE + b"x", DAY + b"x"),
]


def check_charset_answer(zorek, run_class, keys, echo, stored):
    after, out = answer_to(zorek, run_class, b"To: $@\r\n", keys)
    expect_equal("console after the prompt", after, echo + ENTER + DONE)
    expect_equal("out.txt", out, b"To: " + stored + b"\r\n")


def check_setup_text_shown(zorek):
    # A $C text, a hand-off echo and a pair that does not convert, all from a Shift-JIS setup;
    # the file gets the setup's bytes unchanged.
    env = (b'$C"' + DAY_SJIS + BOOK_SJIS + b'"\r\n$C"a\x85\x40b"\r\n'
           b"To: $@\r\nSubject: $S\r\nX\x85\x40Y " + DAY_SJIS + b"\r\n")
    hand_off = DAY_SJIS + b"@example\r\n" + BOOK_SJIS + b"\r\n"
    run = ShiftJisRun(zorek, {"ZOREK.ENV": env, "zorek.cmd": hand_off})
    try:
        code = run.finish()
        console = run.output
        for shown in [b"To      <= " + DAY + b"@example\r\n", b"Subject <= " + BOOK + b"\r\n",
                      b"\r\n" + DAY + BOOK + b"\r\n", b"\r\na" + REPLACEMENT + b"b\r\n"]:
            if shown not in console:
                raise Failure(f"{shown!r} not on the console: {console!r}")
        expect_equal("exit code", code, 0)
        expect_equal("out.txt", run.read_file("out.txt"),
                     b"To: " + DAY_SJIS + b"@example\r\nSubject: " + BOOK_SJIS
                     + b"\r\nX\x85\x40Y " + DAY_SJIS + b"\r\n")
    finally:
        run.close()


def check_c1_bytes_on_a_utf8_terminal(zorek, columns):
    # A UTF-8 terminal would obey them (0x9B as CSI), also one whose size is not set (0 by 0);
    # the file keeps them. Off a terminal the same bytes pass as they are
    # (tests/e2e/cases_screen.py).
    files = {"ZOREK.ENV": b"default\r\n", "f.env": b"[$@]\r\n", "zorek.sct": b"f.env;Form\x9bx\r\n",
             "zorek.cmd": b"a\x9b2Jb\r\nHi\r\n"}
    run = Utf8Run(zorek, files, columns=columns)
    try:
        run.wait_for(b"\x1b[7mForm" + REPLACEMENT + b"x", "the form menu")
        run.wait_raw("the form menu")
        run.send(b"\r")
        code = run.finish()
        shown = b"To      <= a" + REPLACEMENT + b"2Jb\r\n"
        if shown not in run.output:
            raise Failure(f"{shown!r} not on the console: {run.output!r}")
        expect_equal("exit code", code, 0)
        expect_equal("out.txt", run.read_file("out.txt"), b"[a\x9b2Jb]\r\n")
    finally:
        run.close()


class UnknownSetRun(Run):
    extra_env = {"ZOCHARSET": "NO-SUCH-SET"}


def check_unknown_setup_set(zorek):
    run = UnknownSetRun(zorek, {"ZOREK.ENV": b"To: $@\r\n"})
    try:
        code = run.finish()
        expect_equal("console", run.output,
                     BANNER + b"zorek: ZOCHARSET: 'NO-SUCH-SET' cannot be used: iconv does not"
                     b" know it\n"
                     b"NO-SUCH-SET is not a character set this system converts"
                     b" (ZOCHARSET)\x07\r\n")
        expect_equal("exit code", code, 1)
        if os.path.exists(run.path("out.txt")):
            raise Failure("out.txt was created")
    finally:
        run.close()


# --- answers wider than the screen ------------------------------------------------------------

DIGITS = b"0123456789" * 8
WRAP_CASES = [
    # name, run class, keys at To, the rows shown from the prompt's on, the answer; on an
    # 80-column screen, "To     :" taking 8 columns. The line after the answer is "Zorek Done".
    ("79 digits, 9 Backspaces, AB", Run, DIGITS[:79] + b"\x7f" * 9 + b"AB\r",
     ["To     :" + DIGITS[:70].decode() + "AB", "Zorek Done"], DIGITS[:70] + b"AB"),
    ("72 characters fill the row; Backspace, X", Run, DIGITS[:72] + b"\x7fX\r",
     ["To     :" + DIGITS[:71].decode() + "X", "Zorek Done"], DIGITS[:71] + b"X"),
    ("back over the wrap and out again", Run, DIGITS[:75] + b"\x7f" * 4 + b"abcde\r",
     ["To     :" + DIGITS[:71].decode() + "a", "bcde", "Zorek Done"], DIGITS[:71] + b"abcde"),
    ("a wide character that does not fit goes down; erased, then x", Utf8Run,
     b"a" * 71 + DAY + b"\x7fx\r", ["To     :" + "a" * 71 + "x", "Zorek Done"], b"a" * 71 + b"x"),
    ("a wide character across the wrap, then more, then erased back", Utf8Run,
     b"a" * 71 + DAY + b"bc" + b"\x7f" * 3 + b"yz\r",
     ["To     :" + "a" * 71 + "y", "z", "Zorek Done"], b"a" * 71 + b"yz"),
    ("Ctrl-U across the wrap", Run, DIGITS[:79] + b"\x15ok\r", ["To     :ok", "Zorek Done"], b"ok"),
    # A Tab is blanks to the next multiple of 8 columns, at most to the row's end.
    ("a Tab, then Backspace twice", Run, b"ab\tc\x7f\x7fd\r", ["To     :abd", "Zorek Done"],
     b"abd"),
    ("a Tab up to the row's end, then more on the next row", Run, DIGITS[:70] + b"\txy\r",
     ["To     :" + DIGITS[:70].decode(), "xy", "Zorek Done"], DIGITS[:70] + b"\txy"),
    ("back over the wrap and the Tab", Run, DIGITS[:70] + b"\txy" + b"\x7f" * 3 + b"Q\r",
     ["To     :" + DIGITS[:70].decode() + "Q", "Zorek Done"], DIGITS[:70] + b"Q"),
    ("a Tab at a full row's end goes down, erased from there", Run,
     DIGITS[:72] + b"\tz\x7f\x7fE\r", ["To     :" + DIGITS[:72].decode(), "E", "Zorek Done"],
     DIGITS[:72] + b"E"),
    ("a Tab on the second row", Run, DIGITS[:72] + b"\tz\r",
     ["To     :" + DIGITS[:72].decode(), "        z", "Zorek Done"], DIGITS[:72] + b"\tz"),
    ("Ctrl-U across a Tab and the wrap", Run, DIGITS[:70] + b"\txy\x15ok\r",
     ["To     :ok", "Zorek Done"], b"ok"),
]


def expect_screen(after_prompt, prompt, rows):
    screen = Screen(80, prompt)
    screen.feed(after_prompt)
    expect_equal("the screen", [screen.text(row) for row in range(len(rows) + 1)], rows + [""])


def check_wrapped_answer(zorek, run_class, keys, rows, answer):
    after, out = answer_to(zorek, run_class, b"To: $@\r\n", keys, columns=80)
    expect_screen(after, TO, rows)
    expect_equal("out.txt", out, b"To: " + answer + b"\r\n")


def check_recalled_answer_across_wrap(zorek):
    # Up at Subject brings back the 75-digit To, which wraps; Backspace goes back over it.
    run = Run(zorek, {"ZOREK.ENV": b"To: $@\r\nSubject: $S\r\n"}, columns=80)
    try:
        run.wait_for(TO)
        run.wait_raw("To")
        run.send(DIGITS[:75] + b"\r")
        run.wait_for(SUBJECT)
        run.wait_raw("Subject")
        run.send(b"y\x1b[A")
        run.take_quiet(b"\b \b" + DIGITS[:75])
        run.send(b"\x7f" * 5 + b"Z\r")
        expect_equal("exit code", run.finish(), 0)
        expect_screen(run.output[run.output.rindex(SUBJECT) + len(SUBJECT):], SUBJECT,
                      ["Subject:" + DIGITS[:70].decode() + "Z", "Zorek Done"])
        expect_equal("out.txt", run.read_file("out.txt"),
                     b"To: " + DIGITS[:75] + b"\r\nSubject: " + DIGITS[:70] + b"Z\r\n")
    finally:
        run.close()


# --- runner ---------------------------------------------------------------------------------

def all_checks():
    checks = [(f"charset: {name}", check_charset_answer, (cls, keys, echo, stored))
              for name, cls, keys, echo, stored in CHARSET_CASES]
    checks.append(("charset: $C, hand-off echo and a pair that does not convert",
                   check_setup_text_shown, ()))
    for size, columns in [("", 100), (" of size 0x0", 0)]:
        checks.append((f"charset: lone C1 bytes of the hand-off and a label on a UTF-8 terminal"
                       f"{size}", check_c1_bytes_on_a_utf8_terminal, (columns,)))
    checks.append(("charset: an unknown ZOCHARSET ends the run before any file",
                   check_unknown_setup_set, ()))
    checks += [(f"wrap: {name}", check_wrapped_answer, (cls, keys, rows, answer))
               for name, cls, keys, rows, answer in WRAP_CASES]
    checks.append(("wrap: a recalled answer erased back across the wrap",
                   check_recalled_answer_across_wrap, ()))
    return checks


if __name__ == "__main__":
    sys.exit(run_terminal_checks(all_checks))
