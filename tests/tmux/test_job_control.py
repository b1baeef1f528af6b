#!/usr/bin/env python3
"""zorek stopped and continued in a tmux pane, as a person at a shell's prompt does it: Ctrl-Z
at a question and at a menu, the shell's own line editing while it is stopped, then fg.

    python3 test_job_control.py --zorek /path/to/zorek [-k TEXT]

Each check starts its own tmux server (as test_menus.py does) with sh, which controls jobs in
an interactive pane. Prints one line per check and ends with "N passed, N failed"; exit code 1
when any check failed.
"""

import argparse
import os
import sys
import termios

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_menus import (BODY, FORM_LABELS, FORM_TITLE, Failure, Pane,  # noqa: E402
                        expect_equal, expect_sane_shell, plain, run_checks, set_up_files,
                        skip_unless_installed, wait_menu)

# Without "; echo": the shell would run the rest of the line once the job stops.
COMMAND = "stty -g > before.stty; zorek in.txt out.txt"


def wait_cooked(pane, where):
    """Waits until the shell has its terminal back, in its own mode."""
    fd = os.open(pane.tty, os.O_RDWR | os.O_NOCTTY)
    try:
        def prompt_last(lines):
            shown = [plain(line).strip() for line in lines if plain(line).strip()]
            return bool(shown) and shown[-1] == "$"
        lines = pane.wait_screen(prompt_last, f"the prompt after {where}")
        lflag = termios.tcgetattr(fd)[3]
        if lflag & termios.ICANON == 0 or lflag & termios.ECHO == 0:
            raise Failure(f"{where}: the shell's terminal is not in its own mode "
                          f"(lflag {lflag:#o})")
        return lines
    finally:
        os.close(fd)


def stop_and_go_on(pane, where):
    pane.keys("C-z")
    wait_cooked(pane, where)
    # The shell reads a line as ever while zorek is stopped.
    pane.type("echo typed while stopped")
    pane.keys("Enter")
    pane.wait_text("typed while stopped")
    pane.type("fg")
    pane.keys("Enter")


def finish(pane, expected_out):
    # Typed before the shell has its prompt back, the command would be echoed ahead of it and
    # its output would share the prompt's row.
    pane.wait_text("Zorek Done")
    wait_cooked(pane, "the end of the run")
    pane.type("echo ZOREK-EXIT=$?")
    pane.keys("Enter")
    pane.wait_exit()
    if "ZOREK-EXIT=0" not in [plain(line).strip() for line in pane.screen()]:
        raise Failure(f"zorek did not end with 0: {pane.transcript()[-8:]!r}")
    expect_equal("out.txt", pane.read("out.txt"), expected_out)
    expect_sane_shell(pane)


def question_shown(pane, question, answer):
    """The last row that starts with the question holds the answer, the cursor after it."""
    def ready(lines):
        rows = [n for n, line in enumerate(lines) if plain(line).startswith(question)]
        if not rows or plain(lines[rows[-1]]) != question + answer:
            return False
        return pane.cursor() == (len(question + answer), rows[-1])
    return pane.wait_screen(ready, f"{question}{answer} with the cursor after it")


def check_ctrl_z_at_a_question(zorek):
    pane = Pane("tstpq", zorek, width=60, height=20)
    try:
        pane.write("in.txt", BODY)
        pane.write("ZOREK.ENV", b"To: $@\r\nSubject: $S\r\n")
        pane.type(COMMAND)
        pane.keys("Enter")
        pane.wait_text("To     :")
        pane.wait_raw("To")
        pane.type("part")
        question_shown(pane, "To     :", "part")
        stop_and_go_on(pane, "Ctrl-Z at To")
        question_shown(pane, "To     :", "part")
        pane.wait_raw("To, continued")
        # Keys echo once, and Enter is Enter again.
        pane.type("ner")
        question_shown(pane, "To     :", "partner")
        pane.keys("Enter")
        pane.wait_text("Subject:")
        pane.wait_raw("Subject")
        pane.type("Hi")
        pane.keys("Enter")
        finish(pane, b"To: partner\r\nSubject: Hi\r\n")
    finally:
        pane.close()


def check_ctrl_z_at_a_menu(zorek):
    pane = Pane("tstpm", zorek)
    try:
        set_up_files(pane)
        pane.type(COMMAND)
        pane.keys("Enter")
        wait_menu(pane, FORM_TITLE, FORM_LABELS, 0, "the menu opened")
        pane.keys("Down")
        wait_menu(pane, FORM_TITLE, FORM_LABELS, 1, "Down")
        stop_and_go_on(pane, "Ctrl-Z at the form menu")
        wait_menu(pane, FORM_TITLE, FORM_LABELS, 1, "fg")
        pane.keys("Down")
        wait_menu(pane, FORM_TITLE, FORM_LABELS, 2, "Down after fg")
        pane.keys("Enter")
        pane.wait_text("To     :")
        pane.wait_raw("To")
        pane.type("someone")
        pane.keys("Enter")
        pane.wait_text("Subject:")
        pane.wait_raw("Subject")
        pane.type("Re")
        pane.keys("Enter")
        finish(pane, b"To: someone\r\nSubject: Re: Re\r\n\r\n" + BODY + b"\r\n")
    finally:
        pane.close()


CHECKS = [
    ("Ctrl-Z at To, the shell used, fg: the answer goes on, sane shell after",
     check_ctrl_z_at_a_question),
    ("Ctrl-Z at the form menu, fg: the highlight where it was", check_ctrl_z_at_a_menu),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("-k", default="", help="run only the checks whose name holds this text")
    options = parser.parse_args()
    skip_unless_installed("tmux")
    zorek = os.path.abspath(options.zorek)
    return run_checks([(name, check, (zorek,)) for name, check in CHECKS], only=options.k,
                      failure=Failure)


if __name__ == "__main__":
    sys.exit(main())
