"""ZOENV and ZOTMP naming a directory without a trailing '/': used as that directory."""

from texts import BANNER, BID_CREATING, BID_NOT_FOUND, BODY, DONE, START

TWO = ["in.txt", "out.txt"]
BID_ENV = b"BID:$B\r\n"


def start_in(value, directory):
    """The banner and env-file lines of a run with ZOENV=value, its files in directory."""
    return (BANNER + b"ZOENV File Dir->" + value + b"\r\n"
            + b"Reading Env file " + directory + b"ZOREK.ENV\r\n\r\n")


CASES = [
    # --- ZOENV ----------------------------------------------------------------------------
    {
        # The console shows the value as it was given; the files come from inside it.
        "name": "ZOENV relative directory without slash",
        "env": {"ZOENV": "setup"},
        "files": {"in.txt": BODY, "setup/ZOREK.ENV": b"from setup $B\r\n",
                  "setup/zorek.bid": b"41\r\n", "setupZOREK.ENV": b"wrong\r\n"},
        "args": TWO,
        "stdout": start_in(b"setup", b"setup/") + DONE,
        "after": {"out.txt": b"from setup 0041\r\n", "setup/zorek.bid": b"42\r\n"},
        "absent": ["setupzorek.bid"],
    },
    {
        "name": "ZOENV absolute directory without slash",
        "env": {"ZOENV": "{dir}/setup"},
        "files": {"in.txt": BODY, "setup/ZOREK.ENV": b"absolute\r\n"},
        "args": TWO,
        "stdout": start_in(b"{dir}/setup", b"{dir}/setup/") + DONE,
        "after": {"out.txt": b"absolute\r\n"},
    },
    {
        "name": "ZOENV symlink to a directory, without slash",
        "env": {"ZOENV": "link"},
        "files": {"in.txt": BODY, "real/ZOREK.ENV": b"through the link\r\n"},
        "symlinks": {"link": "real"},
        "args": TWO,
        "stdout": start_in(b"link", b"link/") + DONE,
        "after": {"out.txt": b"through the link\r\n"},
    },
    {
        "name": "ZOENV directory without slash serves the form list",
        "env": {"ZOENV": "setup"},
        "files": {"in.txt": BODY, "setup/ZOREK.ENV": b"default\r\n",
                  "setup/zorek.sct": b"setup/short.env;Short form\r\n",
                  "setup/short.env": b"short\r\n"},
        "args": TWO,
        "stdin": b"\r",
        "stdout_prefix": BANNER + b"ZOENV File Dir->setup\r\nFound ZOREK.SCT\r\n",
        "after": {"out.txt": b"short\r\n"},
    },
    {
        # The counter's own console lines name the directory it is looked for in.
        "name": "ZOENV directory without slash: a new counter is made inside it",
        "env": {"ZOENV": "setup"},
        "files": {"in.txt": BODY, "setup/ZOREK.ENV": BID_ENV},
        "args": TWO,
        "stdout": start_in(b"setup", b"setup/") + b"setup/" + BID_NOT_FOUND + BID_CREATING + DONE,
        "after": {"out.txt": b"BID:0001\r\n", "setup/zorek.bid": b"2\r\n"},
        "absent": ["setupzorek.bid"],
    },
    {
        # Not a directory: a prefix, joined to the file name as it is.
        "name": "ZOENV naming no directory is a prefix",
        "env": {"ZOENV": "pre_"},
        "files": {"in.txt": BODY, "pre_ZOREK.ENV": b"prefixed\r\n"},
        "args": TWO,
        "stdout": start_in(b"pre_", b"pre_") + DONE,
        "after": {"out.txt": b"prefixed\r\n"},
    },
    {
        "name": "ZOENV naming a file is a prefix",
        "env": {"ZOENV": "setup"},
        "files": {"in.txt": BODY, "setup": b"a file", "setupZOREK.ENV": b"joined\r\n"},
        "args": TWO,
        "stdout": start_in(b"setup", b"setup") + DONE,
        "after": {"out.txt": b"joined\r\n"},
    },
    # --- ZOTMP ----------------------------------------------------------------------------
    {
        "name": "ZOTMP directory without slash holds the temp copy",
        "env": {"ZOTMP": "mydir"},
        "dirs": ["mydir"],
        "files": {"in.txt": BODY, "ZOREK.ENV": b"X\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"mydir/Zorek.Tmp": BODY, "out.txt": b"X\r\n"},
        "modes_after": {"mydir/Zorek.Tmp": 0o600},
        "absent": ["mydirZorek.Tmp", "Zorek.Tmp"],
    },
    {
        "name": "ZOTMP directory without slash: the temp copy there is refused as input",
        "env": {"ZOTMP": "mydir"},
        "files": {"mydir/Zorek.Tmp": b"previous copy"},
        "args": ["mydir/zorek.tmp"],
        "stdout": BANNER + b"MYDIR/ZOREK.TMP is can not proc.\x07\r\n",
        "exit": 1,
        "same_as": {"mydir/Zorek.Tmp": "mydir/Zorek.Tmp"},
    },
    {
        "name": "ZOTMP directory without slash restores from the copy inside it",
        "env": {"ZOTMP": "{dir}/mydir"},
        "dirs": ["mydir"],
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$Q\r\n"},
        "args": ["in.txt"],
        "stdout": START + b"ZOREK.ENV(1)  command Error $Q  \x07\r\n"
                  + b"Save to zorek.tmp ->in.txt\r\n",
        "exit": 1,
        "same_as": {"in.txt": "in.txt", "mydir/Zorek.Tmp": "in.txt"},
    },
    {
        "name": "ZOTMP naming no directory is a prefix",
        "env": {"ZOTMP": "tmp_"},
        "files": {"in.txt": BODY, "ZOREK.ENV": b"X\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"tmp_Zorek.Tmp": BODY},
        "absent": ["Zorek.Tmp"],
    },
]
