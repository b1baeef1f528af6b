"""zorek --check [ENVFILE]: a setup looked at without running it. Its findings on standard
output, compiler style; exit 1 on an error, 0 on warnings alone; and, in every case, nothing in
the directory changed: no file written, made or removed, the counter not drawn, the hand-off
file neither read nor deleted."""

from texts import shipped_examples

MISSING = b"No such file or directory"
ENV = {"ZOENV": "{dir}/setup/", "ZOTMP": "{dir}/tmp/"}
BULLETIN = (b"To: $@\r\nSubject: $S\r\n$8\r\nBID: $B\r\n\r\n$I\r\n"
            b"$C\"\x1b[1mPostScript?\x1b[0m\"\r\n; a comment row\r\n$E\r\n--\r\n$P\r\n")
SETUP = {
    "setup/zorek.sct": b"setup/bulletin.env;Bulletin\r\nsetup/Reply.ENV;Reply\r\n",
    "setup/bulletin.env": BULLETIN,
    "setup/reply.env": b"To: $@\r\nSubject: Re: $S\r\n\r\n$I\r\n",
    "setup/ZOREK.ENV": b"$I\r\n",
    "setup/zorek.id": b"All members;ALL@CLUB\r\nThe board;BOARD@CLUB\r\n",
    "setup/zorek.bid": b"41\r\n",
    "zorek.cmd": b"ann@example.org\r\nHello\r\n",
    "tmp/Zorek.Tmp": b"an earlier body\r\n",
    "note.txt": b"the body\r\n",
}


def summary(templates, errors, warnings):
    return (f"zorek: templates checked: {templates}, errors: {errors}, warnings: {warnings}\n"
            .encode())


def check(name, findings, summary_line, exit_code=0, files=None, args=(), env=None, **more):
    """A --check case on the setup above, with `files` changed (None removes one)."""
    fixture = dict(SETUP)
    for path, data in (files or {}).items():
        if data is None:
            fixture.pop(path, None)
        else:
            fixture[path] = data
    case = {
        "name": name,
        "files": fixture,
        "args": ["--check", *args],
        "env": {**ENV, **(env or {})},
        "stdout": b"".join(findings) + summary_line,
        "stderr": b"",
        "exit": exit_code,
        "untouched": True,
    }
    case.update(more)
    return case


def at(place, text):
    return b"zorek: " + place.encode() + b": " + text + b"\n"


