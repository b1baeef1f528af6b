#!/usr/bin/env python3
"""The screen stays true in a tmux pane: a resize while a question waits, and colours that
end with what set them.

    python3 test_screen.py --zorek /path/to/zorek [-k TEXT]

Each check starts its own tmux server (as test_menus.py does), types the zorek command line
into a plain sh, presses keys with send-keys and reads the screen with capture-pane. tmux
re-wraps its lines when the window changes width, as most terminals do. Prints one line per
check and ends with "N passed, N failed"; exit code 1 when any check failed.
"""

import argparse
import fcntl
import os
import re
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_menus import (COMMAND, WAIT_SECONDS, Failure, Pane, expect_equal,  # noqa: E402
                        expect_sane_shell, plain, run_checks, skip_unless_installed)

BODY = b"Hi all,\r\nthe meeting moves to Friday.\r\n"
LETTERS = "".join(chr(ord("a") + n % 26) for n in range(62))
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def answer_rows(lines, question, width):
    """The question and what follows it on the screen, its rows joined: all of the rows that
    are full, then the first that is not."""
    text = [plain(line) for line in lines]
    rows = [n for n, line in enumerate(text) if line.startswith(question)]
    if not rows:
        return None
    joined = ""
    for line in text[rows[-1]:]:
        joined += line
        if len(line) < width:
            break
    return joined


def wait_answer(pane, question, answer, width, after):
    """Waits until the question's rows show the answer, the cursor right after it and nothing
    but blanks below, and the program waits for a key in raw mode."""
    expected = question + answer
    seen = None
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        lines = pane.screen()
        seen = answer_rows(lines, question, width)
        x, y = pane.cursor()
        text = [plain(line) for line in lines]
        top = max(n for n, line in enumerate(text) if line.startswith(question)) if seen else 0
        at = (y - top) * width + x
        below = [line for line in text[y + 1:] if line]
        if seen == expected and at == len(expected) and not below:
            pane.wait_raw(after)
            return lines
        time.sleep(0.05)
    raise Failure(f"after {after}: expected the rows {expected!r}, seen {seen!r} "
                  f"(the screen: {[plain(line) for line in pane.screen()]!r})")


def resize(pane, width, height):
    """Resizes the window and waits until the pane's terminal has the new size: tmux re-wraps
    its lines at once but tells the program (the size and SIGWINCH) a little later, and keys
    sent before that would be edited for the old width."""
    pane.resize(width, height)
    fd = os.open(pane.tty, os.O_RDWR | os.O_NOCTTY)
    try:
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            rows, columns = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ,
                                                             b"\0" * 8))[:2]
            if (columns, rows) == (width, height):
                return
            if time.monotonic() > deadline:
                raise Failure(f"the pane's terminal never became {width}x{height}")
            time.sleep(0.01)
    finally:
        os.close(fd)


def check_resize_at_questions(zorek):
    """62 letters at To in 40 columns; narrowed to 30, 35 Backspaces, XYZ. At Subject a wrapped
    answer, widened to 60, Backspace; Ctrl-U, typing; narrowed to 25 and typing again."""
    pane = Pane("resizeq", zorek, width=40, height=20)
    try:
        pane.write("in.txt", BODY)
        pane.write("ZOREK.ENV", b"To: $@\r\nSubject: $S\r\n")
        pane.type(COMMAND)
        pane.keys("Enter")
        pane.wait_text("To     :")
        pane.wait_raw("To")
        pane.type(LETTERS)
        wait_answer(pane, "To     :", LETTERS, 40, "typing at To")
        resize(pane, 30, 20)
        wait_answer(pane, "To     :", LETTERS, 30, "the window narrowed to 30")
        pane.keys(*["BSpace"] * 35)
        pane.type("XYZ")
        to = LETTERS[:27] + "XYZ"
        wait_answer(pane, "To     :", to, 30, "35 Backspaces and XYZ")
        pane.keys("Enter")
        pane.wait_text("Subject:")
        pane.wait_raw("Subject")
        subject = LETTERS[:50]
        pane.type(subject)
        wait_answer(pane, "Subject:", subject, 30, "typing at Subject")
        resize(pane, 60, 20)
        wait_answer(pane, "Subject:", subject, 60, "the window widened to 60")
        pane.keys("BSpace")
        wait_answer(pane, "Subject:", subject[:-1], 60, "Backspace")
        pane.keys("C-u")
        pane.type("typed again after Ctrl-U, long enough to wrap")
        again = "typed again after Ctrl-U, long enough to wrap"
        wait_answer(pane, "Subject:", again, 60, "Ctrl-U and typing")
        resize(pane, 25, 20)
        wait_answer(pane, "Subject:", again, 25, "the window narrowed to 25")
        pane.keys(*["BSpace"] * 4)
        pane.type("!")
        wait_answer(pane, "Subject:", again[:-4] + "!", 25, "Backspaces and typing")
        pane.keys("Enter")
        pane.wait_exit()
        expect_equal("out.txt", pane.read("out.txt"),
                     b"To: " + to.encode() + b"\r\nSubject: " + again[:-4].encode() + b"!\r\n")
        # Each question stands on rows of its own: nothing was written over the answer before.
        # (The blanks that erased characters are part of a line to tmux, so a re-wrapped line
        # may end in a blank row.)
        text = pane.transcript()
        expect_equal("the last lines", text[-3:], ["Zorek Done", "ZOREK-EXIT=0", "$"])
        subject_row = max(n for n, line in enumerate(text) if line.startswith("Subject:"))
        above = [line for line in text[:subject_row] if line]
        if not above[-1].endswith("XYZ") or not any(l.startswith("To     :") for l in above):
            raise Failure(f"the To answer does not end above Subject: {text!r}")
    finally:
        pane.close()


