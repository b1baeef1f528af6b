"""Runs started with a standard stream closed (<&-, >&-, 2>&-): no file the run opens takes
its number, so console and error text never reach a user's file."""

from texts import (BANNER, DONE, HANDOFF_FOUND, HANDOFF_SUBJECT, HANDOFF_TO, HELP_USAGE,
                   INPUT_ENDED, READING, SAVE_IN, SAVE_OUT)

BODY = b"line one\nsecond\n"
ENV = b"To: $@\r\nSubject: $S\r\n\r\n$I$E\r\n"
HANDOFF = b"c@x\r\nsubj\r\n"
ANSWERS = ["--to", "a", "--subject", "b", "--postscript", "p"]
HANDOFF_LOST = (b"zorek: zorek.cmd: --to is used in place of its To line\n"
                b"zorek: zorek.cmd: --subject is used in place of its Subject line\n")
CLOSED_OUTPUT = b"zorek: standard output: Bad file descriptor\n"
STREAM_NAMES = {"stdin": "input", "stdout": "output", "stderr": "error"}
MESSAGE = b"To: a\r\nSubject: b\r\n\r\nline one\nsecond\np\r\n"

# Where the message goes: over the input, or into a second file.
PLACES = {
    "in place": {"args": ["in.txt"], "message": "in.txt", "files": ["in.txt"]},
    "to a second file": {"args": ["in.txt", "out.txt"], "message": "out.txt",
                         "files": ["in.txt", "out.txt"]},
}


def setup(handoff):
    files = {"in.txt": BODY, "ZOREK.ENV": ENV}
    if handoff:
        files["zorek.cmd"] = HANDOFF
    return files


def beside(handoff):
    return " beside the hand-off file" if handoff else ""


def answered_run(place, handoff, closed):
    """Every question answered: the run is whole, a closed stderr swallows its line."""
    where = PLACES[place]
    console = BANNER + (HANDOFF_FOUND if handoff else b"") + HANDOFF_TO + b"a\r\n"
    console += HANDOFF_SUBJECT + b"b\r\n" + READING + b"PostScript <= p\r\n" + DONE
    after = {"in.txt": BODY, "ZOREK.ENV": ENV, where["message"]: MESSAGE, "Zorek.Tmp": BODY}
    return {
        "name": f"standard {STREAM_NAMES[closed]} closed{beside(handoff)}, {place}: the run is whole",
        "files": setup(handoff),
        "args": ANSWERS + where["args"],
        "closed": [closed],
        "stdout": console if closed != "stdout" else b"",
        "stderr": HANDOFF_LOST if handoff and closed != "stderr" else b"",
        "after": after,
        "only_files": ["ZOREK.ENV", "Zorek.Tmp"] + where["files"],
    }


def refused_output(place, handoff, closed):
    """Standard output closed: the run ends before it opens anything, whatever else is."""
    where = PLACES[place]
    names = "standard output" if closed == ["stdout"] else "every standard stream"
    return {
        "name": f"{names} closed{beside(handoff)}, {place}: refused, nothing touched",
        "files": setup(handoff),
        "args": ANSWERS + where["args"],
        "closed": closed,
        "stdout": b"",
        "stderr": CLOSED_OUTPUT if "stderr" not in closed else b"",
        "exit": 1,
        "untouched": True,
    }


def unanswered_question(place, handoff):
    """Standard input closed is an empty one: the first question ends the run."""
    where = PLACES[place]
    console = BANNER
    if handoff:
        console += HANDOFF_FOUND + HANDOFF_TO + b"c@x\r\n" + HANDOFF_SUBJECT + b"subj\r\n"
        console += READING + b"Please Input PostScript\r\n>\r\n"
    else:
        console += READING + b"To     :\r\n"
    console += INPUT_ENDED + (SAVE_IN if place == "in place" else SAVE_OUT)
    return {
        "name": f"standard input closed{beside(handoff)}, {place}: a question ends the run",
        "files": setup(handoff),
        "args": where["args"],
        "closed": ["stdin"],
        "stdout": console,
        "stderr": b"",
        "exit": 255,
        "after": {"in.txt": BODY, "ZOREK.ENV": ENV, "Zorek.Tmp": BODY, where["message"]: BODY},
        "only_files": ["ZOREK.ENV", "Zorek.Tmp"] + where["files"],
    }


CASES = (
    [answered_run(place, handoff, closed)
     for closed in ("stdin", "stderr") for place in PLACES for handoff in (False, True)]
    + [refused_output(place, handoff, ["stdout"]) for place in PLACES for handoff in (False, True)]
    + [refused_output("in place", True, ["stdin", "stdout", "stderr"])]
    + [unanswered_question(place, handoff) for place in PLACES for handoff in (False, True)]
    + [
        {
            "name": f"{option} with standard output closed: the write error, as before",
            "args": [option],
            "closed": ["stdout"],
            "stdout": b"",
            "stderr": CLOSED_OUTPUT,
            "exit": 1,
            "untouched": True,
        } for option in ("--help", "--version")
    ]
    + [
        {
            "name": "--help with standard input and error closed: the text as always",
            "args": ["--help"],
            "closed": ["stdin", "stderr"],
            "stdout_prefix": HELP_USAGE,
            "untouched": True,
        },
    ]
)