CASES = [
    check("a clean setup: every form, the lists and the counter", [], summary(2, 0, 0),
          stdin=b"?\r\nnever read\r\n"),
    check("a clean setup without a form list uses ZOREK.ENV", [], summary(1, 0, 0),
          files={"setup/zorek.sct": None}),
    check("a template named on the command line in place of the forms", [], summary(1, 0, 0),
          files={"mine.env": b"Dear $@,\r\n$I\r\n"}, args=["mine.env"]),
    check("-- before the template's name", [], summary(1, 0, 0),
          files={"-mine.env": b"$I\r\n"}, args=["--", "-mine.env"]),
    {
        "name": "the shipped examples check clean",
        "files": shipped_examples(),
        "args": ["--check"],
        "env": {"ZOENV": "examples/", "ZOTMP": "examples/"},
        "stdout": summary(3, 0, 0),
        "stderr": b"",
        "untouched": True,
    },
    {
        "name": "the shipped examples check clean without their form list",
        "files": shipped_examples(without=("zorek.sct",)),
        "args": ["--check"],
        "env": {"ZOENV": "examples/", "ZOTMP": "examples/"},
        "stdout": summary(1, 0, 0),
        "stderr": b"",
        "untouched": True,
    },
    # --- templates: every error, with its line ----------------------------------------------
    check("every template error is told, not only the first",
          [at("setup/bulletin.env:2", b"command Error $Q"),
           at("setup/bulletin.env:2", b"command Error $"),
           at("setup/bulletin.env:3", b"<$C>command ('\"') not found"),
           at("setup/bulletin.env:5", b"command Error $^["),
           at("setup/bulletin.env:6", b"<$C>command end ('\"') not found")],
          summary(2, 5, 0), 1,
          files={"setup/bulletin.env": b"To: $@\r\nHi $Q and $\r\n$Cnote\r\nok $$\r\n"
                                       b"$\x1b[31m\r\n$C\"half\r\n$I\r\n"}),
    check("a ; after text and a colour left on are warnings",
          [at("setup/Reply.ENV:2", b"warning: ';' ends the text here, the rest of the line"
                                         b" is a comment (write $; for a ';' in the message)"),
           at("setup/Reply.ENV:3", b"warning: the $C text leaves a colour on; it is ended"
                                         b" at the line's end (end it with ESC [ 0 m)")],
          summary(2, 0, 2),
          files={"setup/reply.env": b"$I\r\nby the secretary; costs 5$$\r\n"
                                    b"$C\"\x1b[31mred\"\r\n$C\"\x1b[32mgreen\x1b[0m\"\r\n"
                                    b"costs 5$; $$\r\n"}),
    check("a template of more than 80 lines: its first 80 are checked all the same",
          [at("mine.env:1", b"command Error $Q"),
           at("mine.env:81", b"Env file has more than 80 lines")],
          summary(1, 2, 0), 1, files={"mine.env": b"bad $Q\r\n" + b"row\r\n" * 80},
          args=["mine.env"]),
    check("an empty name checks the template on standard input",
          [at("standard input:1", b"command Error $Q")], summary(1, 1, 0), 1,
          args=[""], stdin=b"piped $Q\r\n"),
    check("an empty template", [at("mine.env", b"holds no template lines")],
          summary(0, 1, 0), 1, files={"mine.env": b""}, args=["mine.env"]),
    check("a template named on the command line that is not there",
          [at("gone.env", b"cannot be opened: " + MISSING)], summary(0, 1, 0), 1,
          args=["gone.env"]),
    check("a template that is a directory", [at("mine.env", b"is a directory")],
          summary(0, 1, 0), 1, args=["mine.env"], dirs=["mine.env"]),
    check("ZOREK.ENV missing without a form list",
          [at("{dir}/setup/ZOREK.ENV", b"cannot be opened: " + MISSING)], summary(0, 1, 0), 1,
          files={"setup/zorek.sct": None, "setup/ZOREK.ENV": None}),
    check("ZOENV not set and no template in the current directory",
          [at("ZOREK.ENV", b"not found in the current directory ({dir}), as ZOENV is not set,"
                           b" nor a zorek.sct")],
          summary(0, 1, 0), 1, env={"ZOENV": ""}),
    # --- the form list ----------------------------------------------------------------------
    check("a form that cannot be opened from the current directory, the setup copied",
          [at("{dir}/setup/zorek.sct:1", b"examples/bulletin.env is not found from the current"
                                         b" directory (a form's path is not taken from ZOENV):"
                                         b" write {dir}/setup/bulletin.env"),
           at("{dir}/setup/zorek.sct:2", b"forms/gone.env is not found from the current"
                                         b" directory (a form's path is not taken from ZOENV)")],
          summary(0, 2, 0), 1,
          files={"setup/zorek.sct": b"examples/bulletin.env;Bulletin\r\nforms/gone.env;Gone\r\n"}),
    check("a form list's findings in the order of its lines, its templates after it",
          [at("{dir}/setup/zorek.sct:1", b"gone.env is not found from the current directory (a"
                                         b" form's path is not taken from ZOENV)"),
           at("{dir}/setup/zorek.sct:3", b"warning: no path: that form reads its template from"
                                         b" standard input"),
           at("setup/reply.env:1", b"command Error $Q")],
          summary(1, 2, 1), 1,
          files={"setup/zorek.sct": b"gone.env;Gone\r\nsetup/reply.env;Reply\r\n;Typed\r\n",
                 "setup/reply.env": b"$Q\r\n"}),
    check("a template that several forms name is checked once",
          [at("setup/reply.env:1", b"command Error $Q")], summary(1, 1, 0), 1,
          files={"setup/zorek.sct": b"setup/reply.env;A\r\n./setup/reply.env;B\r\n"
                                    b"setup/REPLY.env;C\r\nsetup/again.env;D\r\n",
                 "setup/reply.env": b"$Q\r\n"},
          symlinks={"setup/again.env": "reply.env"}),
    check("a form path without a file name, or naming a directory of the setup, gets no advice",
          [at("{dir}/setup/zorek.sct:1", b"gone/ is not found from the current directory (a"
                                         b" form's path is not taken from ZOENV)"),
           at("{dir}/setup/zorek.sct:2", b"forms/sub is not found from the current directory (a"
                                         b" form's path is not taken from ZOENV)")],
          summary(0, 2, 0), 1, files={"setup/zorek.sct": b"gone/;G\r\nforms/sub;S\r\n"},
          dirs=["setup/sub"]),
    check("a form list of more than 11 lines",
          [at("{dir}/setup/zorek.sct:12", b"holds more than 11 lines; the run stops with a"
                                          b" format error"),
           at("{dir}/setup/ZOREK.ENV", b"holds no template lines")],
          summary(0, 2, 0), 1,
          files={"setup/zorek.sct": b"setup/reply.env;Reply\r\n" * 12, "setup/ZOREK.ENV": b""}),
    check("form lines without a ; and without a path",
          [at("{dir}/setup/zorek.sct:2", b"warning: no ';' in the line: it is both the path and"
                                         b" the label"),
           at("{dir}/setup/zorek.sct:3", b"warning: no path: that form reads its template from"
                                         b" standard input")],
          summary(2, 0, 2),
          files={"setup/zorek.sct": b"setup/bulletin.env;Bulletin\r\nsetup/reply.env\r\n"
                                    b";Typed\r\n"}),
    check("a form list that is a directory", [at("{dir}/setup/zorek.sct", b"is a directory")],
          summary(1, 1, 0), 1, files={"setup/zorek.sct": None}, dirs=["setup/zorek.sct"]),
    # --- the address list -------------------------------------------------------------------
    check("an address list of more than 11 lines",
          [at("{dir}/setup/zorek.id:12", b"holds more than 11 lines; the run stops with a"
                                         b" format error")],
          summary(2, 1, 0), 1, files={"setup/zorek.id": b"Name;addr\r\n" * 12}),
    check("an address line without its ;",
          [at("{dir}/setup/zorek.id:2", b"warning: no ';' in the line: it is both the label and"
                                        b" the address")],
          summary(2, 0, 1), files={"setup/zorek.id": b"All;ALL@CLUB\r\nBOARD@CLUB\r\n"}),
    # --- the counter ------------------------------------------------------------------------
    check("a read-only counter cannot be written",
          [at("{dir}/setup/zorek.bid", b"cannot be written: Permission denied")],
          summary(2, 1, 0), 1, modes={"setup/zorek.bid": 0o444}),
    check("a counter that is no plain number",
          [at("{dir}/setup/zorek.bid:1", b"warning: holds no plain number: the next BID is 00-1,"
                                         b" and the counter starts again at 0")],
          summary(2, 0, 1), files={"setup/zorek.bid": b"forty-one\r\n"}),
    check("a counter that is a directory", [at("{dir}/setup/zorek.bid", b"is a directory")],
          summary(2, 1, 0), 1, files={"setup/zorek.bid": None}, dirs=["setup/zorek.bid"]),
    check("a counter link that names no file",
          [at("{dir}/setup/zorek.bid", b"a link to {dir}/setup/shared/zorek.bid, which is not"
                                       b" there")],
          summary(2, 1, 0), 1, files={"setup/zorek.bid": None},
          symlinks={"setup/zorek.bid": "shared/zorek.bid"}),
    check("a missing counter is no error: the first run makes it", [], summary(2, 0, 0),
          files={"setup/zorek.bid": None}),
    # --- ZOENV and ZOTMP --------------------------------------------------------------------
    check("ZOENV without its / names no directory",
          [at("ZOENV", b"'{dir}/setu' names no directory, so it is put in front of each file"
                       b" name as it stands ({dir}/setuZOREK.ENV); end it with '/' to name a"
                       b" directory"),
           at("{dir}/setuZOREK.ENV", b"cannot be opened: " + MISSING)],
          summary(0, 2, 0), 1, env={"ZOENV": "{dir}/setu"}),
    check("ZOENV as a prefix that finds its files was meant", [], summary(1, 0, 0),
          env={"ZOENV": "{dir}/setup/pre_"}, files={"setup/pre_ZOREK.ENV": b"$I\r\n"}),
    check("ZOENV without its / that names a directory is that directory", [], summary(2, 0, 0),
          env={"ZOENV": "{dir}/setup"}),
    check("ZOENV naming a directory that is not there",
          [at("ZOENV", b"'{dir}/gone/' is no directory"),
           at("{dir}/gone/ZOREK.ENV", b"cannot be opened: " + MISSING)],
          summary(0, 2, 0), 1, env={"ZOENV": "{dir}/gone/"}),
    check("ZOTMP without its /",
          [at("ZOTMP", b"'{dir}/tm' names no directory, so it is put in front of each file name"
                       b" as it stands ({dir}/tmZorek.Tmp); end it with '/' to name a"
                       b" directory")],
          summary(2, 1, 0), 1, env={"ZOTMP": "{dir}/tm"}),
    check("ZOTMP naming a directory that is not there", [at("ZOTMP", b"'{dir}/gone/' is no directory")],
          summary(2, 1, 0), 1, env={"ZOTMP": "{dir}/gone/"}),
    check("a read-only temp copy",
          [at("{dir}/tmp/Zorek.Tmp", b"the temp copy cannot be written: Permission denied")],
          summary(2, 1, 0), 1, modes={"tmp/Zorek.Tmp": 0o444}),
    check("a temp copy that is a directory",
          [at("{dir}/tmp/Zorek.Tmp", b"the temp copy cannot be written: it is a directory"
                                     b" (remove it, or set ZOTMP to another directory)")],
          summary(2, 1, 0), 1, files={"tmp/Zorek.Tmp": None}, dirs=["tmp/Zorek.Tmp"]),
    # The run renames its copy over a link, whatever the link names.
    check("a temp copy that is a link to a directory is replaced, not followed", [],
          summary(2, 0, 0), files={"tmp/Zorek.Tmp": None}, dirs=["tmp/elsewhere"],
          symlinks={"tmp/Zorek.Tmp": "elsewhere"}),
    check("ZOCHARSET that cannot be used",
          [at("ZOCHARSET", b"'NO-SUCH-SET' cannot be used: iconv does not know it, or it does"
                           b" not keep ASCII as it is")],
          summary(2, 1, 0), 1, env={"ZOCHARSET": "NO-SUCH-SET"}),
    # --- what the option takes --------------------------------------------------------------
    {
        "name": "--check takes one template, not two",
        "args": ["--check", "a.env", "b.env"],
        "stdout": b"",
        "stderr": b"zorek: unexpected argument 'b.env' with --check\nTry 'zorek --help'.\n",
        "exit": 1,
    },
    {
        "name": "--check with another option",
        "args": ["--check", "--help"],
        "stdout": b"",
        "stderr": b"zorek: unexpected argument '--help' with --check\nTry 'zorek --help'.\n",
        "exit": 1,
    },
    {
        "name": "--check with an empty second name",
        "args": ["--check", "a.env", ""],
        "stdout": b"",
        "stderr": b"zorek: unexpected argument '' with --check\nTry 'zorek --help'.\n",
        "exit": 1,
    },
    {
        "name": "--check to a reader that has quit",
        "files": {"ZOREK.ENV": b"$Q\r\n"},
        "args": ["--check"],
        "stdout_to": "closed pipe",
        "exit": 1,
        "stderr": b"",
    },
]
