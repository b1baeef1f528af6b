#!/usr/bin/env python3
"""The BID counter under faults, kills and sharing.

    python3 test_counter.py --zorek /path/to/zorek [--shim LIB]

- every call of the counter's update (the lock, the open and read of the counter, the new
  file, its write, flush, close and rename, the directory's flush) fails in turn, and in turn
  the run is killed just before it: the counter then holds the old number or the new one,
  never anything else, and a run that failed shows its run-time error with the output
  restored;
- EIO and EACCES at the counter's open: a run-time error with that number, the counter as it
  was, the output restored;
- a counter symlinked from two setups, 16 runs at once across both: 16 distinct BIDs, and
  the links are still links to the one counter;
- the same for a counter hard-linked into six setups, and every step of its update (written in
  place, so that every name sees it) faulted and killed in turn: both names then hold the old
  number or the new one.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults"))
import faultlib as fl  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.checks import run_checks  # noqa: E402
from support.scratch import read, run_environment  # noqa: E402

OLD, NEW = b"41\r\n", b"42\r\n"
O_PATH = getattr(os, "O_PATH", 0o10000000)
BODY = b"body line 1\r\nbody line 2\r\n"
TEMPLATE = b"BID $B\r\n$I"
RESTORED = b"Save to zorek.tmp ->out.txt"


def fixture(root, name, hard_linked=False):
    """A run directory with its setup in env/; `hard_linked`: the counter has a second name in
    another setup, other/."""
    directory = os.path.join(root, name)
    os.makedirs(os.path.join(directory, "env"))
    for path, data in (("in.txt", BODY), ("env/ZOREK.ENV", TEMPLATE), ("env/zorek.bid", OLD)):
        with open(os.path.join(directory, path), "wb") as f:
            f.write(data)
    if hard_linked:
        os.makedirs(os.path.join(directory, "other"))
        os.link(os.path.join(directory, "env", "zorek.bid"),
                os.path.join(directory, "other", "zorek.bid"))
    return directory


def run(zorek, directory, env):
    process = subprocess.run([zorek, "in.txt", "out.txt"], cwd=directory, env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    return process.returncode, process.stdout


def counter_calls(zorek, shim, root, hard_linked=False):
    """The calls of a clean run that touch the counter's directory, as (op, number, target,
    looks): `looks` for an open that only looks at an entry (O_PATH), faulted all the same."""
    directory = fixture(root, "clean-linked" if hard_linked else "clean", hard_linked)
    log = os.path.join(root, "clean.log")
    env = fl.run_environment(directory, shim, log=log)
    code, stdout = run(zorek, directory, env)
    if code != 0 or read(os.path.join(directory, "env", "zorek.bid")) != NEW:
        raise SystemExit(f"clean run failed: exit {code}, {stdout!r}")
    env_dir = os.path.join(directory, "env")
    calls = [(c, c.op == "open" and bool(int(c.detail.partition("=")[2] or "0", 0) & O_PATH))
             for c in fl.parse_log(log)]
    # The look at the setup directory on the way is shared with the template's open.
    return [(c.op, c.number, c.target.replace(directory + "/", ""), looks)
            for c, looks in calls if env_dir in c.target and c.op != "conwrite"
            and not (looks and c.target.rstrip("/") == env_dir)
            and not c.target.endswith("ZOREK.ENV") and not c.target.endswith("zorek.sct")]


def check_after(label, directory, code, stdout, killed, hard_linked=False):
    problems = []
    counter = read(os.path.join(directory, "env", "zorek.bid"))
    if counter not in (OLD, NEW):
        problems.append(f"counter holds {counter!r}")
    if hard_linked:
        other = read(os.path.join(directory, "other", "zorek.bid"))
        if other != counter:
            problems.append(f"the counter's other name holds {other!r}, this one {counter!r}")
    output = read(os.path.join(directory, "out.txt"))
    if killed:
        if read(os.path.join(directory, "in.txt")) != BODY:
            problems.append("the input was touched")
    elif code == 0:
        if counter != NEW or output != b"BID 0041\r\n" + BODY + b"\r\n":
            problems.append(f"done, but counter {counter!r} and output {output!r}")
    else:
        if not fl.RUNTIME_LINE.search(stdout) or RESTORED not in stdout:
            problems.append(f"exit {code} without the run-time error and the restore: {stdout!r}")
        if output != BODY:
            problems.append(f"output not restored: {output!r}")
    leftovers = [n for n in os.listdir(os.path.join(directory, "env"))
                 if n.startswith("zorek.bid.")]
    if leftovers and not killed:
        problems.append(f"replacement left behind: {leftovers}")
    return [f"{label}: {p}" for p in problems]


def faults_and_kills(zorek, shim, root, hard_linked=False):
    problems = []
    calls = counter_calls(zorek, shim, root, hard_linked)
    ops = {op for op, *_ in calls}
    steps = ("flock", "open", "read", "write", "fsync", "close")
    for expected in steps if hard_linked else steps + ("mkostemp", "rename"):
        if expected not in ops:
            problems.append(f"the clean run made no {expected} in the counter's directory")
    index = 0
    for op, number, target, _ in calls:
        errnos = ["EIO", "ENOSPC", "EACCES"] + (["short"] if op == "write" else [])
        for action in errnos + ["SIGKILL"]:
            index += 1
            directory = fixture(root, f"run{index}", hard_linked)
            env = fl.run_environment(directory, shim, plan=f"{op}:{number}:{action}")
            code, stdout = run(zorek, directory, env)
            killed = action == "SIGKILL"
            if killed and code != -signal.SIGKILL:
                problems.append(f"{op} {number} ({target}) {action}: not killed, exit {code}")
            problems += check_after(f"{op} {number} ({target}) {action}", directory, code,
                                    stdout, killed, hard_linked)
            shutil.rmtree(directory)
    return problems, index


def open_errors(zorek, shim, root):
    problems = []
    calls = counter_calls(zorek, shim, root)
    opens = [n for op, n, t, looks in calls
             if op == "open" and t.endswith("zorek.bid") and not looks]
    for action, number in (("EIO", 160), ("EACCES", 5)):
        directory = fixture(root, f"open-{action}")
        env = fl.run_environment(directory, shim, plan=f"open:{opens[0]}:{action}")
        code, stdout = run(zorek, directory, env)
        match = fl.RUNTIME_LINE.search(stdout)
        label = f"{action} at the counter's open"
        if code != number or not match or int(match.group(1)) != number:
            problems.append(f"{label}: exit {code}, console {stdout!r}")
        if b"Not found" in stdout or b"Creating" in stdout:
            problems.append(f"{label}: taken for a missing counter")
        if read(os.path.join(directory, "env", "zorek.bid")) != OLD:
            problems.append(f"{label}: counter changed")
        if read(os.path.join(directory, "out.txt")) != BODY or RESTORED not in stdout:
            problems.append(f"{label}: output not restored")
        shutil.rmtree(directory)
    return problems


def draw_at_once(zorek, root, setups, count, first):
    """`count` runs at once, spread over the setups; problems unless each drew a BID of its
    own, from `first` on."""
    runs = []
    for i in range(count):
        run_dir = os.path.join(root, f"run{i}")
        os.makedirs(run_dir)
        with open(os.path.join(run_dir, "in.txt"), "wb") as f:
            f.write(b"body\r\n")
        env = run_environment(ZOENV=setups[i % len(setups)] + "/", ZOTMP=run_dir + "/")
        runs.append((run_dir, subprocess.Popen([zorek, "in.txt", "out.txt"], cwd=run_dir,
                                               env=env, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL)))
    problems = []
    bids = []
    for run_dir, process in runs:
        if process.wait(timeout=30) != 0:
            problems.append(f"{run_dir} exited {process.returncode}")
        bids.append(read(os.path.join(run_dir, "out.txt")))
    if sorted(bids) != sorted(b"%04d\r\n" % n for n in range(first, first + count)):
        problems.append(f"BIDs {sorted(bids)!r} are not {count} distinct ones from {first:04d}")
    return problems


def make_setup(root, name):
    env_dir = os.path.join(root, name)
    os.makedirs(env_dir)
    with open(os.path.join(env_dir, "ZOREK.ENV"), "wb") as f:
        f.write(b"$B\r\n")
    return env_dir


def shared_through_links(zorek, root):
    shared = os.path.join(root, "shared")
    os.makedirs(shared)
    with open(os.path.join(shared, "zorek.bid"), "wb") as f:
        f.write(b"100\r\n")
    setups = []
    for name, target in (("setupA", "../shared/zorek.bid"),
                         ("setupB", os.path.join(shared, "zorek.bid"))):
        setups.append(make_setup(root, name))
        os.symlink(target, os.path.join(setups[-1], "zorek.bid"))
    problems = draw_at_once(zorek, root, setups, 16, 100)
    if read(os.path.join(shared, "zorek.bid")) != b"116\r\n":
        problems.append(f"shared counter holds {read(os.path.join(shared, 'zorek.bid'))!r}")
    for env_dir in setups:
        if not os.path.islink(os.path.join(env_dir, "zorek.bid")):
            problems.append(f"{env_dir}/zorek.bid is no longer a link")
    return problems


def shared_through_hard_links(zorek, root):
    os.makedirs(root)
    setups = []
    for i in range(6):
        setups.append(make_setup(root, f"setup{i}"))
        counter = os.path.join(setups[-1], "zorek.bid")
        if i == 0:
            with open(counter, "wb") as f:
                f.write(b"100\r\n")
        else:
            os.link(os.path.join(setups[0], "zorek.bid"), counter)
    problems = draw_at_once(zorek, root, setups, 18, 100)
    inode = os.stat(os.path.join(setups[0], "zorek.bid")).st_ino
    for env_dir in setups:
        name = os.path.join(env_dir, "zorek.bid")
        if read(name) != b"118\r\n" or os.stat(name).st_ino != inode:
            problems.append(f"{name} holds {read(name)!r}, or is no longer the one counter")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")
    args = parser.parse_args()
    zorek = os.path.abspath(args.zorek)
    shim = fl.find_shim(zorek, args.shim)
    root = tempfile.mkdtemp(prefix="zorek-counter-")

    def every_step():
        return faults_and_kills(zorek, shim, os.path.join(root, "faults"))[0]

    checks = [
        ("a fault or a kill at every step of the update: the old number or the new one",
         every_step, ()),
        ("EIO and EACCES at the counter's open: run-time error, counter unchanged",
         open_errors, (zorek, shim, os.path.join(root, "open"))),
        ("a counter linked from two setups: 16 runs at once draw 16 distinct BIDs",
         shared_through_links, (zorek, os.path.join(root, "links"))),
        ("a counter hard-linked into six setups: 18 runs at once draw 18 distinct BIDs",
         shared_through_hard_links, (zorek, os.path.join(root, "hard-links"))),
        ("a hard-linked counter, a fault or a kill at every step: the old number or the new one",
         lambda: faults_and_kills(zorek, shim, os.path.join(root, "linked-faults"), True)[0],
         ()),
    ]
    try:
        return run_checks(checks)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
