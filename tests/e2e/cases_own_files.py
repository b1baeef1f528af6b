"""The program's own files are never a message: refused as input or output, nothing touched."""

from texts import BANNER, BODY, ENV_DIR, ZOENV_LINE

NOT_A_MESSAGE = b" is zorek's %s, not a message\x07\r\n"


def refused(name, role, zoenv=False):
    return BANNER + (ZOENV_LINE if zoenv else b"") + name + NOT_A_MESSAGE % role


ENV_FILES = {
    "env/ZOREK.ENV": b"[$I]\r\n",
    "env/zorek.bid": b"0041\r\n",
    "env/zorek.sct": b"env/ZOREK.ENV;the form\r\n",
    "env/zorek.id": b"All;ALL@CLUB\r\n",
}
KEEP = {name: name for name in ENV_FILES}

CASES = [
    # Each own file, as the input (in place) and as the output of another body.
    {
        "name": f"{path} as the {side} is refused",
        "env": {"ZOENV": ENV_DIR},
        "files": dict(ENV_FILES, **{"in.txt": BODY, "zorek.cmd": b"to\r\nsubject\r\n"}),
        "args": [path] if side == "input" else ["in.txt", path],
        "stdout": refused(path.encode(), role, zoenv=True),
        "exit": 1,
        "same_as": dict(KEEP, **{"in.txt": "in.txt", "zorek.cmd": "zorek.cmd"}),
        "absent": ["Zorek.Tmp"],
    }
    for path, role in (("env/zorek.bid", b"BID counter"), ("zorek.cmd", b"hand-off file"),
                       ("env/ZOREK.ENV", b"env file"), ("env/zorek.sct", b"form list"),
                       ("env/zorek.id", b"ID list"))
    for side in ("input", "output")
] + [
    {
        "name": "the counter reached by another name and in another case is refused",
        "env": {"ZOENV": ENV_DIR},
        "files": {"env/ZOREK.BID": b"0041\r\n", "env/ZOREK.ENV": b"[$I]\r\n"},
        "symlinks": {"note.txt": "env/ZOREK.BID"},
        "args": ["note.txt"],
        "stdout": refused(b"note.txt", b"BID counter", zoenv=True),
        "exit": 1,
        "after": {"env/ZOREK.BID": b"0041\r\n"},
    },
    {
        "name": "an output that would become the counter is refused before it exists",
        "env": {"ZOENV": ENV_DIR},
        "files": {"in.txt": BODY, "env/ZOREK.ENV": b"[$I]\r\n"},
        "args": ["in.txt", "env/ZOREK.BID"],
        "stdout": refused(b"env/ZOREK.BID", b"BID counter", zoenv=True),
        "exit": 1,
        "absent": ["env/ZOREK.BID", "env/zorek.bid"],
    },
    {
        "name": "the temp file as the output is refused",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"[$I]\r\n", "Zorek.Tmp": b"last body"},
        "args": ["in.txt", "Zorek.Tmp"],
        "stdout": refused(b"Zorek.Tmp", b"temp file"),
        "exit": 1,
        "after": {"Zorek.Tmp": b"last body", "in.txt": BODY},
    },
    {
        "name": "a kept copy beside the temp file is refused as the input",
        "env": {"ZOTMP": "{dir}/t/"},
        "files": {"t/Zorek.Tmp.Ab12Cd": BODY, "ZOREK.ENV": b"[$I]\r\n"},
        "args": ["t/Zorek.Tmp.Ab12Cd"],
        "stdout": refused(b"t/Zorek.Tmp.Ab12Cd", b"kept copy of a body"),
        "exit": 1,
        "after": {"t/Zorek.Tmp.Ab12Cd": BODY},
    },
    {
        "name": "the env file chosen from the form list is refused as the input",
        "env": {"ZOENV": ENV_DIR},
        "files": {"env/zorek.sct": b"form.env;the form\r\n", "form.env": b"[$I]\r\n"},
        "args": ["form.env"],
        "stdin": b"\r",
        "stdout_prefix": BANNER + ZOENV_LINE,
        "exit": 1,
        "after": {"form.env": b"[$I]\r\n"},
        "absent": ["Zorek.Tmp"],
    },
]
