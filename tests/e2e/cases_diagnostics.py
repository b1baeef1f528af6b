"""Diagnostics on standard error: beside each refusal about a file and each run-time error, one
line naming the file and the system's reason. Standard output keeps its exact lines."""

from texts import (BANNER, BID_CREATING, BID_NOT_FOUND, BODY, DONE, ENTER, ID_FORMAT, ID_FOUND,
                   ID_NOT_FOUND, RUNTIME_003, RUNTIME_005, SAVE_OUT, START, TO)
from support.crc32c import finished_record

TWO = ["in.txt", "out.txt"]
ENV = {"in.txt": BODY, "ZOREK.ENV": b"X\r\n"}
MISSING = b"No such file or directory\n"
DENIED = b"Permission denied\n"
IS_DIRECTORY = b"Is a directory\n"
TEMP_WRITE_ERROR = b"Temp. file Write error\x07\r\n"
FINISHED = b"To: ann\x1b]0;x\x07\r\n" + BODY
FORMS_FOUND = b"Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"

CASES = [
    # --- the input --------------------------------------------------------------------------
    {
        "name": "missing input",
        "args": ["nothere.txt"],
        "stdout": BANNER + b"nothere.txt is not found\x07\r\n",
        "stderr": b"zorek: nothere.txt: " + MISSING,
        "exit": 1,
    },
    {
        "name": "input in a missing directory",
        "args": ["nodir/in.txt"],
        "stdout": BANNER + b"nodir/in.txt is not found\x07\r\n",
        "stderr": b"zorek: nodir/in.txt: " + MISSING,
        "exit": 1,
    },
    {
        # It exists: the reason says why it cannot be taken.
        "name": "read-only input",
        "files": ENV,
        "modes": {"in.txt": 0o444},
        "args": ["in.txt"],
        "stdout": BANNER + b"in.txt is not found\x07\r\n",
        "stderr": b"zorek: in.txt: " + DENIED,
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        "name": "input is a directory",
        "dirs": ["folder"],
        "args": ["folder", "out.txt"],
        "stdout": BANNER + b"folder is not found\x07\r\n",
        "stderr": b"zorek: folder: " + IS_DIRECTORY,
        "exit": 1,
    },
    {
        # The console upper-cases the name; the diagnostic names it as given.
        "name": "the temp copy as input",
        "files": {"Zorek.Tmp": b"previous copy"},
        "args": ["./Zorek.Tmp"],
        "stdout": BANNER + b"./ZOREK.TMP is can not proc.\x07\r\n",
        "stderr": b"zorek: ./Zorek.Tmp: is the temp copy that each run writes over\n",
        "exit": 1,
    },
    # --- the template -----------------------------------------------------------------------
    {
        "name": "missing env file",
        "files": {"in.txt": BODY},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV not found\x07\r\n",
        "stderr": b"zorek: ZOREK.ENV: " + MISSING
        + b"zorek: ZOREK.ENV: looked for in the current directory ({dir}), as ZOENV is not set"
          b" (export ZOENV=/path/to/setup/)\n",
        "exit": 1,
    },
    {
        "name": "env file is a directory",
        "files": {"in.txt": BODY},
        "dirs": ["ZOREK.ENV"],
        "args": TWO,
        "stdout": BANNER + b"Reading Env file ZOREK.ENV\r\nZOREK.ENV is not a regular file\x07\r\n",
        "stderr": b"zorek: ZOREK.ENV: " + IS_DIRECTORY,
        "exit": 1,
    },
    {
        "name": "empty env file",
        "files": {"in.txt": BODY, "ZOREK.ENV": b""},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV not found\x07\r\n",
        "stderr": b"zorek: ZOREK.ENV: holds no template lines\n",
        "exit": 1,
    },
    {
        "name": "a chosen form's env file is missing",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"X\r\n", "zorek.sct": b"forms/gone.env;Gone\r\n"},
        "args": TWO,
        "stdin": b"\r",
        "stdout_prefix": BANNER + FORMS_FOUND,
        "stderr": b"zorek: forms/gone.env: " + MISSING
        + b"zorek: forms/gone.env: a form's path in zorek.sct is taken from the current"
          b" directory ({dir}), not from ZOENV\n",
        "exit": 1,
    },
    # --- hints: where the setup was looked for ----------------------------------------------
    {
        "name": "env file not found: the directory ZOENV names",
        "files": {"in.txt": BODY},
        "dirs": ["env"],
        "env": {"ZOENV": "{dir}/env"},
        "args": TWO,
        "stdout": BANNER + b"ZOENV File Dir->{dir}/env\r\nReading Env file {dir}/env/ZOREK.ENV\r\n"
                  b"\r\n{dir}/env/ZOREK.ENV not found\x07\r\n",
        "stderr": b"zorek: {dir}/env/ZOREK.ENV: " + MISSING
        + b"zorek: {dir}/env/ZOREK.ENV: looked for in {dir}/env/ (ZOENV={dir}/env)\n",
        "exit": 1,
    },
    {
        # The DOS rule: a value that names no directory is put in front of the name.
        "name": "env file not found: ZOENV without its / is a prefix",
        "files": {"in.txt": BODY, "zorek/ZOREK.ENV": b"X\r\n"},
        "env": {"ZOENV": "{dir}/zorke"},
        "args": TWO,
        "stdout_prefix": BANNER + b"ZOENV File Dir->{dir}/zorke\r\n",
        "stderr": b"zorek: {dir}/zorkeZOREK.ENV: " + MISSING
        + b"zorek: ZOENV: '{dir}/zorke' names no directory, so it is put in front of each file"
          b" name as it stands ({dir}/zorkeZOREK.ENV); end it with '/' to name a directory\n",
        "exit": 1,
    },
    {
        "name": "env file not found: ZOENV names a directory that is not there",
        "files": {"in.txt": BODY},
        "env": {"ZOENV": "{dir}/gone/"},
        "args": TWO,
        "stderr": b"zorek: {dir}/gone/ZOREK.ENV: " + MISSING
        + b"zorek: ZOENV: '{dir}/gone/' is no directory\n",
        "exit": 1,
    },
    {
        # The examples copied to ex/, their list still naming examples/.
        "name": "a form not found names the file of the setup it meant",
        "files": {"in.txt": BODY, "ex/zorek.sct": b"examples/bulletin.env;Bulletin\r\n",
                  "ex/bulletin.env": b"X\r\n"},
        "env": {"ZOENV": "ex/"},
        "args": TWO,
        "stdin": b"\r",
        "stderr": b"zorek: examples/bulletin.env: " + MISSING
        + b"zorek: examples/bulletin.env: a form's path in zorek.sct is taken from the current"
          b" directory ({dir}), not from ZOENV; ex/bulletin.env is there: write that path in"
          b" zorek.sct\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        # A form without a path reads its template from standard input: no place to advise.
        "name": "an empty template from standard input gets no hint",
        "files": {"in.txt": BODY, "set/zorek.sct": b";Typed\r\n"},
        "env": {"ZOENV": "set/"},
        "args": TWO,
        "stdin": b"\r",
        "stderr": b"zorek: standard input or output: holds no template lines\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        "name": "a form path without a file name gets no advice",
        "files": {"in.txt": BODY, "set/zorek.sct": b"gone/;Gone\r\n"},
        "env": {"ZOENV": "set/"},
        "args": TWO,
        "stdin": b"\r",
        "stderr": b"zorek: gone/: " + MISSING
        + b"zorek: gone/: a form's path in zorek.sct is taken from the current directory"
          b" ({dir}), not from ZOENV\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        "name": "a form path naming a directory of the setup gets no advice",
        "files": {"in.txt": BODY, "set/zorek.sct": b"forms/sub;Sub\r\n"},
        "dirs": ["set/sub"],
        "env": {"ZOENV": "set/"},
        "args": TWO,
        "stdin": b"\r",
        "stderr": b"zorek: forms/sub: " + MISSING
        + b"zorek: forms/sub: a form's path in zorek.sct is taken from the current directory"
          b" ({dir}), not from ZOENV\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        "name": "the temp copy not made: ZOTMP without its / is a prefix",
        "files": ENV,
        "env": {"ZOTMP": "nodir/pre"},
        "args": ["in.txt"],
        "stdout": START + TEMP_WRITE_ERROR,
        "stderr": b"zorek: nodir/preZorek.Tmp: " + MISSING
        + b"zorek: ZOTMP: 'nodir/pre' names no directory, so it is put in front of each file"
          b" name as it stands (nodir/preZorek.Tmp); end it with '/' to name a directory\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    {
        # A prefix that works is the user's choice: a run that goes well says nothing.
        "name": "a ZOTMP prefix that works gives no hint",
        "files": ENV,
        "env": {"ZOTMP": "pre_"},
        "args": TWO,
        "stdout": START + DONE,
        "stderr": b"",
        "after": {"pre_Zorek.Tmp": BODY},
    },
    # --- the lists --------------------------------------------------------------------------
    {
        "name": "form list with more than 11 lines",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"X\r\n", "zorek.sct": b"a.env;A\r\n" * 12},
        "args": TWO,
        "stdout": BANNER + FORMS_FOUND + b"ZOREK.SCT file Format Err.\x07\r\n",
        "stderr": b"zorek: zorek.sct: holds more than 11 lines\n",
        "exit": 1,
    },
    {
        "name": "ID list with more than 11 lines",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n", "zorek.id": b"Name;addr\r\n" * 12},
        "args": TWO,
        "stdin": b"?\r",
        "stdout": START + TO + b"?" + ENTER + ID_FOUND + ID_FORMAT + SAVE_OUT,
        "stderr": b"zorek: zorek.id: holds more than 11 lines\n",
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "ID list not found at ?",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"To: $@\r\n"},
        "args": TWO,
        "stdin": b"?\rann\r",
        "stdout": START + TO + b"?" + ENTER + ID_NOT_FOUND + TO + b"ann" + ENTER + DONE,
        "stderr": b"zorek: zorek.id: " + MISSING,
        "after": {"out.txt": b"To: ann\r\n"},
    },
    # --- the counter ------------------------------------------------------------------------
    {
        # A first run: the console says the counter is made, and nothing has failed.
        "name": "counter not found, then made: nothing on standard error",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$B\r\n"},
        "args": TWO,
        "stdout": START + BID_NOT_FOUND + BID_CREATING + DONE,
        "stderr": b"",
        "after": {"zorek.bid": b"2\r\n"},
    },
    {
        # A dangling symlink at the counter's name names a counter that lives elsewhere.
        "name": "counter link that names no file",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$B\r\n"},
        "symlinks": {"zorek.bid": "missing/zorek.bid"},
        "args": TWO,
        "stdout": START + SAVE_OUT + RUNTIME_003,
        "exit": 3,
        # The counter lives where its link points, and is named there.
        "stderr": b"zorek: missing/zorek.bid: " + MISSING,
    },
    {
        "name": "read-only counter: run-time error 5",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$B\r\n", "zorek.bid": b"5\r\n"},
        "modes": {"zorek.bid": 0o444},
        "args": TWO,
        "stdout": START + SAVE_OUT + RUNTIME_005,
        "stderr": b"zorek: zorek.bid: " + DENIED,
        "exit": 5,
        "after": {"zorek.bid": b"5\r\n"},
    },
    # --- the temp copy ----------------------------------------------------------------------
    {
        "name": "temp directory missing",
        "env": {"ZOTMP": "nodir/"},
        "files": ENV,
        "args": ["in.txt"],
        "stdout": START + TEMP_WRITE_ERROR,
        "stderr": b"zorek: nodir/Zorek.Tmp: " + MISSING + b"zorek: ZOTMP: 'nodir/' is no directory\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt"},
    },
    # --- the run's own refusals -------------------------------------------------------------
    {
        "name": "one of the program's own files as the output",
        "files": {**ENV, "zorek.bid": b"7\r\n"},
        "args": ["in.txt", "zorek.bid"],
        "stdout": BANNER + b"zorek.bid is zorek's BID counter, not a message\x07\r\n",
        "stderr": b"zorek: zorek.bid: one of zorek's own files\n",
        "exit": 1,
        "same_as": {"zorek.bid": "zorek.bid"},
    },
    {
        "name": "a device rewritten in place",
        "args": ["/dev/null"],
        "stdout": BANNER + b"/dev/null is not a plain file; name an output file for it\x07\r\n",
        "stderr": b"zorek: /dev/null: Not a regular file, so it cannot be rewritten in place\n",
        "exit": 1,
    },
    {
        # A copy whose note names in.txt, which no longer holds that body: the run stops there.
        "name": "a copy of the input's body left by a run that did not finish",
        "files": {**ENV, "in.txt": b"", "Zorek.Tmp.Ab12Cd": BODY,
                  "Zorek.Tmp.Ab12Cd.for": b"in.txt\n"},
        "args": ["in.txt"],
        "stdout": BANNER + b"A run that did not finish left the body of in.txt in Zorek.Tmp.Ab12Cd\r\n"
                  b"  in.txt is empty now\r\n"
                  b"  to put it back: cp 'Zorek.Tmp.Ab12Cd' 'in.txt' && rm 'Zorek.Tmp.Ab12Cd'"
                  b" 'Zorek.Tmp.Ab12Cd.for'\r\n"
                  b"  to clear it:    rm 'Zorek.Tmp.Ab12Cd' 'Zorek.Tmp.Ab12Cd.for'\r\n"
                  b"in.txt is left as it is until that copy is put back or cleared\x07\r\n",
        "stderr": b"zorek: in.txt: its body is in a copy left by a run that did not finish\n",
        "exit": 1,
        "after": {"in.txt": b"", "Zorek.Tmp.Ab12Cd": BODY, "Zorek.Tmp.Ab12Cd.for": b"in.txt\n"},
    },
    {
        # A message beside a note that records no finished message (an older run's, or one
        # cut short before its message was flushed): the user sees what putting the body back
        # would replace, and that it is not known to be that run's message.
        "name": "a left copy beside a message its note has no record of",
        "files": {**ENV, "in.txt": FINISHED, "Zorek.Tmp.Ab12Cd": BODY,
                  "Zorek.Tmp.Ab12Cd.for": b"in.txt\n%d\n" % len(BODY)},
        "args": ["in.txt"],
        "stdout": BANNER + b"A run that did not finish left the body of in.txt in Zorek.Tmp.Ab12Cd\r\n"
                  b"  in.txt is not the message that run finished (cut short, or changed since):"
                  b" it holds %d bytes, its first line: To: ann^[]0;x^G\r\n" % len(FINISHED) +
                  b"  to put it back: cp 'Zorek.Tmp.Ab12Cd' 'in.txt' && rm 'Zorek.Tmp.Ab12Cd'"
                  b" 'Zorek.Tmp.Ab12Cd.for'\r\n"
                  b"  to clear it:    rm 'Zorek.Tmp.Ab12Cd' 'Zorek.Tmp.Ab12Cd.for'\r\n"
                  b"in.txt is left as it is until that copy is put back or cleared\x07\r\n",
        "stderr": b"zorek: in.txt: its body is in a copy left by a run that did not finish\n",
        "exit": 1,
    },
    {
        # Killed after the message was flushed whole but before its note went: the note's
        # record knows it, the copy goes, and the message is left as it is.
        "name": "a left copy beside the finished message its note records",
        "files": {**ENV, "in.txt": FINISHED, "Zorek.Tmp.Ab12Cd": BODY,
                  "Zorek.Tmp.Ab12Cd.for": b"in.txt\n%d\n" % len(BODY) +
                  finished_record(FINISHED, b"0041")},
        "args": ["in.txt"],
        "stdout": BANNER + b"A run that did not finish had written in.txt whole (BID 0041); it is"
                  b" left as it is, and the copy of its body cleared\r\n"
                  b"in.txt is left as it is; the next run goes on as usual\x07\r\n",
        "stderr": b"zorek: in.txt: finished by a run that was cut short before it cleared its"
                  b" copy\n",
        "exit": 1,
        "after": {"in.txt": FINISHED},
        "absent": ["Zorek.Tmp.Ab12Cd", "Zorek.Tmp.Ab12Cd.for"],
    },
    # --- the output -------------------------------------------------------------------------
    {
        "name": "output in a missing directory: run-time error 3",
        "files": ENV,
        "args": ["in.txt", "nodir/out.txt"],
        "stdout": START + RUNTIME_003,
        "stderr": b"zorek: nodir/out.txt: " + MISSING,
        "exit": 3,
    },
    {
        "name": "output is a directory: run-time error 5",
        "files": ENV,
        "dirs": ["out.txt"],
        "args": TWO,
        "stdout": START + RUNTIME_005,
        "stderr": b"zorek: out.txt: " + IS_DIRECTORY,
        "exit": 5,
    },
    {
        "name": "read-only output: run-time error 5",
        "files": {**ENV, "out.txt": b"old"},
        "modes": {"out.txt": 0o444},
        "args": TWO,
        "stdout": START + RUNTIME_005,
        "stderr": b"zorek: out.txt: " + DENIED,
        "exit": 5,
        "after": {"out.txt": b"old"},
    },
    # --- the hand-off file ------------------------------------------------------------------
    {
        "name": "read-only hand-off file cannot be deleted: run-time error 5",
        "files": {**ENV, "zorek.cmd": b"to\r\nsubject\r\n"},
        "modes": {"zorek.cmd": 0o444},
        "args": TWO,
        "stdout": BANNER + b"Found ZOREK.CMD\r\nTo      <= to\r\nSubject <= subject\r\n"
                  + RUNTIME_005,
        "stderr": b"zorek: zorek.cmd: " + DENIED,
        "exit": 5,
    },
    # --- a run that goes well says nothing there --------------------------------------------
    {
        "name": "a clean run writes nothing to standard error",
        "files": {**ENV, "zorek.bid": b"7\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "stderr": b"",
    },
    # --- the template: FILE:LINE: REASON, as compilers write it --------------------------
    *[{
        "name": f"template error: {what}",
        "files": {"in.txt": BODY, "ZOREK.ENV": template},
        "args": TWO,
        "stdout_prefix": START,
        "stderr": b"zorek: ZOREK.ENV:" + where + b"\n",
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    } for what, template, where in [
        ("an unknown command", b"To: x\r\n\r\nnow $Q here\r\n", b"3: command Error $Q"),
        ("a $ that ends its line", b"cost 5$\r\n", b"1: command Error $"),
        ("an unknown command that is a space", b"a $ b\r\n", b"1: command Error $ "),
        ("a control byte after $, shown as ^X", b"ok\r\n$\x1b[31m\r\n",
         b"2: command Error $^["),
        ("$C without its quotes", b"$Cnote\r\n", b"1: <$C>command ('\"') not found"),
        ("$C without its closing quote", b"x\r\n$C\"half\r\n",
         b"2: <$C>command end ('\"') not found"),
    ]],
    {
        "name": "template error: more than 80 lines names the 81st",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"row\r\n" * 81},
        "args": TWO,
        "stdout": BANNER + b"Reading Env file ZOREK.ENV\r\n"
                  + b"ZOREK.ENV(81)  Env file has more than 80 lines\x07\r\n",
        "stderr": b"zorek: ZOREK.ENV:81: Env file has more than 80 lines\n",
        "exit": 1,
        "absent": ["out.txt"],
    },
    {
        "name": "template error in a form read from standard input",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"X\r\n", "zorek.sct": b";typed here\r\n"},
        "args": TWO,
        "stdin": b"\rTo: x\r\n$Q\r\n",
        "stdout_prefix": BANNER + FORMS_FOUND,
        "stderr": b"zorek: standard input:2: command Error $Q\n",
        "exit": 1,
    },
    # --- the setup's character set ----------------------------------------------------------
    *[{
        "name": f"ZOCHARSET={charset} cannot be used",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"X\r\n"},
        "args": TWO,
        "env": {"ZOCHARSET": charset, "LANG": locale, "LC_ALL": locale},
        "stdout": BANNER + charset.encode()
                  + b" is not a character set this system converts (ZOCHARSET)\x07\r\n",
        "stderr": b"zorek: ZOCHARSET: '" + charset.encode() + b"' cannot be used" + why + b"\n",
        "exit": 1,
        "absent": ["out.txt", "Zorek.Tmp"],
    } for charset, locale, why in [
        ("NO-SUCH-SET", "C.UTF-8", b": iconv does not know it"),
        ("UTF-16", "C.UTF-8", b": it does not keep ASCII as it is"),
        # The set serves under UTF-8; the C locale's ASCII has no yen sign for its 0x5C.
        ("SHIFT_JIS", "C", b" under the locale's character set 'ANSI_X3.4-1968', which has no "
                           b"character for its byte 0x5C"),
    ]],
]
