#!/usr/bin/env python3
"""Escape bytes in side-file text, as a terminal receives them (on a pty): the hand-off
file's To and Subject and the labels of the form and ID lists reach the screen with their
control bytes shown as visible escapes (the user's own labels keep their colour sequences),
while the message gets the bytes unchanged; a `$C` text, the template's own, reaches it as
it stands.

    python3 test_screen_text.py --zorek /path/to/zorek
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pty"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.checks import run_checks  # noqa: E402
from test_terminal import BANNER, DONE, ENTER, TO, Failure, Run, expect_equal  # noqa: E402

ESC = b"\x1b"
HOSTILE = ESC + b"]0;owned\x07" + ESC + b"[2J" + ESC + b"[8m"  # retitle, clear, hide
# The user's own labels keep colour sequences (ESC [ 8 m among them); every other sequence is
# shown.
UNWANTED = ESC + b"]0;owned\x07" + ESC + b"[2J" + ESC + b"[H"  # retitle, clear, cursor home


def check_hand_off(zorek):
    to = b"evil@x" + HOSTILE + b"planted@y"
    subject = b"Re:" + ESC + b"[1A\x08\x7f\tend"
    run = Run(zorek, {"ZOREK.ENV": b"[$@][$S]\r\n", "zorek.cmd": to + b"\n" + subject + b"\n"})
    try:
        run.finish()
        expect_equal("the screen", run.output,
                     BANNER + b"ZOENV File Dir->" + run.dir.encode() + b"/\r\n"
                     + b"Found ZOREK.CMD\r\n"
                     + b"To      <= evil@x^[]0;owned^G^[[2J^[[8mplanted@y\r\n"
                     + b"Subject <= Re:^[[1A^H^?^Iend\r\n"
                     + b"Reading Env file " + run.dir.encode() + b"/ZOREK.ENV\r\n\r\n" + DONE)
        expect_equal("the message", run.read_file("out.txt"), b"[" + to + b"][" + subject + b"]\r\n")
    finally:
        run.close()


class Utf8Run(Run):
    extra_env = {"LANG": "C.UTF-8"}


def check_hand_off_c1_on_utf8(zorek):
    # On a UTF-8 screen U+009B is CSI and U+009D is OSC, as ESC [ and ESC ] are.
    to = b"a@b\xc2\x9b2J\xc2\x9d0;owned\xc2\x9c"
    subject = b"caf\xc3\xa9 \xc2\x9b8mhidden"
    run = Utf8Run(zorek, {"ZOREK.ENV": b"[$@][$S]\r\n",
                          "zorek.cmd": to + b"\r\n" + subject + b"\r\n"})
    try:
        run.finish()
        shown = run.output[run.output.index(b"Found ZOREK.CMD"):]
        expect_equal("the hand-off lines", shown[:shown.index(b"Reading")],
                     b"Found ZOREK.CMD\r\nTo      <= a@b^[[2J^[]0;owned^[\\\r\n"
                     + b"Subject <= caf\xc3\xa9 ^[[8mhidden\r\n")
        expect_equal("the message", run.read_file("out.txt"), b"[" + to + b"][" + subject + b"]\r\n")
    finally:
        run.close()


def check_form_labels(zorek):
    gold = ESC + b"[1;33mGold" + ESC + b"[0m form"
    run = Run(zorek, {"ZOREK.ENV": b"default\r\n", "one.env": b"Form 1\r\n",
                      "zorek.sct": b"one.env;" + gold + b"\r\none.env;" + UNWANTED + b"Evil\r\n"})
    try:
        listed = run.wait_for(b"Evil\r\n", "the form labels")
        expect_equal("the labels as listed", listed[listed.index(b"Pad(2,8)\r\n") + 10:],
                     gold + b"\r\n^[]0;owned^G^[[2J^[[HEvil\r\n")
        run.wait_raw("the form menu")
        run.send(b"\r")
        run.finish()
        if ESC + b"]" in run.output or ESC + b"[2J" in run.output:
            raise Failure(f"a hostile sequence reached the screen: {run.output!r}")
        expect_equal("the message", run.read_file("out.txt"), b"Form 1\r\n")
    finally:
        run.close()


def check_id_labels_and_console_text(zorek):
    template = b'$C"' + ESC + b"[32mgreen" + ESC + b'[0m\t\x07' + UNWANTED + b'"\r\nTo: $@\r\n'
    run = Run(zorek, {"ZOREK.ENV": template,
                      "zorek.id": ESC + b"[2J" + ESC + b"c" + b"Alice;alice" + ESC + b"[8m@x\r\n"})
    try:
        shown = run.wait_for(TO, "the To prompt")
        expect_equal("the $C text", shown[shown.index(b"\r\n\r\n") + 4:],
                     ESC + b"[32mgreen" + ESC + b"[0m\t\x07" + UNWANTED + b"\r\n" + TO)
        run.wait_raw("the To prompt")
        run.send(b"?\r")
        listed = run.wait_for(b"CANCEL\r\n", "the ID labels")
        expect_equal("the ID labels", listed[listed.index(b"Pad(2,8)\r\n") + 10:],
                     b"^[[2J^[cAlice\r\nCANCEL\r\n")
        run.wait_raw("the ID menu")
        run.send(b"\r")
        run.finish()
        expect_equal("the message", run.read_file("out.txt"),
                     b"To: alice" + ESC + b"[8m@x\r\n")
    finally:
        run.close()


CHECKS = [
    ("hand-off To and Subject show every control byte as an escape", check_hand_off),
    ("UTF-8 C1 controls in the hand-off show as escapes on a UTF-8 screen",
     check_hand_off_c1_on_utf8),
    ("form labels keep colours and show other sequences as escapes", check_form_labels),
    ("ID labels shown with escapes, a $C text as it stands", check_id_labels_and_console_text),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)
    return run_checks([(name, check, (zorek,)) for name, check in CHECKS], failure=Failure)


if __name__ == "__main__":
    sys.exit(main())
