"""zorek --check with the answers a run takes in advance (--to, --subject, --postscript,
--form): refused as a run refuses them, --form choosing the template that is checked, and the
questions a run given them would still ask told on standard output. In every case nothing in
the directory changes: the hand-off file is neither read nor deleted."""

from texts import shipped_examples

ENV = {"ZOENV": "{dir}/setup/", "ZOTMP": "{dir}/tmp/"}
SETUP = {
    "setup/zorek.sct": b"setup/bulletin.env;Bulletin\r\nsetup/reply.env;Reply\r\n",
    "setup/bulletin.env": b"To: $@\r\nSubject: $S\r\nBID: $B\r\n\r\n$I\r\n$E\r\n--\r\n$P $e\r\n",
    "setup/reply.env": b"; $E in a comment asks nothing\r\nTo: $@\r\nSubject: Re: $S\r\n\r\n$I\r\n",
    "setup/ZOREK.ENV": b"$I\r\n",
    "setup/zorek.id": b"All members;ALL@CLUB\r\nThe board;BOARD@CLUB\r\n",
    "setup/zorek.bid": b"41\r\n",
    "zorek.cmd": b"ann@example.org\r\nHello\r\n",
    "tmp/Zorek.Tmp": b"an earlier body\r\n",
}
BULLETIN = "setup/bulletin.env"
REPLY = "setup/reply.env"
HANDOFF_TOO = b" answers it, as a zorek.cmd in the current directory would)"


def at(place, text):
    return b"zorek: " + place.encode() + b": " + text + b"\n"


def summary(templates, errors=0, warnings=0):
    return (f"zorek: templates checked: {templates}, errors: {errors}, warnings: {warnings}\n"
            .encode())


MENU = at("{dir}/setup/zorek.sct", b"question: the form menu (--form answers it)")
NOTHING = b"zorek: questions left: none: a run with these answers asks nothing\n"


def to_at(place):
    return at(place, b"question: To, at its first $@ (--to" + HANDOFF_TOO)


def subject_at(place):
    return at(place, b"question: Subject, at its first $S (--subject" + HANDOFF_TOO)


def postscript_at(place):
    return at(place, b"question: PostScript, at this $E (--postscript answers it)")


def check(name, args, lines, exit_code=0, files=None, env=None, stderr=b""):
    """A --check case on the setup above, with `files` changed (None removes one)."""
    fixture = dict(SETUP)
    for path, data in (files or {}).items():
        if data is None:
            fixture.pop(path, None)
        else:
            fixture[path] = data
    return {
        "name": name,
        "files": fixture,
        "args": ["--check", *args],
        "env": {**ENV, **(env or {})},
        "stdout": b"".join(lines),
        "stderr": stderr,
        "exit": exit_code,
        "untouched": True,
    }


def refused(name, args, line, files=None, env=None, before=(), templates=2):
    """Refused as a run refuses it: the run's line on standard error and among the findings;
    the check goes on as one without answers, and tells no question."""
    problem = b"zorek: " + line + b"\n"
    return check(name, args, [*before, problem, summary(templates, 1 + len(before))], 1,
                 files=files, env=env, stderr=problem)


EXAMPLES = shipped_examples()
EXAMPLE_ENV = {"ZOENV": "examples/", "ZOTMP": "examples/"}


def example(name, args, lines, templates, warnings=0):
    return {
        "name": name,
        "files": EXAMPLES,
        "args": ["--check", *args],
        "env": EXAMPLE_ENV,
        "stdout": b"".join(lines) + summary(templates, 0, warnings),
        "stderr": b"",
        "untouched": True,
    }