def attributed_lines(lines):
    """The text of each captured line that is written with a display attribute on, following
    the SGR sequences of capture-pane -e across lines, as the pane's attributes carry over."""
    active = set()
    found = []
    for line in lines:
        coloured = ""
        at = 0
        for match in SGR.finditer(line):
            if active:
                coloured += line[at:match.start()]
            at = match.end()
            parameters = match.group(1).split(";") if match.group(1) else ["0"]
            for parameter in parameters:
                if parameter in ("", "0"):
                    active.clear()
                elif parameter in ("39", "49", "22", "23", "24", "25", "27", "28"):
                    active.discard({"39": "fg", "49": "bg", "22": "1", "27": "7"}.get(
                        parameter, parameter))
                else:
                    active.add("fg" if parameter.startswith("3") and len(parameter) == 2
                               else "bg" if parameter.startswith("4") and len(parameter) == 2
                               else parameter)
        if active:
            coloured += line[at:]
        if coloured.strip():
            found.append(coloured.strip())
    return found


def wait_highlight(pane, text, after):
    """Waits until the cursor rests at the start of the line that shows `text`, in reverse video
    (with its own colour too, capture-pane may give both in one sequence), the program waiting
    for a key."""
    seen = None
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        lines = pane.screen()
        x, y = pane.cursor()
        line = lines[y] if y < len(lines) else ""
        reverse = any("7" in m.group(1).split(";") for m in SGR.finditer(line))
        seen = (plain(line), reverse, x)
        if seen == (text, True, 0):
            pane.wait_raw(f"menu after {after}")
            return
        time.sleep(0.05)
    raise Failure(f"after {after}: expected {text!r} in reverse video with the cursor at its "
                  f"start, seen (text, reverse, column) {seen!r}")


GREEN = "\x1b[32mGreen form"
# Over 80 bytes: the cut takes its closing ESC [ 0 m.
BOLD = "\x1b[1mBold " + "long label " * 7 + "\x1b[0m"
LABELS = ["Green form", "Plain form", ("Bold " + "long label " * 7)[:80 - 4 - 6].rstrip()]


def colour_menu_pane(zorek, name):
    pane = Pane(name, zorek)
    pane.write("in.txt", BODY)
    pane.write("ZOREK.ENV", b"default\r\n$I")
    pane.write("zorek.sct", ("g.env;" + GREEN + "\r\np.env;Plain form\r\nb.env;" + BOLD
                             + "\r\n").encode())
    for name in ("g", "p", "b"):
        pane.write(f"{name}.env", f"Form {name}\r\n$I".encode())
    pane.type(COMMAND)
    pane.keys("Enter")
    wait_highlight(pane, "Green form", "the menu opened")
    return pane


def check_colours_end_after_a_menu(zorek):
    """A label that leaves green on, one whose closing sequence the 80-byte cut took: after the
    menu, the lines below and the shell's prompt carry no attribute."""
    pane = colour_menu_pane(zorek, "colours")
    try:
        for key, label in [("Down", "Plain form"), ("Down", LABELS[2].strip()),
                           ("Down", "Green form"), ("Up", LABELS[2].strip())]:
            pane.keys(key)
            wait_highlight(pane, label, key)
        pane.keys("Enter")
        pane.wait_exit()
        expect_equal("out.txt", pane.read("out.txt"), b"Form b\r\n" + BODY + b"\r\n")
        lines = pane.screen(history=True)
        coloured = attributed_lines(lines)
        expect_equal("the text with attributes", coloured,
                     ["Green form", LABELS[2].strip()])
        expect_sane_shell(pane)
        expect_equal("attributes after stty", attributed_lines(pane.screen(history=True)),
                     ["Green form", LABELS[2].strip()])
    finally:
        pane.close()


def check_colours_end_after_ctrl_c(zorek):
    """Ctrl-C with the bold label highlighted: the last lines and the shell carry nothing."""
    pane = colour_menu_pane(zorek, "colourbreak")
    try:
        pane.keys("Up")
        wait_highlight(pane, LABELS[2].strip(), "Up")
        pane.keys("C-c")
        pane.wait_exit()
        expect_equal("the end of the session", pane.transcript()[-2:], ["ZOREK-EXIT=255", "$"])
        expect_sane_shell(pane)
        expect_equal("the text with attributes", attributed_lines(pane.screen(history=True)),
                     ["Green form", LABELS[2].strip()])
    finally:
        pane.close()


CHECKS = [
    ("a resize at To and at Subject: the answer drawn anew, editing from the new width",
     check_resize_at_questions),
    ("colour labels, one cut at 80 bytes: nothing after the menu carries an attribute",
     check_colours_end_after_a_menu),
    ("the same after Ctrl-C in the menu", check_colours_end_after_ctrl_c),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("-k", default="", help="run only the checks whose name holds this text")
    options = parser.parse_args()
    zorek = os.path.abspath(options.zorek)
    skip_unless_installed("tmux")
    return run_checks([(name, check, (zorek,)) for name, check in CHECKS], only=options.k,
                      failure=Failure)


if __name__ == "__main__":
    sys.exit(main())
