#!/usr/bin/env python3
"""Inputs and temp files the tables cannot set up: a named pipe as the input, two runs that
share one temp directory, a break while a template error restores a large output, and a
separate output longer than the message when the run is killed at a question.

    python3 test_shared_and_piped.py --zorek /path/to/zorek
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402
from support.scratch import read, run_environment, write  # noqa: E402

CHECKS = Checks()
check = CHECKS.check


def named_pipe_input(zorek, base):
    """A pipe is read to its end; opened for writing too it would never reach it."""
    write(os.path.join(base, "ZOREK.ENV"), b"[$I]\r\n")
    fifo = os.path.join(base, "body.fifo")
    os.mkfifo(fifo)

    def feed():
        with open(fifo, "wb") as f:
            f.write(b"piped body\r\n")

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    try:
        result = subprocess.run([zorek, "body.fifo", "out.txt"], cwd=base, env=run_environment(),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        code = result.returncode
    except subprocess.TimeoutExpired:
        code = "timeout"
    check("a named pipe as the input is read to its end", code == 0, "exit %r" % (code,))
    if code == 0:
        check("the piped body is in the output", read(os.path.join(base, "out.txt"))
              == b"[piped body\r\n]\r\n")


def shared_temp_directory(zorek, base):
    """A run restoring its output gets its own body back, even after another run has put its
    copy at the shared temp path."""
    temp_dir = os.path.join(base, "tmp") + "/"
    os.mkdir(temp_dir)
    write(os.path.join(base, "ZOREK.ENV"), b"T:$@\r\n")
    write(os.path.join(base, "a.txt"), b"BODY OF A\r\n")
    write(os.path.join(base, "b.txt"), b"BODY OF B\r\n")
    env = run_environment(ZOTMP=temp_dir)
    first = subprocess.Popen([zorek, "a.txt"], cwd=base, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE)
    deadline = time.time() + 10
    # Wait until the first run is at its question, so its copy is staged.
    seen = b""
    while b"To     :" not in seen and time.time() < deadline:
        seen += os.read(first.stdout.fileno(), 4096)
    second = subprocess.run([zorek, "b.txt"], cwd=base, env=env, input=b"x\r\n",
                            capture_output=True, timeout=10)
    first.stdin.write(b"\x03")
    first.stdin.close()
    first.wait(timeout=10)
    check("the second run finishes", second.returncode == 0, "exit %d" % second.returncode)
    check("the first run ends as a break", first.returncode == 255, "exit %d" % first.returncode)
    check("the first run's input holds its own body again",
          read(os.path.join(base, "a.txt")) == b"BODY OF A\r\n", repr(read(os.path.join(base,
                                                                                    "a.txt"))))


def break_during_abort_restore(zorek, base):
    """A break while a template error writes a large body back must not stop the copy."""
    write(os.path.join(base, "ZOREK.ENV"), b"$Q\r\n")
    body = (b"0123456789abcdef" * 64 + b"\r\n") * 200000  # about 200 MB
    write(os.path.join(base, "big.txt"), body)
    out = os.path.join(base, "out.txt")
    process = subprocess.Popen([zorek, "big.txt", "out.txt"], cwd=base, env=run_environment(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline and process.poll() is None:
        if os.path.exists(out) and os.path.getsize(out) > 10 * 1024 * 1024:
            process.send_signal(signal.SIGINT)
            break
        time.sleep(0.001)
    process.wait(timeout=60)
    # The template error decided the end; the break that came while the body went back
    # changes neither the restore nor the exit code.
    check("a break during the restore leaves the template error's exit code",
          process.returncode == 1, "exit %d" % process.returncode)
    check("the output holds the whole body after the restore", read(out) == body,
          "output has %d of %d bytes" % (os.path.getsize(out), len(body)))


def killed_with_a_longer_output(zorek, base):
    """A separate output is cut when it is made: a run killed at a question after `$I` leaves
    what it wrote of the message, visibly short, and nothing of the old file after it."""
    body = b"".join(b"body line %06d\r\n" % i for i in range(12000))
    write(os.path.join(base, "in.txt"), body)
    write(os.path.join(base, "out.txt"), b"O" * 1000000)
    write(os.path.join(base, "ZOREK.ENV"), b"$I\r\nTo: $@\r\n")
    message = body + b"\r\nTo: "
    process = subprocess.Popen([zorek, "in.txt", "out.txt"], cwd=base, env=run_environment(),
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    seen = b""
    deadline = time.monotonic() + 10
    while b"To     :" not in seen and time.monotonic() < deadline:
        piece = os.read(process.stdout.fileno(), 4096)
        if not piece:
            break
        seen += piece
    process.kill()
    process.wait()
    process.stdin.close()
    process.stdout.close()
    check("the run reached the To question", b"To     :" in seen, repr(seen[-200:]))
    left = read(os.path.join(base, "out.txt"))
    check("the output holds a start of the message and nothing more",
          left is not None and message.startswith(left),
          "%d bytes, ending %r" % (len(left or b""), (left or b"")[-40:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)
    for case in (named_pipe_input, shared_temp_directory, break_during_abort_restore,
                 killed_with_a_longer_output):
        with tempfile.TemporaryDirectory() as base:
            CHECKS.group(case.__name__.replace("_", " "), case, zorek, base)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
