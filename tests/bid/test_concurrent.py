#!/usr/bin/env python3
"""Runs that draw a BID at the same moment each get a BID of their own.

    python3 test_concurrent.py --zorek /path/to/zorek
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import run_checks  # noqa: E402
from support.scratch import run_environment  # noqa: E402

RUNS = 16
ROUNDS = 5
START = 100


def one_round(zorek, base):
    env_dir = os.path.join(base, "env") + "/"
    os.makedirs(env_dir, exist_ok=True)
    with open(env_dir + "ZOREK.ENV", "wb") as f:
        f.write(b"$B\r\n")
    with open(env_dir + "zorek.bid", "wb") as f:
        f.write(b"%d\r\n" % START)
    runs = []
    for i in range(RUNS):
        run_dir = os.path.join(base, "run%d" % i)
        os.makedirs(run_dir, exist_ok=True)
        with open(os.path.join(run_dir, "in.txt"), "wb") as f:
            f.write(b"body\r\n")
        env = run_environment(ZOENV=env_dir, ZOTMP=run_dir + "/")
        runs.append((run_dir, subprocess.Popen([zorek, "in.txt", "out.txt"], cwd=run_dir, env=env,
                                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)))
    bids = []
    problems = []
    for run_dir, process in runs:
        if process.wait(timeout=30) != 0:
            problems.append("%s exited %d" % (run_dir, process.returncode))
            continue
        with open(os.path.join(run_dir, "out.txt"), "rb") as f:
            bids.append(f.read())
    with open(env_dir + "zorek.bid", "rb") as f:
        counter = f.read()
    if len(set(bids)) != len(bids):
        problems.append("duplicate BIDs: %r" % sorted(bids))
    expected = sorted(b"%04d\r\n" % (START + i) for i in range(RUNS))
    if sorted(bids) != expected:
        problems.append("BIDs %r, expected %r" % (sorted(bids), expected))
    if counter != b"%d\r\n" % (START + RUNS):
        problems.append("counter holds %r, expected %d" % (counter, START + RUNS))
    leftovers = sorted(set(os.listdir(env_dir)) - {"ZOREK.ENV", "zorek.bid"})
    if leftovers:
        problems.append("files left beside the counter: %r" % leftovers)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)

    def checked_round():
        with tempfile.TemporaryDirectory() as base:
            return one_round(zorek, base)

    return run_checks([("round %d: %d runs at once draw %d different BIDs"
                        % (round_number + 1, RUNS, RUNS), checked_round, ())
                       for round_number in range(ROUNDS)])


if __name__ == "__main__":
    sys.exit(main())