CASES = [
    # --- each answer beside --check: what it answers is no longer told -----------------------
    check("--to: the menu, the Subjects and the PostScripts are still asked", ["--to", "x"],
          [MENU, subject_at(BULLETIN + ":2"), postscript_at(BULLETIN + ":6"),
           postscript_at(BULLETIN + ":8"), subject_at(REPLY + ":3"), summary(2)]),
    check("--subject: To is still asked, as a hand-off file would answer it",
          ["--subject=Minutes"],
          [MENU, to_at(BULLETIN + ":1"), postscript_at(BULLETIN + ":6"),
           postscript_at(BULLETIN + ":8"), to_at(REPLY + ":2"), summary(2)]),
    check("--postscript: one answers every $E", ["--postscript", "ps"],
          [MENU, to_at(BULLETIN + ":1"), subject_at(BULLETIN + ":2"), to_at(REPLY + ":2"),
           subject_at(REPLY + ":3"), summary(2)]),
    check("--form by label: only that form's template is checked",
          ["--form", "Bull"],
          [to_at(BULLETIN + ":1"), subject_at(BULLETIN + ":2"), postscript_at(BULLETIN + ":6"),
           postscript_at(BULLETIN + ":8"), summary(1)]),
    check("--form by number: the second form's template alone, its error told",
          ["--form", "2", "--to", "x"],
          [subject_at(REPLY + ":3"), at(REPLY + ":5", b"command Error $Q"), summary(1, 1)], 1,
          files={REPLY: b"; $E\r\nTo: $@\r\nSubject: Re: $S\r\n\r\n$I $Q\r\n"}),
    check("--form whose template is not there: told, and no question",
          ["--form", "Reply", "--to", "x", "--subject", "y"],
          [at("{dir}/setup/zorek.sct:2", b"setup/reply.env is not found from the current"
                                         b" directory (a form's path is not taken from ZOENV)"),
           summary(0, 1)], 1, files={REPLY: None}),
    # --- a run that asks nothing -----------------------------------------------------------
    check("every answer given: a run asks nothing",
          ["--form", "Bulletin", "--to", "ALL@CLUB", "--subject", "Weekly news",
           "--postscript", "Replies to the board, please."],
          [NOTHING, summary(1)]),
    check("without a form list, ZOREK.ENV asks nothing of what is given",
          ["--to", "a", "--subject", "b", "--postscript", ""],
          [NOTHING, summary(1)], files={"setup/zorek.sct": None,
                                        "setup/ZOREK.ENV": b"$@ $S\r\n$I\r\n$E\r\n"}),
    check("a template that asks nothing: one answer given is enough to be told so",
          ["--to", "a"], [NOTHING, summary(1)], files={"setup/zorek.sct": None}),
    check("the template named on the command line is the one whose questions are told",
          ["--to", "a", "--subject", "b", "mine.env"], [NOTHING, summary(1)],
          files={"setup/zorek.sct": None, "mine.env": b"To: $@\r\nSubject: $S\r\n$I\r\n"}),
    check("a template named beside a form list: the run still shows the form menu",
          ["--to", "a", "--", "mine.env"], [MENU, postscript_at("mine.env:2"), summary(1)],
          files={"mine.env": b"To: $@\r\n$E\r\n"}),
    check("--form beside a named template answers the menu; that template is checked",
          ["--form", "Reply", "--to", "a", "mine.env"], [NOTHING, summary(1)],
          files={"mine.env": b"To: $@\r\n"}),
    check("a template that is not there: nothing is said of questions", ["--to", "a", "gone.env"],
          [at("gone.env", b"cannot be opened: No such file or directory"), summary(0, 1)], 1,
          files={"setup/zorek.sct": None}),
    # --- refused as a run refuses them -------------------------------------------------------
    refused("--subject longer than 79 bytes", ["--subject", "y" * 80],
            b"--subject: longer than 79 bytes"),
    refused("--to ?", ["--to", "?"],
            b"--to: '?' would open the address menu: give the address itself"),
    refused("a control character", ["--postscript", "ok", "--postscript", "two\nlines"],
            b"--postscript: holds a control character (a line end, ESC, ...): only Tab is taken"),
    refused("a value that does not convert under ZOCHARSET", ["--to", "smile \U0001F600"],
            b"--to: holds bytes that do not convert to SHIFT_JIS (ZOCHARSET)",
            env={"LANG": "C.UTF-8", "ZOCHARSET": "SHIFT_JIS"}),
    refused("--form with a label no form has", ["--form", "Memo", "--to", "x"],
            b"--form 'Memo': no form in {dir}/setup/zorek.sct has a label that is or begins"
            b" with it"),
    refused("--form 3 of two forms", ["--form", "3"],
            b"--form '3': {dir}/setup/zorek.sct holds 2 forms"),
    refused("--form without a form list", ["--form", "1"],
            b"--form '1': {dir}/setup/zorek.sct: No such file or directory",
            files={"setup/zorek.sct": None}, templates=1),
    refused("--form with a form list of 12 lines", ["--form", "1"],
            b"--form '1': {dir}/setup/zorek.sct: holds more than 11 lines",
            files={"setup/zorek.sct": b"setup/reply.env;Reply\r\n" * 12},
            before=[at("{dir}/setup/zorek.sct:12", b"holds more than 11 lines; the run stops"
                                                   b" with a format error")],
            templates=1),
    {
        **refused("--form with a form list that is a directory", ["--form", "1"],
                  b"--form '1': no form list to choose from: {dir}/setup/zorek.sct is refused",
                  files={"setup/zorek.sct": None},
                  before=[at("{dir}/setup/zorek.sct", b"is a directory")], templates=1),
        "dirs": ["setup/zorek.sct"],
    },
    {
        "name": "--check with an answer that has no value: the usage",
        "args": ["--check", "--to"],
        "stdout": b"",
        "stderr": b"zorek: option '--to' needs a value\nTry 'zorek --help'.\n",
        "exit": 1,
    },
    # --- the example setup of the source tree -------------------------------------------------
    example("the examples with --to: the menu, then each form's Subject and PostScript",
            ["--to", "BOARD@CLUB"],
            [at("examples/zorek.sct", b"question: the form menu (--form answers it)"),
             subject_at("examples/bulletin.env:4"), postscript_at("examples/bulletin.env:9"),
             subject_at("examples/personal.env:4"), postscript_at("examples/personal.env:8"),
             subject_at("examples/reply.env:4"), postscript_at("examples/reply.env:8")], 3),
    example("the examples' bulletin with To and Subject given: its PostScript is left",
            ["--form", "Bulletin", "--to", "BOARD@CLUB", "--subject", "April meeting"],
            [postscript_at("examples/bulletin.env:9")], 1),
    example("the examples' unattended run asks nothing",
            ["--form", "Bulletin", "--to", "BOARD@CLUB", "--subject", "April meeting",
             "--postscript", "Questions to the board, please."], [NOTHING], 1),
    # Its findings come first, then its questions.
    example("the default template ZOREK.ENV named, with the PostScript given",
            ["--postscript", "ps", "examples/ZOREK.ENV"],
            [at("examples/zorek.sct", b"question: the form menu (--form answers it)"),
             to_at("examples/ZOREK.ENV:8"), subject_at("examples/ZOREK.ENV:9")], 1, 0),
]
