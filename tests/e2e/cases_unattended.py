"""Runs that ask nothing: --to, --subject, --postscript and --form answer in advance."""

from texts import (BANNER, BODY, DONE, ENTER, ENV_DIR, HANDOFF_FOUND, HANDOFF_SUBJECT, HANDOFF_TO,
                   INPUT_ENDED, POSTSCRIPT, READING, SAVE_IN, SUBJECT, TO, TRY_HELP, ZOENV_LINE)

TWO = ["in.txt", "out.txt"]
HEADER_ENV = b"To: $@\r\nSubject: $S\r\n"
PS_LINE = b"PostScript <= "
FORM_FOUND = b"Found ZOREK.SCT\r\n"
FORM_LINE = b"Form    <= "
UTF8 = {"LANG": "C.UTF-8"}
SJIS = {"LANG": "C.UTF-8", "ZOCHARSET": "SHIFT_JIS"}
JAPANESE = "日本語"  # three characters: 9 bytes in UTF-8, 6 in Shift-JIS
JAPANESE_SJIS = JAPANESE.encode("shift_jis")

# The form list in ZOENV: three forms whose templates say which one they are.
FORMS = {
    "env/zorek.sct": b"env/one.env;Bulletin\r\nenv/two.env;Reply\r\nenv/three.env;Report\r\n",
    "env/one.env": b"one $@\r\n",
    "env/two.env": b"two $@\r\n",
    "env/three.env": b"three $@\r\n",
}
FORM_ENV = {"ZOENV": ENV_DIR}

