"""What reaches the screen: `$C` texts as they stand, colours that end, Tab in answers, and the
bytes of side files that a UTF-8 screen could take for controls."""

from texts import (BANNER, BODY, DONE, ENTER, HANDOFF_FOUND, HANDOFF_SUBJECT, HANDOFF_TO,
                   POSTSCRIPT, READING, START, SUBJECT, TO)

TWO = ["in.txt", "out.txt"]
ESC = b"\x1b"
CLEAR_MOVE_COLOUR = ESC + b"[2J" + ESC + b"[5;10H" + ESC + b"[1;33mNotice" + ESC + b"[0m"
UTF8 = {"LANG": "C.UTF-8"}
FORMS_FOUND = b"Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"
FORM_TITLE = b"Select form by Cursor or Pad(2,8)\r\n"
UP, DOWN = ESC + b"[A", ESC + b"[B"


def highlighted(label):
    return ESC + b"[s" + ESC + b"[7m" + label + ESC + b"[0m" + ESC + b"[u"


def one_form_menu(listed, drawn):
    """A form menu of one row, chosen with Enter at once."""
    return (FORMS_FOUND + FORM_TITLE + listed + b"\r\n" + UP + highlighted(drawn)
            + highlighted(drawn) + DOWN)


CASES = [
    # --- $C -------------------------------------------------------------------------------
    {
        "name": "$C clears the screen, moves the cursor and colours, byte for byte",
        "files": {"in.txt": BODY, "ZOREK.ENV": b'$C"' + CLEAR_MOVE_COLOUR + b'\t\x07"\r\nX\r\n'},
        "args": TWO,
        "stdout": START + CLEAR_MOVE_COLOUR + b"\t\x07\r\n" + DONE,
        "after": {"out.txt": b"X\r\n"},
    },
    {
        # Off a terminal not even the run's last lines reset it: the bytes are the template's.
        "name": "a colour $C leaves on stays on, for what follows it",
        "files": {"in.txt": BODY,
                  "ZOREK.ENV": b'$C"' + ESC + b'[32mgreen notice"\r\n$C"plain"\r\n'},
        "args": TWO,
        "stdout": START + ESC + b"[32mgreen notice\r\nplain\r\n" + DONE,
        "after": {"out.txt": b""},
    },
    {
        "name": "$C from a Shift-JIS setup: converted, its escapes as they stand",
        "files": {"in.txt": BODY,
                  "ZOREK.ENV": b'$C"' + ESC + b"[2J" + "日本".encode("shift_jis") + b'"\r\n'},
        "args": TWO,
        "env": {"LANG": "C.UTF-8", "ZOCHARSET": "SHIFT_JIS"},
        "stdout": START + ESC + b"[2J" + "日本".encode() + b"\r\n" + DONE,
        "after": {"out.txt": b""},
    },
    {
        "name": "the hand-off's To and Subject with the same bytes are still escaped",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n",
                  "zorek.cmd": b"a" + CLEAR_MOVE_COLOUR + b"\r\n" + ESC + b"[8mhidden\t\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND
        + HANDOFF_TO + b"a^[[2J^[[5;10H^[[1;33mNotice^[[0m\r\n"
        + HANDOFF_SUBJECT + b"^[[8mhidden^I\r\n" + READING + DONE,
        "after": {"out.txt": b"[a" + CLEAR_MOVE_COLOUR + b"][" + ESC + b"[8mhidden\t]\r\n"},
    },
    # --- Tab in answers -------------------------------------------------------------------
    {
        # The questions take 8 columns ("To     :", "Subject:") and 1 (">"): a Tab is drawn as
        # blanks to the next multiple of 8.
        "name": "a Tab from a pipe is stored in To, Subject and PostScript",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\nSubject: $S\r\nPS: $E\r\n"},
        "args": TWO,
        "stdin": b"a\tb\r\tsubject\r\np\tq\r\n",
        "stdout": START + TO + b"a" + b" " * 7 + b"b" + ENTER + SUBJECT + b" " * 8 + b"subject"
        + ENTER + POSTSCRIPT + b"p" + b" " * 6 + b"q" + ENTER + DONE,
        "after": {"out.txt": b"To: a\tb\r\nSubject: \tsubject\r\nPS: p\tq\r\n"},
    },
    {
        "name": "Backspace after a Tab erases its blanks",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$S]\r\n"},
        "args": TWO,
        "stdin": b"a\t\x7fb\r",
        "stdout": START + SUBJECT + b"a" + b" " * 7 + b"\b" * 7 + b" " * 7 + b"\b" * 7 + b"b"
        + ENTER + DONE,
        "after": {"out.txt": b"[ab]\r\n"},
    },
    {
        "name": "a Tab counts one byte against the 79",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$S]\r\n"},
        "args": TWO,
        "stdin": b"x" * 78 + b"\ty\r",
        "stdout": START + SUBJECT + b"x" * 78 + b"  \x07" + ENTER + DONE,
        "after": {"out.txt": b"[" + b"x" * 78 + b"\t]\r\n"},
    },
    # --- bytes a UTF-8 screen could obey -------------------------------------------------
    {
        # No terminal obeys them here: a captured standard output gets the bytes as they were
        # (on a UTF-8 terminal they show as the replacement mark: tests/pty).
        "name": "UTF-8 locale off a terminal: lone C1 bytes in the hand-off pass as they are",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n",
                  "zorek.cmd": b"a\x9b2Jb\r\n\x9d0;owned\x9c caf\xc3\xa9\r\n"},
        "args": TWO,
        "env": UTF8,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"a\x9b2Jb\r\n"
        + HANDOFF_SUBJECT + b"\x9d0;owned\x9c caf\xc3\xa9\r\n" + READING + DONE,
        "after": {"out.txt": b"[a\x9b2Jb][\x9d0;owned\x9c caf\xc3\xa9]\r\n"},
    },
    {
        "name": "UTF-8 locale off a terminal: a lone C1 byte in a label passes as it is",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"default\r\n", "f.env": b"F\r\n",
                  "zorek.sct": b"f.env;Form\x9bx\r\n"},
        "args": TWO,
        "env": UTF8,
        "stdin": b"\r",
        "stdout": BANNER + one_form_menu(b"Form\x9bx", b"Form\x9bx")
        + b"Reading Env file f.env\r\n\r\n" + DONE,
        "after": {"out.txt": b"F\r\n"},
    },
    {
        "name": "C locale: the same bytes are characters of the setup's own text",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n",
                  "zorek.cmd": b"\x82\xa0\x9b\r\n\x93\xfa\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"\x82\xa0\x9b\r\n"
        + HANDOFF_SUBJECT + b"\x93\xfa\r\n" + READING + DONE,
        "after": {"out.txt": b"[\x82\xa0\x9b][\x93\xfa]\r\n"},
    },
    {
        "name": "Shift-JIS setup under ZOCHARSET: its bytes are converted, not replaced",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n",
                  "zorek.cmd": "日本".encode("shift_jis") + b"\r\n\x82\xa0\r\n"},
        "args": TWO,
        "env": {"LANG": "C.UTF-8", "ZOCHARSET": "SHIFT_JIS"},
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + "日本".encode() + b"\r\n"
        + HANDOFF_SUBJECT + "あ".encode() + b"\r\n" + READING + DONE,
        "after": {"out.txt": b"[" + "日本".encode("shift_jis") + b"][\x82\xa0]\r\n"},
    },
    # --- menu labels ----------------------------------------------------------------------
    {
        "name": "a label's unended colour ends with its row and its line",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"default\r\n", "f.env": b"F\r\n",
                  "zorek.sct": b"f.env;" + ESC + b"[32mGreen form\r\n"},
        "args": TWO,
        "stdin": b"\r",
        "stdout": BANNER + one_form_menu(ESC + b"[32mGreen form" + ESC + b"[0m",
                                         ESC + b"[32mGreen form")
        + b"Reading Env file f.env\r\n\r\n" + DONE,
        "after": {"out.txt": b"F\r\n"},
    },
    {
        # "f.env;" and 24 three-byte characters are 78 bytes: the 80-byte cut leaves two
        # bytes of the 25th, which are not drawn; the message file gets the value as ever.
        "name": "UTF-8 locale: a label cut inside a character at 80 bytes drops that character",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"default\r\n", "f.env": b"F\r\n",
                  "zorek.sct": b"f.env;" + "超".encode() * 26 + b"\r\n"},
        "args": TWO,
        "env": UTF8,
        "stdin": b"\r",
        "stdout": BANNER + one_form_menu("超".encode() * 24, "超".encode() * 24)
        + b"Reading Env file f.env\r\n\r\n" + DONE,
        "after": {"out.txt": b"F\r\n"},
    },
]
