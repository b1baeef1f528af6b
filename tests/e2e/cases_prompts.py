"""Prompts driven through a pipe, the hand-off file and the ends of console input."""

from texts import (BANNER, BODY, DONE, ENTER, ENV_DIR, HANDOFF_FOUND, HANDOFF_SUBJECT, HANDOFF_TO,
                   ID_FORMAT, ID_FOUND, ID_NOT_FOUND, INPUT_ENDED, POSTSCRIPT, READING, RUNTIME_005,
                   SAVE_IN, SAVE_OUT, START, START_IN_ENV, SUBJECT, TO, ZOENV_LINE)

TWO = ["in.txt", "out.txt"]
HEADER_ENV = b"To: $@\r\nSubject: $S\r\n"

CASES = [
    # --- To and Subject -----------------------------------------------------------------
    {
        "name": "To and Subject answered with CR",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": TWO,
        "stdin": b"alice@example\rHello there\r",
        "stdout": START + TO + b"alice@example" + ENTER + SUBJECT + b"Hello there" + ENTER + DONE,
        "after": {"out.txt": b"To: alice@example\r\nSubject: Hello there\r\n"},
    },
    {
        "name": "CR LF from a script counts as one Enter",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": TWO,
        "stdin": b"alice\r\nHello\r\n",
        "stdout": START + TO + b"alice" + ENTER + SUBJECT + b"Hello" + ENTER + DONE,
        "after": {"out.txt": b"To: alice\r\nSubject: Hello\r\n"},
    },
    {
        "name": "LF alone is Enter",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": TWO,
        "stdin": b"alice\nHello\n",
        "stdout": START + TO + b"alice" + ENTER + SUBJECT + b"Hello" + ENTER + DONE,
        "after": {"out.txt": b"To: alice\r\nSubject: Hello\r\n"},
    },
    {
        "name": "empty answers give empty texts and are not asked again",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$@]\r\n[$S][$s]\r\n"},
        "args": TWO,
        "stdin": b"\r\r",
        "stdout": START + TO + ENTER + SUBJECT + ENTER + DONE,
        "after": {"out.txt": b"[][]\r\n[][]\r\n"},
    },
    {
        "name": "two $@ and two $S ask once each",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$@ $S\r\n$s $@\r\n"},
        "args": TWO,
        "stdin": b"bob\rsubj\r",
        "stdout": START + TO + b"bob" + ENTER + SUBJECT + b"subj" + ENTER + DONE,
        "after": {"out.txt": b"bob subj\r\nsubj bob\r\n"},
    },
    {
        "name": "answers keep spaces and high bytes",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": TWO,
        "stdin": b"  a b  \r\x82\xa0\x93\xfa ;$Q\r",
        "stdout": START + TO + b"  a b  " + ENTER + SUBJECT + b"\x82\xa0\x93\xfa ;$Q" + ENTER + DONE,
        "after": {"out.txt": b"To:   a b  \r\nSubject: \x82\xa0\x93\xfa ;$Q\r\n"},
    },
    {
        "name": "79 characters are taken, the 80th is refused with BEL",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$S\r\n"},
        "args": TWO,
        "stdin": b"s" * 79 + b"XY\r",
        "stdout": START + SUBJECT + b"s" * 79 + b"\x07\x07" + ENTER + DONE,
        "after": {"out.txt": b"s" * 79 + b"\r\n"},
    },
    {
        # The erase echo is the terminal's business; only the answer is checked.
        "name": "Backspace and DEL remove the last character",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": TWO,
        "stdin": b"\x7f\x08alx\x7fice\rsubjj\x08ect\r",
        "after": {"out.txt": b"To: alice\r\nSubject: subject\r\n"},
    },
    {
        "name": "Backspace removes a whole UTF-8 character",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$S\r\n"},
        "args": TWO,
        "stdin": b"caf\xc3\xa9\x7fe\r",
        "after": {"out.txt": b"cafe\r\n"},
    },
    {
        "name": "LF after the CR LF is an Enter of its own",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n"},
        "args": TWO,
        "stdin": b"alice\r\n\nunread\r",
        "stdout": START + TO + b"alice" + ENTER + SUBJECT + ENTER + DONE,
        "after": {"out.txt": b"[alice][]\r\n"},
    },
    {
        "name": "escape sequence in a line is swallowed",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$S\r\n"},
        "args": TWO,
        "stdin": b"a\x1b[2~b\r",
        "stdout": START + SUBJECT + b"ab" + ENTER + DONE,
        "after": {"out.txt": b"ab\r\n"},
    },
    {
        # From a pipe an ESC is a key of its own: the byte after it is kept.
        "name": "ESC and other control bytes are refused with BEL each",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$S\r\n"},
        "args": TWO,
        "stdin": b"ab\x1bcd\x01e\x7f\r",
        "stdout": START + SUBJECT + b"ab\x07cd\x07e\b \b" + ENTER + DONE,
        "after": {"out.txt": b"abcd\r\n"},
    },
    # --- PostScript ---------------------------------------------------------------------
    {
        "name": "PostScript answer is written at its place",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"PS: $E!\r\n"},
        "args": TWO,
        "stdin": b"thanks\r",
        "stdout": START + POSTSCRIPT + b"thanks" + ENTER + DONE,
        "after": {"out.txt": b"PS: thanks!\r\n"},
    },
    {
        "name": "two $E ask twice",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$E\r\n$e\r\n"},
        "args": TWO,
        "stdin": b"one\r\ntwo\r\n",
        "stdout": START + POSTSCRIPT + b"one" + ENTER + POSTSCRIPT + b"two" + ENTER + DONE,
        "after": {"out.txt": b"one\r\ntwo\r\n"},
    },
    {
        "name": "$E alone on a row with an empty answer leaves nothing",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"a\r\n$E\r\n$e\r\nb\r\n"},
        "args": TWO,
        "stdin": b"\r\r",
        "stdout": START + POSTSCRIPT + ENTER + POSTSCRIPT + ENTER + DONE,
        "after": {"out.txt": b"a\r\nb\r\n"},
    },
    {
        "name": "$E at the row start then text, empty answer: the row joins the next",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$Etail\r\nnext\r\n"},
        "args": TWO,
        "stdin": b"\r",
        "stdout": START + POSTSCRIPT + ENTER + DONE,
        "after": {"out.txt": b"tailnext\r\n"},
    },
    {
        "name": "$E later in a row with an empty answer keeps the line end",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"x$E\r\n\r\n"},
        "args": TWO,
        "stdin": b"\r",
        "stdout": START + POSTSCRIPT + ENTER + DONE,
        "after": {"out.txt": b"x\r\n\r\n"},
    },
    {
        "name": "$E at the row start with an answer keeps the line end",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$E\r\nnext\r\n"},
        "args": TWO,
        "stdin": b"hi\r",
        "after": {"out.txt": b"hi\r\nnext\r\n"},
    },
    {
        "name": "$E answer of blanks is written",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$E\r\n"},
        "args": TWO,
        "stdin": b"   \r",
        "stdout": START + POSTSCRIPT + b"   " + ENTER + DONE,
        "after": {"out.txt": b"   \r\n"},
    },
    # --- "?" and the ID list ------------------------------------------------------------
    {
        "name": "? without an ID file asks again",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n"},
        "args": TWO,
        "stdin": b"?\r?\rbob\r",
        "stdout": START + TO + b"?" + ENTER + ID_NOT_FOUND + TO + b"?" + ENTER + ID_NOT_FOUND
                  + TO + b"bob" + ENTER + DONE,
        "after": {"out.txt": b"To: bob\r\n"},
    },
    {
        "name": "? looks for the ID file in ZOENV",
        "env": {"ZOENV": ENV_DIR},
        "files": {"in.txt": BODY, "env/ZOREK.ENV": b"To: $@\r\n", "zorek.id": b"A;a@x\r\n"},
        "args": TWO,
        "stdin": b"?\rbob\r",
        "stdout": START_IN_ENV + TO + b"?" + ENTER + ID_NOT_FOUND + TO + b"bob" + ENTER + DONE,
        "after": {"out.txt": b"To: bob\r\n"},
    },
    {
        "name": "?? and space-? are addresses",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$@|$S\r\n"},
        "args": TWO,
        "stdin": b"??\r ?\r",
        "stdout": START + TO + b"??" + ENTER + SUBJECT + b" ?" + ENTER + DONE,
        "after": {"out.txt": b"??| ?\r\n"},
    },
    {
        "name": "? with an empty ID file shows its two lines and asks again",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n", "zorek.id": b""},
        "args": TWO,
        "stdin": b"?\rbob\r",
        "stdout": START + TO + b"?" + ENTER + ID_FOUND + TO + b"bob" + ENTER + DONE,
        "after": {"out.txt": b"To: bob\r\n"},
    },
    {
        "name": "? with a 12-line ID file is a format error and restores",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"written\r\nTo: $@\r\n", "zorek.id": b"Name;addr\r\n" * 12},
        "args": TWO,
        "stdin": b"?\r",
        "stdout": START + TO + b"?" + ENTER + ID_FOUND + ID_FORMAT + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "11 ID lines and an extra line end make 12",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n", "ZOREK.ID": b"Name;addr\r\n" * 11 + b"\r\n"},
        "args": ["in.txt"],
        "stdin": b"?\r",
        "stdout": START + TO + b"?" + ENTER + ID_FOUND + ID_FORMAT + SAVE_IN,
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    # --- hand-off file ------------------------------------------------------------------
    {
        "name": "hand-off presets To and Subject and is deleted",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV + b"$P\r\n",
                  "zorek.cmd": b"alice\r\nHello\r\nthird line\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice\r\n" + HANDOFF_SUBJECT + b"Hello\r\n"
                  + READING + DONE,
        "after": {"out.txt": b"To: alice\r\nSubject: Hello\r\nprocessed by ZOREK Ver1.05 & MIRAL.EXE\r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "hand-off spelled ZOREK.CMD, after the ZOENV line",
        "env": {"ZOENV": ENV_DIR},
        "files": {"in.txt": BODY, "env/ZOREK.ENV": b"$@|$s|$p\r\n", "ZOREK.CMD": b"bob\r\nHi\r\n"},
        "args": TWO,
        "stdout": BANNER + ZOENV_LINE + HANDOFF_FOUND + HANDOFF_TO + b"bob\r\n" + HANDOFF_SUBJECT
                  + b"Hi\r\n" + b"Reading Env file {dir}/env/ZOREK.ENV\r\n\r\n" + DONE,
        "after": {"out.txt": b"bob|Hi|processed by ZOREK Ver1.05 & MIRAL.EXE\r\n"},
        "absent": ["ZOREK.CMD"],
    },
    {
        "name": "hand-off in ZOENV is not looked at",
        "env": {"ZOENV": ENV_DIR},
        "files": {"in.txt": BODY, "env/ZOREK.ENV": b"$P\r\n", "env/zorek.cmd": b"bob\r\nHi\r\n"},
        "args": TWO,
        "stdout": START_IN_ENV + DONE,
        "after": {"out.txt": b"processed by ZOREK Ver1.05\r\n"},
        "same_as": {"env/zorek.cmd": "env/zorek.cmd"},
    },
    {
        "name": "hand-off still lets $E ask",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$@\r\n$E\r\n", "zorek.cmd": b"alice\r\nHello\r\n"},
        "args": TWO,
        "stdin": b"ps\r",
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice\r\n" + HANDOFF_SUBJECT + b"Hello\r\n"
                  + READING + POSTSCRIPT + b"ps" + ENTER + DONE,
        "after": {"out.txt": b"alice\r\nps\r\n"},
    },
    {
        "name": "one-line hand-off gives an empty Subject that is not asked",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": b"alice\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice\r\n" + HANDOFF_SUBJECT + b"\r\n"
                  + READING + DONE,
        "after": {"out.txt": b"To: alice\r\nSubject: \r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "empty hand-off gives empty To and Subject, not asked",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": b""},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"\r\n" + HANDOFF_SUBJECT + b"\r\n"
                  + READING + DONE,
        "after": {"out.txt": b"To: \r\nSubject: \r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "hand-off starting with Ctrl-Z is empty",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": b"\x1aalice\r\nHello\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"\r\n" + HANDOFF_SUBJECT + b"\r\n"
                  + READING + DONE,
        "after": {"out.txt": b"To: \r\nSubject: \r\n"},
        "absent": ["zorek.cmd"],
    },
    {
        "name": "hand-off first line of 300 characters is cut to 255",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV,
                  "zorek.cmd": b"t" * 255 + b"U" * 45 + b"\r\nSubj\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"t" * 255 + b"\r\n" + HANDOFF_SUBJECT
                  + b"Subj\r\n" + READING + DONE,
        "after": {"out.txt": b"To: " + b"t" * 255 + b"\r\nSubject: Subj\r\n"},
    },
    {
        "name": "hand-off with LF line ends gives To and Subject",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$@][$S]\r\n", "zorek.cmd": b"alice\nHello\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice\r\n" + HANDOFF_SUBJECT
                  + b"Hello\r\n" + READING + DONE,
        "after": {"out.txt": b"[alice][Hello]\r\n"},
    },
    {
        "name": "? from the hand-off is the address itself",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$@\r\n", "zorek.cmd": b"?\r\n\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"?\r\n" + HANDOFF_SUBJECT + b"\r\n"
                  + READING + DONE,
        "after": {"out.txt": b"?\r\n"},
    },
    {
        "name": "hand-off is consumed even when the env file is missing",
        "files": {"in.txt": BODY, "zorek.cmd": b"alice\r\nHello\r\n"},
        "args": TWO,
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice\r\n" + HANDOFF_SUBJECT + b"Hello\r\n"
                  + READING + b"ZOREK.ENV not found\x07\r\n",
        "exit": 1,
        "absent": ["zorek.cmd", "Zorek.Tmp", "out.txt"],
    },
    {
        "name": "read-only hand-off: three lines, run-time error 5, file stays",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV, "zorek.cmd": b"alice\r\nHello\r\n"},
        "modes": {"zorek.cmd": 0o444},
        "args": ["in.txt"],
        "stdout": BANNER + HANDOFF_FOUND + HANDOFF_TO + b"alice\r\n" + HANDOFF_SUBJECT + b"Hello\r\n"
                  + RUNTIME_005,
        "exit": 5,
        "same_as": {"zorek.cmd": "zorek.cmd", "in.txt": "in.txt"},
        "absent": ["Zorek.Tmp"],
    },
    # --- end of input and Ctrl-C --------------------------------------------------------
    {
        # The ended-input line stands on a line of its own.
        "name": "end of input at To with nothing typed: break, output restored",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"written\r\nTo: $@\r\n"},
        "args": TWO,
        "stdout": START + TO + b"\r\n" + INPUT_ENDED + SAVE_OUT,
        "exit": 255,
        "same_as": {"out.txt": "in.txt", "Zorek.Tmp": "in.txt"},
    },
    {
        "name": "end of input at Subject after a To answer",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": ["in.txt"],
        "stdin": b"alice\r\n",
        "stdout": START + TO + b"alice" + ENTER + SUBJECT + b"\r\n" + INPUT_ENDED + SAVE_IN,
        "exit": 255,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        "name": "end of input at the PostScript prompt",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$E\r\n"},
        "args": TWO,
        "stdout": START + POSTSCRIPT + b"\r\n" + INPUT_ENDED + SAVE_OUT,
        "exit": 255,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "end of input after typed text ends the line as Enter",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n"},
        "args": TWO,
        "stdin": b"alice",
        "stdout": START + TO + b"alice" + ENTER + DONE,
        "after": {"out.txt": b"To: alice\r\n"},
    },
    {
        "name": "Ctrl-C at To: exit 255, output restored",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"written\r\nTo: $@\r\n"},
        "args": TWO,
        "stdin": b"\x03alice\r",
        "stdout": START + TO + b"\r\n" + SAVE_OUT,
        "exit": 255,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "Ctrl-C after typed text with one argument restores the input",
        "files": {"in.txt": BODY, "ZOREK.ENV": HEADER_ENV},
        "args": ["in.txt"],
        "stdin": b"alice\rHel\x03",
        "stdout": START + TO + b"alice" + ENTER + SUBJECT + b"Hel\r\n" + SAVE_IN,
        "exit": 255,
        "same_as": {"in.txt": "in.txt", "Zorek.Tmp": "in.txt"},
    },
    {
        "name": "Ctrl-C at the PostScript prompt",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$E\r\n"},
        "args": TWO,
        "stdin": b"\x03",
        "stdout": START + POSTSCRIPT + b"\r\n" + SAVE_OUT,
        "exit": 255,
        "same_as": {"out.txt": "in.txt"},
    },
    # --- the input ends while a menu waits: the last line goes below the list ----------------
    {
        "name": "end of input in the form menu: the closing line stands below the list",
        "env": {"ZOENV": ENV_DIR},
        "files": {"in.txt": BODY, "env/zorek.sct": b"a.env;Form A\r\nb.env;Form B\r\n"},
        "args": ["in.txt", "out.txt"],
        "stdin": b"2",
        "stdout": BANNER + ZOENV_LINE + b"Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"
        + b"Select form by Cursor or Pad(2,8)\r\nForm A\r\nForm B\r\n"
        + b"\x1b[A\x1b[A" + b"\x1b[s\x1b[7mForm A\x1b[0m\x1b[u"
        + b"\x1b[s\x1b[0mForm A\x1b[u" + b"\x1b[B" + b"\x1b[s\x1b[7mForm B\x1b[0m\x1b[u"
        + b"\x1b[B" + INPUT_ENDED,
        "exit": 255,
        "same_as": {"in.txt": "in.txt"},
        "absent": ["out.txt"],
    },
    # --- Ctrl-C (0x03) through the pipe at a menu: a break, as at a question ------------------
    {
        "name": "Ctrl-C in the form menu: exit 255 below the list, nothing created",
        "env": {"ZOENV": ENV_DIR},
        "files": {"in.txt": BODY, "env/zorek.sct": b"a.env;Form A\r\nb.env;Form B\r\n"},
        "args": TWO,
        "stdin": b"2\x03\r",
        "stdout": BANNER + ZOENV_LINE + b"Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"
        + b"Select form by Cursor or Pad(2,8)\r\nForm A\r\nForm B\r\n"
        + b"\x1b[A\x1b[A" + b"\x1b[s\x1b[7mForm A\x1b[0m\x1b[u"
        + b"\x1b[s\x1b[0mForm A\x1b[u" + b"\x1b[B" + b"\x1b[s\x1b[7mForm B\x1b[0m\x1b[u"
        + b"\x1b[B",
        "exit": 255,
        "same_as": {"in.txt": "in.txt"},
        "absent": ["out.txt"],
    },
    {
        "name": "Ctrl-C in the ID menu: exit 255, output restored",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"written\r\nTo: $@\r\n",
                  "zorek.id": b"Alice;alice@x\r\n"},
        "args": TWO,
        "stdin": b"?\r\x03\r",
        "stdout": START + TO + b"?" + ENTER + ID_FOUND
        + b"Select \"To :\" by Cursor or Pad(2,8)\r\nAlice\r\nCANCEL\r\n"
        + b"\x1b[A\x1b[A" + b"\x1b[s\x1b[7mAlice\x1b[0m\x1b[u" + b"\x1b[B\x1b[B" + SAVE_OUT,
        "exit": 255,
        "same_as": {"out.txt": "in.txt", "in.txt": "in.txt"},
    },
]