# What a refused run must leave alone: the body, and the hand-off file its first step would
# consume.
HANDOFF = b"carol@x\r\nFrom the file\r\n"
UNTOUCHED = {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": HANDOFF}


def to_line(to):
    return HANDOFF_TO + to + b"\r\n"


def subject_line(subject):
    return HANDOFF_SUBJECT + subject + b"\r\n"


def refused(name, args, problem, env=None, files=None, stdout=BANNER):
    """A value refused after the banner: one line on standard error, nothing touched."""
    fixture = {**UNTOUCHED, **(files or {})}
    return {
        "name": name,
        "files": fixture,
        "args": args + TWO,
        "env": env or {},
        "stdout": stdout,
        "stderr": problem + b"\n",
        "exit": 1,
        "same_as": {path: path for path in UNTOUCHED},
        "absent": ["Zorek.Tmp", "out.txt"],
    }


def usage_refused(name, args, problem):
    """A command line refused before the run begins, as an unknown option is."""
    case = refused(name, args, b"zorek: " + problem, stdout=b"")
    case["stderr"] += TRY_HELP
    return case


def form_refused(name, asked, problem, files=None):
    files = FORMS if files is None else files
    return refused(name, ["--form", asked], b"zorek: --form '" + asked.encode() + b"': " + problem,
                   env=FORM_ENV, files=files, stdout=BANNER + ZOENV_LINE)


def form_chosen(name, asked, label, template):
    return {
        "name": name,
        "files": {"in.txt": BODY, **FORMS},
        "args": ["--form", asked, "--to", "ann"] + TWO,
        "env": FORM_ENV,
        "stdout": BANNER + ZOENV_LINE + to_line(b"ann") + FORM_FOUND + FORM_LINE + label
        + b"\r\nReading Env file env/" + template + b".env\r\n\r\n" + DONE,
        "after": {"out.txt": template + b" ann\r\n"},
    }


LONGEST = "x" * 79

# Every answer given, every side file there, and standard input closed: the run asks nothing.
WHOLE_SETUP = {
    "in.txt": b"Hello all,\r\nthe meeting moves to Friday.\r\n",
    "env/zorek.sct": b"env/bulletin.env;Bulletin to a group\r\nenv/personal.env;Personal\r\n",
    "env/bulletin.env": b"; the bulletin\r\nTo: $@\r\nSubject: $S\r\n$8\r\nBID: $B\r\n\r\n$I"
    b"$E\r\n--\r\n$P\r\n",
    "env/personal.env": b"personal $@\r\n",
    "env/zorek.id": b"The club board;BOARD@CLUB\r\n",
    "env/zorek.bid": b"41\r\n",
}
WHOLE_MESSAGE = (b"To: BOARD@CLUB\r\nSubject: April meeting\r\n"
                 b"Date: Tue,  1 Mar 94 09:07:03 +0000\r\nBID: 0041\r\n\r\n"
                 b"Hello all,\r\nthe meeting moves to Friday.\r\n"
                 b"Questions to the board, please.\r\n--\r\nprocessed by ZOREK Ver1.05\r\n")
WHOLE_ARGS = ["--form", "Bulletin", "--to", "BOARD@CLUB", "--subject", "April meeting",
              "--postscript", "Questions to the board, please."]
WHOLE_CONSOLE = (BANNER + ZOENV_LINE + to_line(b"BOARD@CLUB") + subject_line(b"April meeting")
                 + FORM_FOUND + FORM_LINE + b"Bulletin to a group\r\n"
                 + b"Reading Env file env/bulletin.env\r\n\r\n"
                 + PS_LINE + b"Questions to the board, please.\r\n" + DONE)

CASES = [
    # --- each option stands where its answer would be typed ---------------------------------
    {
        "name": "--to answers To; the Subject is asked as always",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": ["--to", "ann@example.org"] + TWO,
        "stdin": b"Hi\r",
        "stdout": BANNER + to_line(b"ann@example.org") + READING + SUBJECT + b"Hi" + ENTER + DONE,
        "after": {"out.txt": b"To: ann@example.org\r\nSubject: Hi\r\n"},
        "stderr": b"",
    },
    {
        "name": "--subject answers the Subject; To is asked as always",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": ["--subject", "Minutes of May"] + TWO,
        "stdin": b"bob\r",
        "stdout": BANNER + subject_line(b"Minutes of May") + READING + TO + b"bob" + ENTER + DONE,
        "after": {"out.txt": b"To: bob\r\nSubject: Minutes of May\r\n"},
    },
    {
        "name": "--opt=VALUE as well as --opt VALUE, an empty value included",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S][$E]\r\n"},
        "args": ["--to=a=b", "--subject=", "--postscript=ps"] + TWO,
        "stdout": BANNER + to_line(b"a=b") + subject_line(b"") + READING + PS_LINE + b"ps\r\n"
        + DONE,
        "after": {"out.txt": b"[a=b][][ps]\r\n"},
    },
    {
        "name": "a value is the next word whatever it holds, -- and a leading - included",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n"},
        "args": ["--to", "--", "--subject", "-urgent-", "in.txt", "out.txt"],
        "stdout": BANNER + to_line(b"--") + subject_line(b"-urgent-") + READING + DONE,
        "after": {"out.txt": b"[--][-urgent-]\r\n"},
    },
    {
        "name": "options may follow the file names, up to --",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@]\r\n"},
        "args": ["in.txt", "--to", "ann", "out.txt"],
        "stdout": BANNER + to_line(b"ann") + READING + DONE,
        "after": {"out.txt": b"[ann]\r\n"},
    },
    {
        "name": "after -- an option's name is a file name",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@]\r\n"},
        "args": ["in.txt", "--", "--to"],
        "stdin": b"typed\r",
        "stdout": BANNER + READING + TO + b"typed" + ENTER + DONE,
        "after": {"--to": b"[typed]\r\n"},
    },
    {
        "name": "answers keep blanks, a Tab, high bytes and template signs as typed ones do",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": ["--to", "  a\tb  ", "--subject", "\udc82\udca0 ;$Q"] + TWO,
        "stdout": BANNER + to_line(b"  a^Ib  ") + subject_line(b"\x82\xa0 ;$Q") + READING + DONE,
        "after": {"out.txt": b"To:   a\tb  \r\nSubject: \x82\xa0 ;$Q\r\n"},
    },
    {
        "name": "--to and --subject are used at every $@ and $S",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$@ $S\r\n$s $@\r\n"},
        "args": ["--to", "bob", "--subject", "subj"] + TWO,
        "stdout": BANNER + to_line(b"bob") + subject_line(b"subj") + READING + DONE,
        "after": {"out.txt": b"bob subj\r\nsubj bob\r\n"},
    },
    {
        "name": "a template without $@ and $S still shows what was given",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"plain\r\n"},
        "args": ["--to", "bob"] + TWO,
        "stdout": BANNER + to_line(b"bob") + READING + DONE,
        "after": {"out.txt": b"plain\r\n"},
    },
    # --- --postscript: one for every $E, or one for each in turn, the last repeating -------
    {
        "name": "one --postscript answers every $E",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$E\r\n[$E]\r\n"},
        "args": ["--postscript", "thanks"] + TWO,
        "stdout": BANNER + READING + (PS_LINE + b"thanks\r\n") * 2 + DONE,
        "after": {"out.txt": b"thanks\r\n[thanks]\r\n"},
    },
    {
        "name": "--postscript given twice answers the first and second $E, the second repeats",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"1 $E\r\n2 $E\r\n3 $E\r\n"},
        "args": ["--postscript", "first", "--postscript", "second"] + TWO,
        "stdout": BANNER + READING + PS_LINE + b"first\r\n" + (PS_LINE + b"second\r\n") * 2
        + DONE,
        "after": {"out.txt": b"1 first\r\n2 second\r\n3 second\r\n"},
    },
    {
        "name": "an empty --postscript leaves a $E line out, as an empty typed answer does",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"a\r\n$E\r\n$Etail\r\nb\r\n"},
        "args": ["--postscript", ""] + TWO,
        "stdout": BANNER + READING + (PS_LINE + b"\r\n") * 2 + DONE,
        "after": {"out.txt": b"a\r\ntailb\r\n"},
    },
    {
        "name": "without --postscript the $E is asked as always beside --to and --subject",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$@ $S $E\r\n"},
        "args": ["--to", "bob", "--subject", "subj"] + TWO,
        "stdin": b"typed\r",
        "stdout": BANNER + to_line(b"bob") + subject_line(b"subj") + READING + POSTSCRIPT
        + b"typed" + ENTER + DONE,
        "after": {"out.txt": b"bob subj typed\r\n"},
    },
    # --- --form: a number, a label, or the start of one ----------------------------------------
    form_chosen("--form 2 is the second form of the list", "2", b"Reply", b"two"),
    form_chosen("--form 003 is the third", "003", b"Report", b"three"),
    form_chosen("--form with a whole label", "Bulletin", b"Bulletin", b"one"),
    form_chosen("--form with a start that one label has", "Repo", b"Report", b"three"),
    {
        "name": "--form: a whole label wins over a longer one that begins with it",
        "files": {"in.txt": BODY, "env/zorek.sct": b"env/two.env;Re long\r\nenv/one.env;Re\r\n",
                  "env/one.env": b"one\r\n", "env/two.env": b"two\r\n"},
        "args": ["--form", "Re"] + TWO,
        "env": FORM_ENV,
        "stdout": BANNER + ZOENV_LINE + FORM_FOUND + FORM_LINE + b"Re\r\n"
        + b"Reading Env file env/one.env\r\n\r\n" + DONE,
        "after": {"out.txt": b"one\r\n"},
    },
    {
        "name": "--form shows a label's colour ended, as the menu draws it",
        "files": {"in.txt": BODY, "env/zorek.sct": b"env/one.env;\x1b[1mBold\r\n",
                  "env/one.env": b"one\r\n"},
        "args": ["--form", "1"] + TWO,
        "env": FORM_ENV,
        "stdout": BANNER + ZOENV_LINE + FORM_FOUND + FORM_LINE + b"\x1b[1mBold\x1b[0m\r\n"
        + b"Reading Env file env/one.env\r\n\r\n" + DONE,
        "after": {"out.txt": b"one\r\n"},
    },
    # --- the limits of a typed answer ---------------------------------------------------------
    {
        "name": "79 bytes are taken whole",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$S]\r\n"},
        "args": ["--subject", LONGEST] + TWO,
        "stdout": BANNER + subject_line(LONGEST.encode()) + READING + DONE,
        "after": {"out.txt": b"[" + LONGEST.encode() + b"]\r\n"},
    },
    *[refused(f"{option} of 80 bytes is refused before anything is touched",
              [option, "y" * 80], b"zorek: " + option.encode() + b": longer than 79 bytes")
      for option in ["--to", "--subject", "--postscript", "--form"]],
    refused("the second --postscript too long is refused too",
            ["--postscript", "ok", "--postscript", "z" * 200],
            b"zorek: --postscript: longer than 79 bytes"),
    {
        "name": "UTF-8 counts its bytes: 39 two-byte characters fit",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$S]\r\n"},
        "args": ["--subject", "é" * 39] + TWO,
        "env": UTF8,
        "stdout": BANNER + subject_line("é".encode() * 39) + READING + DONE,
        "after": {"out.txt": b"[" + "é".encode() * 39 + b"]\r\n"},
    },
    refused("UTF-8 counts its bytes: 40 two-byte characters are too long",
            ["--subject", "é" * 40], b"zorek: --subject: longer than 79 bytes", env=UTF8),
    *[refused(f"a control character is refused: {shown}", ["--postscript", value],
              b"zorek: --postscript: holds a control character (a line end, ESC, ...): "
              b"only Tab is taken")
      for shown, value in [("a line end", "two\nlines"), ("ESC", "\x1b[2J"), ("DEL", "a\x7f")]],
    # --- converted as typed answers are --------------------------------------------------------
    {
        "name": "ZOCHARSET: the answers are stored in Shift-JIS and shown in UTF-8",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S][$E]\r\n"},
        "args": ["--to", JAPANESE, "--subject", "A" + JAPANESE, "--postscript", JAPANESE] + TWO,
        "env": SJIS,
        "stdout": BANNER + to_line(JAPANESE.encode()) + subject_line(b"A" + JAPANESE.encode())
        + READING + PS_LINE + JAPANESE.encode() + b"\r\n" + DONE,
        "after": {"out.txt": b"[" + JAPANESE_SJIS + b"][A" + JAPANESE_SJIS + b"]["
                  + JAPANESE_SJIS + b"]\r\n"},
    },
    {
        "name": "ZOCHARSET: 39 Shift-JIS characters fit though UTF-8 spells them in 117 bytes",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$S]\r\n"},
        "args": ["--subject", "日" * 39] + TWO,
        "env": SJIS,
        "stdout": BANNER + subject_line("日".encode() * 39) + READING + DONE,
        "after": {"out.txt": b"[" + "日".encode("shift_jis") * 39 + b"]\r\n"},
    },
    refused("ZOCHARSET: 40 Shift-JIS characters are too long", ["--subject", "日" * 40],
            b"zorek: --subject: longer than 79 bytes", env=SJIS),
    refused("ZOCHARSET: a character the setup's set lacks is refused",
            ["--to", "smile \U0001F600"],
            b"zorek: --to: holds bytes that do not convert to SHIFT_JIS (ZOCHARSET)", env=SJIS),
    refused("ZOCHARSET: bytes that are no UTF-8 are refused", ["--subject", "bad \udcff"],
            b"zorek: --subject: holds bytes that do not convert to SHIFT_JIS (ZOCHARSET)",
            env=SJIS),
    {
        "name": "ZOCHARSET: --form finds a Shift-JIS label from a UTF-8 one",
        "files": {"in.txt": BODY, "env/zorek.sct": b"env/one.env;" + JAPANESE_SJIS + b"\r\n",
                  "env/one.env": b"one\r\n"},
        "args": ["--form", "日本"] + TWO,
        "env": {**SJIS, **FORM_ENV},
        "stdout": BANNER + ZOENV_LINE + FORM_FOUND + FORM_LINE + JAPANESE.encode() + b"\r\n"
        + b"Reading Env file env/one.env\r\n\r\n" + DONE,
        "after": {"out.txt": b"one\r\n"},
    },
    # --- --to ?: the typed ? opens a menu, which a run that asks nothing does not -------------
    refused("--to ? is refused: it would open the address menu", ["--to", "?"],
            b"zorek: --to: '?' would open the address menu: give the address itself"),
    {
        "name": "--to ?? is an address, as the typed ?? is",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@]\r\n"},
        "args": ["--to", "??"] + TWO,
        "stdout": BANNER + to_line(b"??") + READING + DONE,
        "after": {"out.txt": b"[??]\r\n"},
    },
    # --- the command line refused before the run begins ------------------------------------
    *[usage_refused(f"{' '.join(args)}: {problem.decode()}", args, problem) for args, problem in [
        (["--to", "a", "--to", "b"], b"--to is given more than once"),
        (["--form=1", "--form", "2"], b"--form is given more than once"),
        (["--subject", "a", "--subject=b"], b"--subject is given more than once"),
        (["--to=x", "--bogus"], b"unknown option '--bogus'"),
        (["--To", "x"], b"unknown option '--To'"),
        (["--to", "x", "--help"], b"unexpected argument '--to' with --help"),
        (["--postscript", "p"] * 81, b"--postscript is given more than 80 times"),
    ]],
    {
        # The value is the last word: nothing is left for the file names.
        "name": "an option that takes the last word leaves no file name: the usage",
        "files": UNTOUCHED,
        "args": ["in.txt", "--to"],
        "stdout": b"",
        "stderr": b"zorek: option '--to' needs a value\n" + TRY_HELP,
        "exit": 1,
        "same_as": {path: path for path in UNTOUCHED},
    },
    # --- --form that names no form, or a list that cannot be read ---------------------------
    form_refused("--form 4 of three forms", "4", b"{dir}/env/zorek.sct holds 3 forms"),
    form_refused("--form 0", "0", b"{dir}/env/zorek.sct holds 3 forms"),
    form_refused("--form 2 of a list of one form", "2",
                 b"{dir}/env/zorek.sct holds 1 form",
                 files={"env/zorek.sct": b"env/one.env;Bulletin\r\n"}),
    form_refused("--form with a label no form has", "Memo",
                 b"no form in {dir}/env/zorek.sct has a label that is or begins with it"),
    form_refused("--form with the start of two labels", "Re",
                 b"more than one form in {dir}/env/zorek.sct has a label that begins with it"),
    form_refused("--form letter case counts", "bulletin",
                 b"no form in {dir}/env/zorek.sct has a label that is or begins with it"),
    form_refused("--form of an empty list", "1", b"{dir}/env/zorek.sct holds no form",
                 files={"env/zorek.sct": b""}),
    form_refused("--form without a form list", "1",
                 b"{dir}/env/zorek.sct: No such file or directory", files={}),
    form_refused("--form with a list of 12 lines", "1",
                 b"{dir}/env/zorek.sct: holds more than 11 lines",
                 files={"env/zorek.sct": b"env/one.env;One\r\n" * 12}),
    {
        "name": "--form with a list that is a directory: its refusal, then what was asked",
        "files": UNTOUCHED,
        "dirs": ["env/zorek.sct"],
        "args": ["--form", "1"] + TWO,
        "env": FORM_ENV,
        "stdout": BANNER + ZOENV_LINE + b"{dir}/env/ZOREK.SCT is not a regular file\x07\r\n",
        "stderr": b"zorek: {dir}/env/zorek.sct: Is a directory\n"
        b"zorek: --form '1': no form list to choose from: {dir}/env/zorek.sct is refused\n",
        "exit": 1,
        "same_as": {path: path for path in UNTOUCHED},
        "absent": ["Zorek.Tmp", "out.txt"],
    },
    # --- beside the hand-off file -----------------------------------------------------------
    {
        "name": "--to wins over the hand-off's To; its Subject is used, the file deleted",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV + b"$P\r\n", "zorek.cmd": HANDOFF},
        "args": ["--to", "ann"] + TWO,
        "stdout": BANNER + HANDOFF_FOUND + to_line(b"ann") + subject_line(b"From the file")
        + READING + DONE,
        "stderr": b"zorek: zorek.cmd: --to is used in place of its To line\n",
        "after": {"out.txt": b"To: ann\r\nSubject: From the file\r\n"
                  b"processed by ZOREK Ver1.05 & MIRAL.EXE\r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "--to beside an empty hand-off file: no line there to win over, nothing told",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": b""},
        "args": ["--to", "ann"] + TWO,
        "stdout": BANNER + HANDOFF_FOUND + to_line(b"ann") + subject_line(b"") + READING + DONE,
        "stderr": b"",
        "after": {"out.txt": b"To: ann\r\nSubject: \r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "--to and --subject both win over the hand-off file, which is still deleted",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": HANDOFF},
        "args": ["--subject", "Mine", "--to", "ann"] + TWO,
        "stdout": BANNER + HANDOFF_FOUND + to_line(b"ann") + subject_line(b"Mine") + READING
        + DONE,
        "stderr": b"zorek: zorek.cmd: --to is used in place of its To line\n"
        b"zorek: zorek.cmd: --subject is used in place of its Subject line\n",
        "after": {"out.txt": b"To: ann\r\nSubject: Mine\r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "--postscript beside the hand-off file leaves its To and Subject alone",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV + b"$E\r\n", "zorek.cmd": HANDOFF},
        "args": ["--postscript", "ps"] + TWO,
        "stdout": BANNER + HANDOFF_FOUND + to_line(b"carol@x") + subject_line(b"From the file")
        + READING + PS_LINE + b"ps\r\n" + DONE,
        "stderr": b"",
        "after": {"out.txt": b"To: carol@x\r\nSubject: From the file\r\nps\r\n"},
        "absent": ["zorek.cmd"],
    },
    # --- a whole run that asks nothing, standard input closed --------------------------------
    {
        "name": "a whole unattended run: every answer given, standard input closed",
        "files": WHOLE_SETUP,
        "args": WHOLE_ARGS + ["in.txt"],
        "env": {"ZOENV": ENV_DIR, "ZOTMP": ENV_DIR},
        "faketime": "1994-03-01 09:07:03",
        "stdin": b"",
        "stdout": WHOLE_CONSOLE,
        "stderr": b"",
        "after": {"in.txt": WHOLE_MESSAGE, "env/zorek.bid": b"42\r\n"},
    },
    {
        "name": "a question left unanswered is asked, and closed input ends the run",
        "files": WHOLE_SETUP,
        "args": ["--form", "1", "--to", "BOARD@CLUB", "--postscript", "ps", "in.txt"],
        "env": {"ZOENV": ENV_DIR, "ZOTMP": ENV_DIR},
        "stdin": b"",
        "stdout": BANNER + ZOENV_LINE + to_line(b"BOARD@CLUB") + FORM_FOUND + FORM_LINE
        + b"Bulletin to a group\r\nReading Env file env/bulletin.env\r\n\r\n" + SUBJECT
        + b"\r\n" + INPUT_ENDED + SAVE_IN,
        "exit": 255,
        "same_as": {"in.txt": "in.txt"},
    },
]
