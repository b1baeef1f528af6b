#!/usr/bin/env python3
"""A power cut at every point where the disk could have stopped, replayed: each in-place run is
made on ext4 over a disk that logs every write and flush, and the disk is then rebuilt as it
stood at each flush (what a disk that drops unflushed writes keeps) and after each of a
sample of the writes, and, at a sample of flushes, as it might stand with only some of the
writes since that flush landed, in any order (what a disk that reorders its cache keeps); each
rebuilt disk is checked with e2fsck and mounted. At every point the counter holds the old
number or the new one, and the next run's advice, followed as printed, leaves the body whole
in the input or the input exactly the finished message, which this test works out itself.

    python3 test_power_cut.py --zorek build/zorek

Needs root, a loop device, mkfs.ext4 and e2fsck, and FUSE with the fusepy binding (Debian's
python3-fusepy) for the logging disk; skipped with a line saying what is missing otherwise.
The kernel's device mapper (dm-log-writes) would serve as well, but is not in every kernel;
FUSE and a loop device are.
"""

import argparse
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults"))
import faultlib as fl  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.checks import Checks, skip_suite  # noqa: E402
from support.scratch import read, run_environment, write  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DISK_SIZE = 24 << 20
OLD_COUNTER, NEW_COUNTER = b"41\r\n", b"42\r\n"
TEMPLATE = b"BID $B\r\nTo: $@\r\n$I\r\n--\r\n"
BROKEN_TEMPLATE = b"BID $B\r\nTo: $@\r\n$I\r\n$Q\r\n"
ANSWERS = b"ann@example.org\r"
MOST_WRITE_POINTS = 60
# Flush intervals replayed with only some of their writes landed, and orders tried in each.
REORDERED_INTERVALS = 6
ORDERS_PER_INTERVAL = 2
LEFT = re.compile(rb"A run that did not finish left the body of (\S+) in (\S+)\r\n")
FINISHED = re.compile(rb"A run that did not finish had written (\S+) whole")
PUT_BACK = re.compile(rb"  to put it back: ([^\r\n]+)\r\n")

CHECKS = Checks()


def missing_tools():
    if os.geteuid() != 0:
        return "root, for the loop device and the mounts"
    for tool in ("losetup", "mkfs.ext4", "e2fsck", "mount", "umount"):
        if shutil.which(tool) is None:
            return tool
    if not os.path.exists("/dev/fuse") or not os.path.exists("/dev/loop-control"):
        return "/dev/fuse and /dev/loop-control"
    probe = subprocess.run([sys.executable, "-c", "import sys; sys.path.append("
                            "'/usr/lib/python3/dist-packages'); import fusepy"],
                           capture_output=True)
    if probe.returncode != 0:
        return "the fusepy binding (Debian package python3-fusepy)"
    return None


def command(*args, check=True):
    done = subprocess.run(list(args), capture_output=True)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {done.stderr.decode().strip()}")
    return done


class LoggingDisk:
    """The FUSE logging disk, a loop device over it, and ext4 on that."""

    def __init__(self, base):
        self.base = base
        self.fuse = os.path.join(base, "fuse")
        self.mount = os.path.join(base, "fs")
        os.makedirs(self.fuse)
        os.makedirs(self.mount)
        self.daemon = subprocess.Popen([sys.executable, os.path.join(HERE, "logging_disk.py"),
                                        self.fuse, str(DISK_SIZE)],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(self.fuse, "disk")):
            if time.monotonic() > deadline or self.daemon.poll() is not None:
                raise RuntimeError("the logging disk did not start: "
                                   + self.daemon.stderr.read().decode(errors="replace"))
            time.sleep(0.05)
        self.loop = command("losetup", "-f", "--show",
                            os.path.join(self.fuse, "disk")).stdout.decode().strip()
        command("mkfs.ext4", "-q", "-F", self.loop)

    def mount_fs(self):
        # Commits every second: what a run removes reaches the journal soon, as on a busy disk,
        # while written data waits for the write-back.
        command("mount", "-o", "commit=1", self.loop, self.mount)

    def unmount_fs(self):
        command("umount", self.mount)

    def control(self, text):
        with open(os.path.join(self.fuse, "control"), "w") as f:
            f.write(text)

    def close(self):
        command("umount", self.mount, check=False)
        if getattr(self, "loop", None):
            command("losetup", "-d", self.loop, check=False)
        command("umount", self.fuse, check=False)
        self.daemon.wait(timeout=10)


