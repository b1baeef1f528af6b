"""Line ends in every text file the program reads: CR LF, LF, a lone CR, a mix of them, a last
line without an end, and a Ctrl-Z; each checked against the message and the console. What the
program writes always ends its lines in CR LF, and the body passes byte for byte."""

from texts import (BANNER, BODY, DONE, ENTER, HANDOFF_FOUND, HANDOFF_SUBJECT, HANDOFF_TO,
                   ID_FOUND, START, TO)

TWO = ["in.txt", "out.txt"]
FORMS_FOUND = b"Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"
FORM_TITLE = b"Select form by Cursor or Pad(2,8)\r\n"
ID_TITLE = b'Select "To :" by Cursor or Pad(2,8)\r\n'
READING = b"Reading Env file ZOREK.ENV\r\n\r\n"
# A body of LF, CR and CR LF lines (and no Ctrl-Z, where `$I` stops): copied as it is.
MIXED_BODY = b"\x00one\nlone LF\rlone CR\r\nCR LF\n\n\r\r\xff\x82\xa0tail"


def with_ends(lines, style):
    """The lines as a file of the given style would hold them."""
    if style == "CR LF":
        return b"".join(line + b"\r\n" for line in lines)
    if style == "LF":
        return b"".join(line + b"\n" for line in lines)
    if style == "lone CR":
        return b"".join(line + b"\r" for line in lines)
    if style == "mixed":
        ends = (b"\n", b"\r\n", b"\r")
        return b"".join(line + ends[i % 3] for i, line in enumerate(lines))
    if style == "no end on the last line":
        return b"\n".join(lines)
    if style == "Ctrl-Z":
        # Nothing after the Ctrl-Z is read, whatever it holds.
        return b"".join(line + b"\n" for line in lines) + b"\x1a" + b"junk;junk\r\n" * 12
    raise ValueError(style)


STYLES = ("CR LF", "LF", "lone CR", "mixed", "no end on the last line", "Ctrl-Z")


def kinds(style):
    """(kind, case without its name) for each file kind, in this style."""
    template = with_ends([b"first", b"second $$", b"[$I]"], style)
    message = b"first\r\nsecond $\r\n[" + MIXED_BODY + b"]\r\n"
    yield "env file", {
        "files": {"in.txt": MIXED_BODY, "ZOREK.ENV": template},
        "stdout": START + DONE,
        "after": {"out.txt": message},
    }
    yield "env from standard input", {
        # A form whose path is empty reads the template from standard input, after the key.
        "files": {"in.txt": MIXED_BODY, "zorek.sct": b";From standard input\r\n"},
        "stdin": b"\r" + template,
        "stdout_prefix": BANNER + FORMS_FOUND + FORM_TITLE + b"From standard input\r\n",
        "after": {"out.txt": message},
    }
    yield "form list", {
        "files": {"in.txt": BODY, "ZOREK.ENV": b"default\r\n", "one.env": b"Form 1\r\n",
                  "two.env": b"Form 2\r\n", "three.env": b"Form 3\r\n",
                  "zorek.sct": with_ends([b"one.env;Form one", b"two.env;Form two",
                                          b"three.env;Form three"], style)},
        "stdin": b"22\r",
        "stdout_prefix": BANNER + FORMS_FOUND + FORM_TITLE
        + b"Form one\r\nForm two\r\nForm three\r\n",
        "after": {"out.txt": b"Form 3\r\n"},
    }
    yield "ID list", {
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n",
                  "zorek.id": with_ends([b"Alice;alice@x", b"Bob;bob@x", b"Carol;carol@x"], style)},
        "stdin": b"?\r22\r",
        "stdout_prefix": START + TO + b"?" + ENTER + ID_FOUND + ID_TITLE
        + b"Alice\r\nBob\r\nCarol\r\nCANCEL\r\n",
        "after": {"out.txt": b"To: carol@x\r\n"},
    }
    yield "counter", {
        "files": {"in.txt": BODY, "ZOREK.ENV": b"BID $B\r\n",
                  "zorek.bid": with_ends([b"41", b"77", b"99"], style)},
        "stdout": START + DONE,
        "after": {"out.txt": b"BID 0041\r\n", "zorek.bid": b"42\r\n"},
    }
    yield "hand-off file", {
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n",
                  "zorek.cmd": with_ends([b"alice@x", b"Hello", b"third"], style)},
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice@x\r\n" + HANDOFF_SUBJECT
        + b"Hello\r\n" + READING + DONE,
        "after": {"out.txt": b"[alice@x][Hello]\r\n"},
        "absent": ["zorek.cmd"],
    }


CASES = []
for line_style in STYLES:
    for kind, case in kinds(line_style):
        case.update(name=f"{kind}, {line_style}", args=TWO)
        CASES.append(case)
