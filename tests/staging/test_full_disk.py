#!/usr/bin/env python3
"""A disk that fills up while a body is away.

    python3 test_full_disk.py --zorek /path/to/zorek

Needs root, to mount a small tmpfs; skipped otherwise. Each run rewrites in.txt in place and
waits at To; the disk is then filled to the last byte, so the expansion fails once the
message grows past the body it is written over.
- The body's own room was never given up, so the restore puts it back.
- When in.txt has also been made read-only meanwhile, the restore cannot put it back: the last
  lines name the kept copy, and the natural retry keeps it safe and says where it is; with
  room made, the command it shows brings the body back.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks, skip_suite  # noqa: E402
from support.scratch import read, run_environment  # noqa: E402

CHECKS = Checks()
check = CHECKS.check

BODY = bytes(range(256)).replace(b"\x1a", b"Z") * 1200  # about 300 KB
PUT_BACK = b"  to put it back: "


def environment(base):
    return run_environment(ZOTMP=base + "/")


def fill(path):
    """Writes until the disk takes nothing more."""
    with open(path, "wb", buffering=0) as f:
        block = b"\0" * 65536
        while block:
            try:
                f.write(block)
            except OSError:
                block = block[:len(block) // 2]


def run_on_full_disk(zorek, base, meanwhile=None):
    """One in-place run that waits at To while the disk is filled (and `meanwhile` is done);
    returns (exit code, console lines)."""
    with open(os.path.join(base, "ZOREK.ENV"), "wb") as f:
        f.write(b"To: $@\r\n$I\r\n")
    with open(os.path.join(base, "in.txt"), "wb") as f:
        f.write(BODY)
    first = subprocess.Popen([zorek, "in.txt"], cwd=base, env=environment(base),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    seen = b""
    deadline = time.time() + 10
    while b"To     :" not in seen and time.time() < deadline:
        seen += os.read(first.stdout.fileno(), 4096)
    fill(os.path.join(base, "filler"))
    if meanwhile:
        meanwhile()
    first.stdin.write(b"someone\r\n")
    first.stdin.close()
    seen += first.stdout.read()
    first.wait(timeout=10)
    return first.returncode, seen.split(b"\r\n")[:-1]


def kept_copies(base):
    return [n for n in os.listdir(base) if n.startswith("Zorek.Tmp.")]


def full_disk_at_expansion(zorek, base):
    code, lines = run_on_full_disk(zorek, base)
    check("full disk: the expansion fails with 101", code == 101, f"exit {code}")
    check("full disk: the restore puts the body back",
          lines[-2:] == [b"Save to zorek.tmp ->in.txt", b"Runtime error 101 at 0210:0003."]
          and read(os.path.join(base, "in.txt")) == BODY, repr(lines[-3:]))
    check("full disk: no kept copy is left", kept_copies(base) == [], repr(kept_copies(base)))
    os.remove(os.path.join(base, "filler"))


def full_disk_at_restore(zorek, base):
    inside = os.path.join(base, "in.txt")
    first_code, lines = run_on_full_disk(zorek, base, lambda: os.chmod(inside, 0o444))
    # The user makes the file writable again, as the retry must open it to read and write.
    os.chmod(inside, 0o644)
    filler = os.path.join(base, "filler")
    kept = [n for n in kept_copies(base) if not n.endswith(".for")]
    check("the run ends with a failure", first_code not in (0, 255), f"exit {first_code}")
    check("the restore says it could not write", b"Disk write error\x07" in lines,
          repr(lines[-6:]))
    check("one kept copy holds the body", len(kept) == 1 and read(os.path.join(base, kept[0]))
          == BODY, repr(kept))
    if len(kept) != 1:
        return
    copy = os.path.join(base, kept[0]).encode()
    naming = [i for i, line in enumerate(lines) if line == b"The body of in.txt is kept in " + copy]
    check("the last lines name the copy that holds the body",
          naming and len(lines) - naming[0] <= 4, repr(lines[-5:]))

    before = {n: read(os.path.join(base, n)) for n in os.listdir(base) if n != "filler"}
    retry = subprocess.run([zorek, "in.txt"], cwd=base, env=environment(base),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    retry_lines = retry.stdout.split(b"\r\n")
    lead = (b"A run that did not finish left the body of " + os.path.join(base, "in.txt").encode()
            + b" in " + copy)
    check("the retry names the copy and the file it is for", lead in retry_lines,
          repr(retry_lines[-6:]))
    check("the retry is held back with exit 1", retry.returncode == 1, f"exit {retry.returncode}")
    after = {n: read(os.path.join(base, n)) for n in os.listdir(base) if n != "filler"}
    check("the retry touches nothing", after == before)

    os.remove(filler)
    command = [line for line in retry_lines if line.startswith(PUT_BACK)]
    if command:
        subprocess.run(["sh", "-c", command[0][len(PUT_BACK):].decode()], cwd=base)
    check("the shown command puts the body back", read(os.path.join(base, "in.txt")) == BODY)
    left = sorted(n for n in os.listdir(base) if n.startswith("Zorek.Tmp."))
    check("and clears the copy", left == [], repr(left))
    again = subprocess.run([zorek, "in.txt"], cwd=base, env=environment(base),
                           input=b"someone\r\n", capture_output=True, timeout=10)
    check("the next run goes ahead", again.returncode == 0
          and read(os.path.join(base, "in.txt")) == b"To: someone\r\n" + BODY + b"\r\n",
          f"exit {again.returncode}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)
    if os.geteuid() != 0 or shutil.which("mount") is None:
        skip_suite("a small tmpfs needs root")
    base = tempfile.mkdtemp(prefix="zorek-full-")
    # Room for the body, its copy and a little: the disk fills while the body is away.
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", base],
                             capture_output=True)
    if mounted.returncode != 0:
        os.rmdir(base)
        skip_suite(f"mount failed: {mounted.stderr.decode().strip()}")
    try:
        full_disk_at_expansion(zorek, base)
        full_disk_at_restore(zorek, base)
    finally:
        subprocess.run(["umount", base])
        os.rmdir(base)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