def read_log(path):
    """The disk's start and its log: [(offset, bytes)] for a write, None for a flush."""
    with open(path, "rb") as f:
        size, count = struct.unpack("<QQ", f.read(16))
        start = f.read(size)
        log = []
        for _ in range(count):
            kind, offset, length = struct.unpack("<cQQ", f.read(17))
            log.append((offset, f.read(length)) if kind == b"W" else None)
    return start, log


def crash_points(log):
    """The log's lengths to rebuild the disk at: every flush, a sample of the writes, the end."""
    flushes = [i for i, entry in enumerate(log) if entry is None]
    writes = [i + 1 for i, entry in enumerate(log) if entry is not None]
    step = max(1, len(writes) // MOST_WRITE_POINTS)
    return sorted(set(flushes) | set(writes[::step]) | {len(log)})


class Scenario:
    """`killed_at`: the run is killed at that call (the fault library's plan) and the next run,
    on the same disk before the cut, judges what it left; the cut then comes after both."""

    def __init__(self, name, body, template, finishes, killed_at=None):
        self.name, self.body, self.template, self.finishes = name, body, template, finishes
        self.killed_at = killed_at

    def message(self):
        """The message the run must finish, worked out here: the template with the old counter's
        BID, the answer and the body."""
        if not self.finishes:
            return None
        return (b"BID 00" + OLD_COUNTER[:2] + b"\r\nTo: " + ANSWERS[:-1] + b"\r\n" + self.body
                + b"\r\n--\r\n")


def prepare(disk, scenario):
    """The run's directory on the mounted disk; the disk's state then is the log's start."""
    root = os.path.join(disk.mount, "run")
    for sub in ("env", "tmp"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    write(os.path.join(root, "in.txt"), scenario.body)
    write(os.path.join(root, "env", "ZOREK.ENV"), scenario.template)
    write(os.path.join(root, "env", "zorek.bid"), OLD_COUNTER)
    return root


def environment(root, **more):
    return run_environment(ZOENV=os.path.join(root, "env") + "/",
                           ZOTMP=os.path.join(root, "tmp") + "/", TZ="UTC", **more)


def run_zorek(zorek, root, answers, **more):
    return subprocess.run([zorek, "in.txt"], cwd=root, env=environment(root, **more),
                          input=answers, capture_output=True, timeout=60)


def killed_then_retried(zorek, root, scenario):
    """The run killed at `scenario.killed_at`, then the next run, which must know the finished
    message and clear its copy and note (all before the cut): what is wrong."""
    asan = run_environment().get("ASAN_OPTIONS", "")
    run_zorek(zorek, root, ANSWERS, LD_PRELOAD=fl.find_shim(zorek, None),
              FAULT_PLAN=scenario.killed_at,
              ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")
    retry = run_zorek(zorek, root, b"")
    problems = []
    if FINISHED.search(retry.stdout) is None or kept_copies(root):
        problems.append(f"the next run did not clear the finished run's copy: {retry.stdout!r}")
    if read(os.path.join(root, "in.txt")) != scenario.message():
        problems.append("the killed run's in.txt is not the finished message")
    return problems


def kept_copies(root):
    tmp = os.path.join(root, "tmp")
    return sorted(n for n in os.listdir(tmp) if re.fullmatch(r"Zorek\.Tmp\.[A-Za-z0-9]{6}", n))


def follow_retry(zorek, root, scenario, message):
    """The next run on the file, and its advice followed as printed: what is wrong after."""
    held = read(os.path.join(root, "in.txt"))
    retry = run_zorek(zorek, root, b"")
    target = os.path.join(root, "in.txt").encode()
    finished = FINISHED.search(retry.stdout)
    if finished is not None:
        # The retry says the run had finished the message: then it must be that message,
        # exactly, and the retry must have left it as it was.
        if finished.group(1) != target or held != message or read(
                os.path.join(root, "in.txt")) != held or retry.returncode != 1:
            return [f"the next run says in.txt was finished, but it holds {len(held or b'')}"
                    f" bytes (the message has {len(message or b'')}): {retry.stdout[-300:]!r}"]
        after = run_zorek(zorek, root, ANSWERS)
        if after.returncode != 0 or LEFT.search(after.stdout) or FINISHED.search(after.stdout):
            return [f"the run after the one that cleared the copy does not go on: exit"
                    f" {after.returncode}, {after.stdout[-300:]!r}"]
        return []
    named = LEFT.search(retry.stdout)
    if named is not None and named.group(1) == target:
        # A finished message offered to be replaced by the bare body: the retry did not know it.
        if message is not None and held == message:
            return ["in.txt is the finished message, and the next run offers to put the body"
                    f" back over it: {retry.stdout[-300:]!r}"]
        advice = PUT_BACK.search(retry.stdout)
        if advice is None:
            return [f"the next run names a copy but no way to put it back: {retry.stdout!r}"]
        done = subprocess.run(["sh", "-c", advice.group(1).decode()], cwd=root,
                              capture_output=True)
        now = read(os.path.join(root, "in.txt"))
        if done.returncode != 0 or now != scenario.body:
            return [f"the next run's advice {advice.group(1)!r} left in.txt with"
                    f" {len(now or b'')} bytes, not the body (exit {done.returncode})"]
        return []
    now = read(os.path.join(root, "in.txt"))
    if held in (scenario.body, message) and now in (scenario.body, message):
        return []
    return [f"in.txt holds {len(held or b'')} bytes, neither the body nor the message, and"
            f" the next run names no copy for it: {retry.stdout!r}"]


def look_at(zorek, image, mount, scenario, message):
    """What is wrong with the disk rebuilt in `image`, mounted where the run's disk was."""
    fsck = subprocess.run(["e2fsck", "-fy", image], capture_output=True)
    if fsck.returncode >= 4:
        return [f"e2fsck found what it cannot mend (exit {fsck.returncode})"]
    command("mount", "-o", "loop", image, mount)
    try:
        root = os.path.join(mount, "run")
        if not os.path.isdir(root):
            return []  # the cut came before the run's files were made
        problems = []
        counter = read(os.path.join(root, "env", "zorek.bid"))
        if counter not in (OLD_COUNTER, NEW_COUNTER):
            problems.append(f"the counter holds {counter!r}")
        held = read(os.path.join(root, "in.txt"))
        if held in (scenario.body, message) and not kept_copies(root):
            return problems
        return problems + follow_retry(zorek, root, scenario, message)
    finally:
        command("umount", mount, check=False)


def rebuilt(start, log, length):
    state = bytearray(start)
    for entry in log[:length]:
        if entry is not None:
            offset, data = entry
            state[offset:offset + len(data)] = data
    return state


def reordered_points(log, seed):
    """A sample of flush intervals, each with a few random subsets of its writes landed in a
    random order: [(first, end, landed)], the disk being as it stood at the flush before
    `first`, plus the writes `landed` (indices in first..end-1) in that order."""
    flushes = [i for i, entry in enumerate(log) if entry is None]
    bounds = [-1] + flushes + [len(log)]
    intervals = [(bounds[n] + 1, bounds[n + 1]) for n in range(len(bounds) - 1)
                 if bounds[n + 1] - bounds[n] - 1 >= 2]
    choose = random.Random(seed)
    if len(intervals) > REORDERED_INTERVALS:
        intervals = choose.sample(intervals, REORDERED_INTERVALS)
    points = []
    for first, end in sorted(intervals):
        for _ in range(ORDERS_PER_INTERVAL):
            writes = list(range(first, end))
            landed = choose.sample(writes, choose.randint(1, len(writes) - 1))
            choose.shuffle(landed)
            points.append((first, end, landed))
    return points


def check_scenario(zorek, base, scenario):
    disk = LoggingDisk(os.path.join(base, scenario.name.replace(" ", "-")))
    try:
        disk.mount_fs()
        root = prepare(disk, scenario)
        disk.unmount_fs()
        disk.mount_fs()
        os.sync()
        disk.control("start")
        message = scenario.message()
        if scenario.killed_at:
            problems = killed_then_retried(zorek, root, scenario)
            CHECKS.check(f"{scenario.name}: the next run knows the finished message",
                         not problems, problems)
        else:
            run = run_zorek(zorek, root, ANSWERS)
            expected = 0 if scenario.finishes else 1
            CHECKS.check(f"{scenario.name}: the run itself ends with exit {expected}",
                         run.returncode == expected,
                         f"exit {run.returncode}, {run.stdout[-300:]!r}")
        if scenario.finishes:
            CHECKS.check(f"{scenario.name}: the run writes the message worked out here",
                         read(os.path.join(root, "in.txt")) == message,
                         repr(read(os.path.join(root, "in.txt"))[:200]))
        # The write-back of the data, and the journal's commits, go on after the run.
        time.sleep(2.5)
        disk.unmount_fs()
        saved = os.path.join(base, "log.bin")
        disk.control(f"save {saved}")
    finally:
        disk.close()
    start, log = read_log(saved)
    os.remove(saved)
    image = os.path.join(base, "image")
    points = crash_points(log)
    failures = []
    state = bytearray(start)
    applied = 0
    for point in points:
        for entry in log[applied:point]:
            if entry is not None:
                offset, data = entry
                state[offset:offset + len(data)] = data
        applied = point
        write(image, state)
        for problem in look_at(zorek, image, disk.mount, scenario, message):
            failures.append(f"after {point} of {len(log)} log entries: {problem}")
    flushes = sum(1 for entry in log if entry is None)
    CHECKS.check(f"{scenario.name}: {len(points)} crash points ({flushes} flushes) keep the body",
                 not failures, failures[:5])
    failures = []
    reordered = reordered_points(log, scenario.name)
    for first, end, landed in reordered:
        state = rebuilt(start, log, first)
        for index in landed:
            offset, data = log[index]
            state[offset:offset + len(data)] = data
        write(image, state)
        for problem in look_at(zorek, image, disk.mount, scenario, message):
            failures.append(f"{len(landed)} of the writes {first}..{end - 1} landed: {problem}")
    os.remove(image)
    intervals = len({(first, end) for first, end, _ in reordered})
    CHECKS.check(f"{scenario.name}: {intervals} flush intervals, {len(reordered)} subsets of"
                 " their writes landed in any order, keep the body", not failures, failures[:5])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    zorek = os.path.abspath(parser.parse_args().zorek)
    missing = missing_tools()
    if missing:
        skip_suite(f"a power cut is replayed with a logging disk, which needs {missing}")
    base = tempfile.mkdtemp(prefix="zorek-power-", dir="/dev/shm" if os.path.isdir("/dev/shm")
                            else None)
    body = b"".join(b"line %05d of the body\r\n" % i for i in range(45))
    large = b"".join(b"line %06d of a larger body\r\n" % i for i in range(12000))
    scenarios = [
        Scenario("a 1 KiB body rewritten in place", body, TEMPLATE, True),
        Scenario("a 330 KiB body rewritten in place", large, TEMPLATE, True),
        Scenario("a template error puts the body back", body, BROKEN_TEMPLATE, False),
        # Killed at the message's own flush (after the note's record of it): what the retry
        # read as whole may still be in memory only, and must be on the disk before it clears.
        Scenario("a run killed at the message's flush, then cleared by the next", large,
                 TEMPLATE, True, killed_at="fsync:7:SIGKILL"),
    ]
    try:
        for scenario in scenarios:
            try:
                check_scenario(zorek, base, scenario)
            except (RuntimeError, OSError, subprocess.SubprocessError) as error:
                CHECKS.check(scenario.name, False, f"{type(error).__name__}: {error}")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
