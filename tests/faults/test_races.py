#!/usr/bin/env python3
"""Two runs sharing one temp directory: a run reads its own body, even when another run puts
its copy at the shared temp path in the middle of the first run's staging.

    python3 test_races.py --zorek BIN --shim LIB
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

import faultlib

CHECKS = Checks()
check = CHECKS.check


def other_run_inside_staging(zorek, shim, base, plan, where):
    """Run A is held at `plan` (a point after its copy is made); run B, sharing ZOTMP, runs
    whole meanwhile. A must still write its own body."""
    env_dir = os.path.join(base, "env")
    temp_dir = os.path.join(base, "tmp") + "/"
    os.makedirs(env_dir)
    os.makedirs(temp_dir)
    write(os.path.join(env_dir, "ZOREK.ENV"), b"$I\r\n")
    write(os.path.join(base, "a.txt"), b"BODY OF A\r\n")
    write(os.path.join(base, "b.txt"), b"BODY OF B\r\n")
    log = os.path.join(base, "a.log")
    env = faultlib.run_environment(base, shim, plan=plan, log=log, extra={"ZOTMP": temp_dir})
    first = subprocess.Popen([zorek, "a.txt"], cwd=base, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    op, number = plan.split(":")[:2]
    held_line = ("\n%s %s " % (op, number)).encode()
    deadline = time.time() + 20
    held = False
    while time.time() < deadline and first.poll() is None:
        # The library logs a call before it sleeps in front of it.
        if os.path.exists(log) and held_line in b"\n" + read(log):
            held = True
            break
        time.sleep(0.01)
    second_env = dict(env, FAULT_PLAN="")
    second_env.pop("FAULT_LOG", None)
    second = subprocess.run([zorek, "b.txt"], cwd=base, env=second_env, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=30)
    first.wait(timeout=30)
    check("%s: run A was held there" % where, held)
    check("%s: both runs end well" % where, first.returncode == 0 and second.returncode == 0,
          "exit codes %d and %d" % (first.returncode, second.returncode))
    check("%s: run A wrote its own body" % where,
          read(os.path.join(base, "a.txt")) == b"BODY OF A\r\n\r\n",
          repr(read(os.path.join(base, "a.txt"))))
    check("%s: run B wrote its own body" % where,
          read(os.path.join(base, "b.txt")) == b"BODY OF B\r\n\r\n",
          repr(read(os.path.join(base, "b.txt"))))


# Points of run A's staging after its copy is whole: the flush of the copy, the rename onto
# the temp path, and the flush of the directory after it (the copy is opened around these).
POINTS = [
    ("fsync:1:delay=1500000", "while the copy is flushed"),
    ("rename:1:delay=1500000", "just before the copy is put in place"),
    ("fsync:2:delay=1500000", "just after the copy is put in place"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")
    args = parser.parse_args()
    zorek = os.path.abspath(args.zorek)
    shim = faultlib.find_shim(zorek, args.shim)
    for plan, where in POINTS:
        with tempfile.TemporaryDirectory() as base:
            CHECKS.group(where, other_run_inside_staging, zorek, shim, base, plan, where)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
