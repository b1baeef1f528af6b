#!/usr/bin/env python3
"""A device, a FIFO or a directory at each side-file name: refused at once with a clear
message, never opened for a read that waits; a SIGTERM sent meanwhile ends the run within a
second, and the body is safe.

    python3 test_not_regular.py --zorek /path/to/zorek
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.checks import run_checks  # noqa: E402
from support.scratch import run_environment  # noqa: E402

BODY = b"body line 1\r\nbody line 2\r\n"
TEMPLATE = b"BID $B\r\nTo: $@\r\n$I\r\n"
RESTORED = b"Save to zorek.tmp ->out.txt\r\n"
TO_PROMPT = b"To     :"

# name, where it lives, the refusal, what the run does next.
SIDE_FILES = [
    ("ZOREK.ENV", "env", b"/env/ZOREK.ENV is not a regular file\x07\r\n", "ends"),
    ("zorek.sct", "env", b"/env/ZOREK.SCT is not a regular file\x07\r\n", "asks"),
    ("zorek.cmd", ".", b"ZOREK.CMD is not a regular file\x07\r\n", "asks"),
    ("zorek.id", "env", b"/env/ZOREK.ID is not a regular file\x07\r\n", "asks"),
    ("zorek.bid", "env", b"/env/ZOREK.BID is not a regular file\x07\r\n", "restores"),
]
KINDS = ("/dev/zero", "FIFO", "directory")


def make(directory, name, where, kind):
    os.makedirs(os.path.join(directory, "env"))
    with open(os.path.join(directory, "in.txt"), "wb") as f:
        f.write(BODY)
    if name != "ZOREK.ENV":
        with open(os.path.join(directory, "env", "ZOREK.ENV"), "wb") as f:
            f.write(TEMPLATE)
    path = os.path.join(directory, where, name)
    if kind == "/dev/zero":
        os.symlink("/dev/zero", path)
    elif kind == "FIFO":
        os.mkfifo(path)
    else:
        os.mkdir(path)


def read_until_quiet(process, seconds, done=lambda seen: False):
    """What the run writes within `seconds`, or until it ends, or until `done(what it wrote)`."""
    seen = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not done(seen):
        ready, _, _ = select.select([process.stdout], [], [], deadline - time.monotonic())
        if not ready:
            break
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        seen += chunk
    return seen


def one_case(zorek, root, name, where, refusal, next_step, kind):
    directory = os.path.join(root, f"{name}-{kind.strip('/').replace('/', '-')}")
    make(directory, name, where, kind)
    env = run_environment(ZOENV=os.path.join(directory, "env") + "/")
    process = subprocess.Popen([zorek, "in.txt", "out.txt"], cwd=directory, env=env,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    problems = []
    try:
        # The ID list is read after a "?" at the To prompt; the other answers never come, so
        # the run waits at a prompt once it has refused the file.
        process.stdin.write(b"?\r" if name == "zorek.id" else b"")
        process.stdin.flush()
        # A run that goes on to the To prompt gets there after drawing a BID, whose counter is
        # flushed to the disk: on a busy disk that takes longer than the half second.
        if next_step == "asks":
            seen = read_until_quiet(
                process, 5.0, lambda seen: seen.endswith(TO_PROMPT) and refusal in seen)
        else:
            seen = read_until_quiet(process, 0.5)
        process.send_signal(signal.SIGTERM)
        sent = time.monotonic()
        seen += read_until_quiet(process, 1.0)
        try:
            code = process.wait(timeout=max(0.0, 1.0 - (time.monotonic() - sent)))
        except subprocess.TimeoutExpired:
            problems.append("still running a second after SIGTERM")
            process.kill()
            code = process.wait()
    finally:
        process.stdin.close()
        process.stdout.close()
    shown = seen.replace(directory.encode(), b"")
    if refusal not in shown:
        problems.append(f"no refusal {refusal!r} in {shown[-300:]!r}")
    expected_code = {"ends": 1, "restores": 1, "asks": 255}[next_step]
    if code != expected_code:
        problems.append(f"exit {code}, expected {expected_code}")
    if next_step == "asks" and not shown.endswith(TO_PROMPT + b"\r\n" + RESTORED):
        problems.append(f"not ended by the break at the To prompt: {shown[-200:]!r}")
    with open(os.path.join(directory, "in.txt"), "rb") as f:
        if f.read() != BODY:
            problems.append("in.txt changed")
    out = os.path.join(directory, "out.txt")
    if os.path.exists(out):
        with open(out, "rb") as f:
            if f.read() != BODY:
                problems.append("out.txt does not hold the body")
    shutil.rmtree(directory, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)
    root = tempfile.mkdtemp(prefix="zorek-special-")
    checks = [(f"{kind} at {name}: refused, SIGTERM ends the run, body safe", one_case,
               (zorek, root, name, where, refusal, next_step, kind))
              for name, where, refusal, next_step in SIDE_FILES for kind in KINDS]
    try:
        return run_checks(checks)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
