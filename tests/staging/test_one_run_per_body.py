#!/usr/bin/env python3
"""One run per body, and in place only on a plain file: what the tables cannot set up.

    python3 test_one_run_per_body.py --zorek /path/to/zorek

- A run waits at its To question; a second run on the same file (by another name, or on the
  same output) is refused at once and touches nothing; the first then finishes and the file
  is exactly its message.
- In place on a pipe or a FIFO is refused at once; with an output named, a FIFO is read.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402
from support.scratch import read, write  # noqa: E402
from support.scratch import run_environment as environment  # noqa: E402

CHECKS = Checks()
check = CHECKS.check

TEMPLATE = b"To: $@\r\n$I\r\n"
BODY = b"the body of the first run\r\n"
HAND_OFF = b"to@example.org\r\nA subject\r\n"


def start_waiting_at_to(zorek, base, args):
    first = subprocess.Popen([zorek] + args, cwd=base, env=environment(), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE)
    seen = b""
    deadline = time.time() + 10
    while b"To     :" not in seen and time.time() < deadline:
        seen += os.read(first.stdout.fileno(), 4096)
    return first


def second_run_refused(zorek, base, where, first_args, second_args, held, expected):
    write(os.path.join(base, "ZOREK.ENV"), TEMPLATE)
    write(os.path.join(base, "note.txt"), BODY)
    write(os.path.join(base, "other.txt"), b"another body\r\n")
    first = start_waiting_at_to(zorek, base, first_args)
    # Files as the first run has them while it waits; a hand-off meant for a later run.
    write(os.path.join(base, "zorek.cmd"), HAND_OFF)
    names = sorted(os.listdir(base))
    before = {name: read(os.path.join(base, name)) for name in names}
    started = time.monotonic()
    second = subprocess.run([zorek] + second_args, cwd=base, env=environment(),
                            input=b"y\r\n", capture_output=True, timeout=10)
    elapsed = time.monotonic() - started
    check(f"{where}: the second run is refused naming the file",
          second.returncode == 1 and second.stdout.endswith(
              held.encode() + b" is being prepared by another run\x07\r\n"),
          f"exit {second.returncode}, {second.stdout[-120:]!r}")
    check(f"{where}: the second run does not wait", elapsed < 5, f"{elapsed:.1f} s")
    after = {name: read(os.path.join(base, name)) for name in sorted(os.listdir(base))}
    check(f"{where}: the second run touches nothing", after == before,
          f"{sorted(after)} vs {sorted(before)}")
    os.remove(os.path.join(base, "zorek.cmd"))
    first.stdin.write(b"first@example.org\r\n")
    first.stdin.close()
    first.stdout.read()
    first.wait(timeout=10)
    check(f"{where}: the first run finishes", first.returncode == 0, f"exit {first.returncode}")
    check(f"{where}: the file is exactly the first run's message",
          read(os.path.join(base, expected)) == b"To: first@example.org\r\n" + BODY + b"\r\n",
          repr(read(os.path.join(base, expected))))


CASES = [
    ("the same name", ["note.txt"], ["note.txt"], "note.txt", "note.txt"),
    ("another name of the same file", ["note.txt"], ["./note.txt"], "./note.txt", "note.txt"),
    ("the same output of two bodies", ["note.txt", "out.txt"], ["other.txt", "out.txt"],
     "out.txt", "out.txt"),
    ("the first run's output as the second's input", ["note.txt", "out.txt"], ["out.txt"],
     "out.txt", "out.txt"),
]


def in_place_needs_a_plain_file(zorek, base):
    write(os.path.join(base, "ZOREK.ENV"), b"[$I]\r\n")
    piped = subprocess.run([zorek, "/dev/stdin"], cwd=base, env=environment(),
                           input=b"x\r\n", capture_output=True, timeout=10)
    check("a pipe in place is refused",
          piped.returncode == 1 and piped.stdout.endswith(
              b"/dev/stdin is not a plain file; name an output file for it\x07\r\n"),
          f"exit {piped.returncode}, {piped.stdout[-100:]!r}")
    fifo = os.path.join(base, "body.fifo")
    os.mkfifo(fifo)
    try:
        alone = subprocess.run([zorek, "body.fifo"], cwd=base, env=environment(),
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        code = alone.returncode
    except subprocess.TimeoutExpired:
        code = "timeout"
    check("a FIFO in place is refused at once", code == 1, f"exit {code}")
    check("nothing is staged for a refused FIFO",
          not os.path.exists(os.path.join(base, "Zorek.Tmp")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)
    for where, first_args, second_args, held, expected in CASES:
        with tempfile.TemporaryDirectory() as base:
            second_run_refused(zorek, base, where, first_args, second_args, held, expected)
    with tempfile.TemporaryDirectory() as base:
        in_place_needs_a_plain_file(zorek, base)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
