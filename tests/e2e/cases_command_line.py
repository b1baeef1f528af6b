"""The command line as a Linux tool reads it: options, "--", --help and --version."""

from texts import BANNER, BODY, DONE, HELP_USAGE, START, TRY_HELP, USAGE, VERSION

ENV = b"head\r\n$I"
MESSAGE = b"head\r\n" + BODY + b"\r\n"  # the last row gets its line end too
# What a refused command line must leave alone: the body, and the hand-off file that the first
# step of a run would consume.
UNTOUCHED = {"in.txt": BODY, "ZOREK.ENV": ENV, "zorek.cmd": b"ann\r\nHi\r\n"}


def refused(name, args, problem):
    return {
        "name": name,
        "files": UNTOUCHED,
        "args": args,
        "stdout": b"",
        "stderr": b"zorek: " + problem + b"\n" + TRY_HELP,
        "exit": 1,
        "same_as": {path: path for path in UNTOUCHED},
        "absent": ["Zorek.Tmp", "out.txt"],
    }


CASES = [
    # --- "--" ends the options ------------------------------------------------------------
    {
        "name": "-- -file rewrites the body named -file",
        "files": {"-file": BODY, "ZOREK.ENV": ENV},
        "args": ["--", "-file"],
        "stdout": START + DONE,
        "after": {"-file": MESSAGE},
    },
    {
        "name": "after --, an input and an output that start with -",
        "files": {"-in": BODY, "ZOREK.ENV": ENV},
        "args": ["--", "-in", "-out"],
        "stdout": START + DONE,
        "after": {"-out": MESSAGE},
        "same_as": {"-in": "-in"},
    },
    {
        "name": "./-file reaches the body without --",
        "files": {"-file": BODY, "ZOREK.ENV": ENV},
        "args": ["./-file"],
        "stdout": START + DONE,
        "after": {"-file": MESSAGE},
    },
    {
        "name": "a lone - names a file, as ./- does",
        "files": {"-": BODY, "ZOREK.ENV": ENV},
        "args": ["-", "out.txt"],
        "stdout": START + DONE,
        "after": {"out.txt": MESSAGE},
        "same_as": {"-": "-"},
    },
    {
        "name": "-- --help runs on the file named --help",
        "files": {"--help": BODY, "ZOREK.ENV": ENV},
        "args": ["--", "--help"],
        "stdout": START + DONE,
        "after": {"--help": MESSAGE},
    },
    {
        "name": "only the first -- ends the options: a second one names the output",
        "files": {"in.txt": BODY, "ZOREK.ENV": ENV},
        "args": ["--", "in.txt", "--"],
        "stdout": START + DONE,
        "after": {"--": MESSAGE},
        "same_as": {"in.txt": "in.txt"},
    },
    {
        "name": "-- alone names no file: the usage",
        "args": ["--"],
        "stdout": BANNER + b"No Parameters on command line\x07\r\n" + USAGE,
        "stderr": b"zorek: missing input file name\nTry 'zorek --help'.\n",
        "exit": 1,
    },
    # --- anything else that starts with - is refused before anything is touched ---------
    *[refused(f"unknown option {' '.join(args)}", args, b"unknown option '" + option + b"'")
      for args, option in [
          (["-v"], b"-v"),
          (["-V"], b"-V"),
          (["--bogus"], b"--bogus"),
          (["--help=full"], b"--help=full"),
          (["-hv"], b"-hv"),
          (["-", "-x"], b"-x"),
          (["in.txt", "-x"], b"-x"),
          (["-v", "--", "in.txt"], b"-v"),
          (["--help", "--bogus"], b"--bogus"),
      ]],
    # --- --help, -h and --version stand alone ---------------------------------------------
    *[refused(f"{' '.join(args)} is refused", args, problem) for args, problem in [
        (["--help", "extra"], b"unexpected argument 'extra' with --help"),
        (["in.txt", "--help"], b"unexpected argument 'in.txt' with --help"),
        (["--version", "--help"], b"unexpected argument '--help' with --version"),
        (["-h", "--"], b"unexpected argument '--' with -h"),
    ]],
    {
        # It used to run on a body named --help; now nothing is touched.
        "name": "--help before an output name leaves a file named --help alone",
        "files": {"--help": BODY, "ZOREK.ENV": ENV},
        "args": ["--help", "out.txt"],
        "stdout": b"",
        "stderr": b"zorek: unexpected argument 'out.txt' with --help\n" + TRY_HELP,
        "exit": 1,
        "same_as": {"--help": "--help"},
        "absent": ["out.txt", "Zorek.Tmp"],
    },
    {
        "name": "--help starts with the usage, in LF lines",
        "args": ["--help"],
        "stdout_prefix": HELP_USAGE,
        "stderr": b"",
    },
    {
        "name": "-h starts with the usage, in LF lines",
        "args": ["-h"],
        "stdout_prefix": HELP_USAGE,
        "stderr": b"",
    },
    {
        "name": "--version names the version, the licence, then the banner, in LF lines",
        "args": ["--version"],
        "stdout": VERSION,
        "stderr": b"",
    },
    # --- a reader that quit is no failure; a full disk is ----------------------------------
    *[{
        "name": f"{option} into a closed pipe ends 0 without a word",
        "args": [option],
        "stdout_to": "closed pipe",
        "stderr": b"",
    } for option in ["--help", "--version"]],
    {
        "name": "--help onto a full disk is told and ends 1",
        "args": ["--help"],
        "stdout_to": "/dev/full",
        "stderr": b"zorek: standard output: No space left on device\n",
        "exit": 1,
    },
]
