#!/usr/bin/env python3
"""SIGKILL at random points of a large in-place run, many times over, each run followed by a
second one in the same directories, as a user would retry.

    python3 test_kills.py --zorek BIN [--shim LIB] [--kills N] [--seed N] [-v]

After each kill and its second run the body's bytes exist whole in in.txt, in the finished
message there, or in a kept copy that the second run named (with the file it is for); the
second run then changes nothing, and the command it shows puts the body back. The temp
directory is shared by all the runs and must not grow: after every round it holds Zorek.Tmp
and no other file.
"""

import argparse
import os
import random
import re
import signal
import subprocess
import sys
import time

import faultlib as fl

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402
from support.scratch import read, run_environment  # noqa: E402

BODY = fl.make_body(48 * 1024 * 1024, ctrl_z_tail=False)
TEMPLATE = b"BID $B\r\n$I\r\n--\r\n"
MESSAGE = re.compile(rb"BID \d{4}\r\n")


def environment(directory):
    return run_environment(ZOENV=os.path.join(directory, "env") + "/",
                           ZOTMP=os.path.join(directory, "tmp") + "/")


def holds_message(data):
    match = data is not None and MESSAGE.match(data)
    return bool(match) and data[match.end():] == BODY + b"\r\n--\r\n"


def run(zorek, directory):
    return subprocess.run([zorek, "in.txt"], cwd=directory, env=environment(directory),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def one_round(zorek, directory, delay):
    """Kills a run after `delay` seconds, then runs again; (problems, what the kill left)."""
    problems = []
    in_path = os.path.join(directory, "in.txt")
    temp = os.path.join(directory, "tmp")
    with open(in_path, "wb") as f:
        f.write(BODY)
    process = subprocess.Popen([zorek, "in.txt"], cwd=directory, env=environment(directory),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(delay)
    process.send_signal(signal.SIGKILL)
    process.wait()
    left = read(in_path)
    kept = sorted(n for n in os.listdir(temp) if fl.KEPT_COPY.fullmatch(n)
                  and read(os.path.join(temp, n + ".for")) is not None)
    # A copy whose note outlived its run while the body was home anyway (in.txt not cut yet)
    # is cleared by the next run without a word.
    if left == BODY:
        where = "in.txt untouched" + (", a stale note" if kept else "")
    elif kept:
        where = "a kept copy"
    elif holds_message(left):
        where = "the message finished"
    else:
        return [f"NO FILE HOLDS THE BODY: in.txt {len(left or b'')} bytes,"
                f" tmp holds {sorted(os.listdir(temp))}"], "lost"
    second = run(zorek, directory)
    lines = fl.console_lines(second.stdout)
    if where == "a kept copy":
        copy = os.path.join(temp, kept[0])
        if read(copy) != BODY:
            problems.append(f"the kept copy holds {len(read(copy) or b'')} bytes, not the body")
        lead = fl.LEFT_LINE + in_path.encode() + b" in " + copy.encode()
        if second.returncode != 1 or lead not in lines or not lines[-1].endswith(
                b" is left as it is until that copy is put back or cleared\x07"):
            problems.append(f"second run: exit {second.returncode}, {lines[-4:]!r}")
        if read(in_path) != left:
            problems.append("the second run changed in.txt though a copy of its body was left")
        put_back = [line for line in lines if line.startswith(fl.PUT_BACK)]
        if put_back:
            subprocess.run(["sh", "-c", put_back[0][len(fl.PUT_BACK):].decode()],
                           cwd=directory, check=False)
        if read(in_path) != BODY:
            problems.append("the shown command did not put the body back")
    elif second.returncode != 0:
        problems.append(f"second run after '{where}': exit {second.returncode},"
                        f" {lines[-3:]!r}")
    # Nothing grows: only Zorek.Tmp stays in the shared temp directory.
    if where != "a kept copy" and second.returncode == 0:
        rest = sorted(os.listdir(temp))
        if rest != ["Zorek.Tmp"]:
            problems.append(f"the temp directory holds {rest} after the second run")
    return problems, where


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")  # accepted with the other fault tests; not used
    parser.add_argument("--kills", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1205)
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    zorek = os.path.abspath(args.zorek)
    started = time.monotonic()
    root = fl.scratch_root(4 * len(BODY))
    try:
        directory = os.path.join(root, "run")
        os.makedirs(os.path.join(directory, "env"))
        os.makedirs(os.path.join(directory, "tmp"))
        with open(os.path.join(directory, "env", "ZOREK.ENV"), "wb") as f:
            f.write(TEMPLATE)
        with open(os.path.join(directory, "in.txt"), "wb") as f:
            f.write(BODY)
        timed = time.monotonic()
        clean = run(zorek, directory)
        span = time.monotonic() - timed
        suite = Checks()
        if not suite.check("a clean run", clean.returncode == 0 and holds_message(
                read(os.path.join(directory, "in.txt"))),
                f"exit {clean.returncode}, {clean.stdout[-200:]!r}"):
            return suite.finish()
        chance = random.Random(args.seed)
        failed = []
        seen = {}
        for index in range(args.kills):
            delay = chance.uniform(0, span * 1.1)
            problems, where = one_round(zorek, directory, delay)
            seen[where] = seen.get(where, 0) + 1
            failed += [f"kill {index} after {delay * 1000:.0f} ms ({where}): {problem}"
                       for problem in problems]
            if args.verbose and not problems:
                print(f"     kill {index} after {delay * 1000:.0f} ms: {where}")
        print(f"kills: {args.kills} SIGKILLs over a {span * 1000:.0f} ms in-place run of"
              f" {len(BODY) // (1024 * 1024)} MB, each followed by a second run; left: "
              + ", ".join(f"{where} {n}" for where, n in sorted(seen.items()))
              + f"; {time.monotonic() - started:.1f} s")
        suite.check("every kill leaves the body whole and the second run right", not failed,
                    failed)
        return suite.finish()
    finally:
        fl.remove_tree(root)


if __name__ == "__main__":
    sys.exit(main())
