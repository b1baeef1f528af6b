"""Console texts shared by the case tables, and the shipped examples as fixture files."""

import os

BANNER = b"Z O R E K.EXE  Message Formatter  Ver1.05\r\n"
USAGE = b"ZOREK [input file]([output file])\r\n"
# --help and --version are the Linux tool's texts: LF line ends.
HELP_USAGE = b"Usage: zorek [OPTION]... [--] input [output]\n       zorek --help | -h | --version\n"
VERSION = (b"zorek 1.05\n"
           b"Copyright (c) 2026 the zorek authors. ISC licence; there is no warranty.\n"
           b"Z O R E K.EXE  Message Formatter  Ver1.05\n")
TRY_HELP = b"Try 'zorek --help'.\n"

# ZOENV unset: the env file is ZOREK.ENV in the run directory.
READING = b"Reading Env file ZOREK.ENV\r\n\r\n"
START = BANNER + READING

# ZOENV={dir}/env/
ENV_DIR = "{dir}/env/"
ZOENV_LINE = b"ZOENV File Dir->{dir}/env/\r\n"
READING_IN_ENV = b"Reading Env file {dir}/env/ZOREK.ENV\r\n\r\n"
START_IN_ENV = BANNER + ZOENV_LINE + READING_IN_ENV

DONE = b"Zorek Done\r\n"
SAVE = b"Save to zorek.tmp ->"
SAVE_OUT = SAVE + b"out.txt\r\n"
SAVE_IN = SAVE + b"in.txt\r\n"

RUNTIME_003 = b"Runtime error 003 at {place}.\r\n"
RUNTIME_005 = b"Runtime error 005 at {place}.\r\n"

ERROR_A = b"<$C>command ('\"') not found\x07\r\n"
ERROR_B = b"<$C>command end ('\"') not found \x07\r\n"

TO = b"To     :"
SUBJECT = b"Subject:"
POSTSCRIPT = b"Please Input PostScript\r\n>"
# Enter echoes a lone CR; the prompt then ends its line.
ENTER = b"\r\r\n"
INPUT_ENDED = b"Console input ended\r\n"

HANDOFF_FOUND = b"Found ZOREK.CMD\r\n"
HANDOFF_TO = b"To      <= "
HANDOFF_SUBJECT = b"Subject <= "

ID_NOT_FOUND = b"ID file not found\x07\r\n"
ID_FOUND = b"Found ZOREK.ID\r\n=====Select ID mode.=====\r\n"
ID_FORMAT = b"ZOREK.ID file Format Err.\x07\r\n"

BID_NOT_FOUND = b"ZOREK.BID Not found \r\n"
BID_CREATING = b"Creating ZOREK.BID\r\n"
BID_WRITE_ERROR = b"ZOREK.BID Write Error\x07\r\n"

BODY = b"body line 1\r\nbody line 2\r\n"
# Every byte the staging copy must carry: NUL, Ctrl-Z, lone CR and LF, high bytes.
BINARY = b"\x00\x01\x1a\r\n\rX\nY\x7f\x80\x82\xa0\xff\xfe\r\n\x1a\x1atail"


def shipped_examples(without=()):
    """The examples of the tree as fixture files, as a user copies them, run from above them as
    README shows. What a run of the examples in the tree leaves there is not part of them."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    files = {}
    for name in sorted(os.listdir(folder)):
        left_by_a_run = (name in ("zorek.bid", "Zorek.Tmp") or name.endswith(".out")
                         or ".Tmp." in name)
        if name not in without and not left_by_a_run:
            with open(os.path.join(folder, name), "rb") as source:
                files["examples/" + name] = source.read()
    return files
