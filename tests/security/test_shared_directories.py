#!/usr/bin/env python3
"""A temp, setup or working directory shared with another user (sticky and writable by
everyone, like /tmp, or writable by a group both users are in), tried as that other user
would: each way in leaves the victim's files and body whole, the victim's run ends as it would
without the attacker (or refuses with its message, or goes on without what the attacker put
there), and nothing of the attacker's is removed. The attacker's moves are made by processes
of that second user, never by root.

    python3 test_shared_directories.py --zorek build/zorek [--shim LIB]

Needs root, to make the two users it runs as; skipped otherwise. The attacker's moves are made
at the moment the victim's run is held at a chosen call (the preload library's pause), so
each race is won by the attacker every time.
"""

import argparse
import grp
import os
import pwd
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults"))
import faultlib as fl  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.checks import Checks, skip_suite  # noqa: E402
from support.scratch import read, sanitizer_settings, write  # noqa: E402

VICTIM, ATTACKER = "zorek-test-a", "zorek-test-b"
GROUP = "zorek-test-g"
BODY = b"the victim's body\r\nline two\r\n"
TEMPLATE = b"To: $@\r\n$I--\r\n"
ANSWERS = b"ann@example.org\r"
MESSAGE = b"To: ann@example.org\r\n" + BODY + b"--\r\n"
PRECIOUS = b"the victim's precious file\n"
PAUSE_MS = 1500

CHECKS = Checks()
check = CHECKS.check


class User:
    def __init__(self, name):
        entry = pwd.getpwnam(name)
        self.name, self.uid, self.gid = name, entry.pw_uid, entry.pw_gid

    def owns(self, path):
        os.lchown(path, self.uid, self.gid)


def make_group():
    """The group both users share the group-writable directories through: its id, whether
    this test made it, and why it could not be made."""
    try:
        return grp.getgrnam(GROUP).gr_gid, False, ""
    except KeyError:
        done = subprocess.run(["groupadd", "--system", GROUP], capture_output=True)
        if done.returncode != 0:
            return None, False, done.stderr.decode().strip()
        return grp.getgrnam(GROUP).gr_gid, True, ""


def make_users():
    made = []
    for name in (VICTIM, ATTACKER):
        try:
            pwd.getpwnam(name)
        except KeyError:
            done = subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                                   "/usr/sbin/nologin", name], capture_output=True)
            if done.returncode != 0:
                return None, made, done.stderr.decode().strip()
            made.append(name)
    return (User(VICTIM), User(ATTACKER)), made, ""


class World:
    """The victim's home (its work directory, its own setup, a precious file), a shared temp
    directory and a shared setup directory, and the program where both users can run it."""

    def __init__(self, base, zorek, shim, victim, attacker, group):
        self.victim, self.attacker = victim, attacker
        self.bin = os.path.join(base, "bin")
        os.makedirs(self.bin)
        self.zorek = shutil.copy(zorek, os.path.join(self.bin, "zorek"))
        self.shim = shutil.copy(shim, os.path.join(self.bin, "shim.so"))
        for path in (base, self.bin, self.zorek, self.shim):
            os.chmod(path, 0o755)
        self.home = os.path.join(base, "home-a")
        self.work = os.path.join(self.home, "work")
        self.env = os.path.join(self.home, "env")
        self.shared = os.path.join(base, "shared")
        self.shared_env = os.path.join(base, "shared-env")
        for directory in (self.home, self.work, self.env):
            os.makedirs(directory)
        for directory in (self.shared, self.shared_env):
            os.makedirs(directory)
            os.chmod(directory, 0o1777)
        # The victim's own directories that the group may change (0775, not sticky).
        self.group_tmp = os.path.join(base, "group-tmp")
        self.group_env = os.path.join(base, "group-env")
        self.group_work = os.path.join(base, "group-work")
        self.shared_work = os.path.join(base, "shared-work")
        self.input = os.path.join(self.work, "q.txt")
        self.precious = os.path.join(self.home, "precious")
        write(self.input, BODY)
        write(self.precious, PRECIOUS)
        write(os.path.join(self.env, "ZOREK.ENV"), TEMPLATE)
        write(os.path.join(self.shared_env, "ZOREK.ENV"), b"BID $B\r\n" + TEMPLATE)
        for root, dirs, files in os.walk(self.home):
            for name in dirs + files:
                victim.owns(os.path.join(root, name))
        victim.owns(self.home)
        victim.owns(os.path.join(self.shared_env, "ZOREK.ENV"))
        os.chmod(self.home, 0o700)
        os.makedirs(self.shared_work)
        os.chmod(self.shared_work, 0o1777)
        for directory in (self.group_tmp, self.group_env, self.group_work):
            os.makedirs(directory)
            os.chown(directory, victim.uid, group)
            os.chmod(directory, 0o775)
        write(os.path.join(self.group_env, "ZOREK.ENV"), b"BID $B\r\n" + TEMPLATE)
        victim.owns(os.path.join(self.group_env, "ZOREK.ENV"))
        self.group = group

    def environment(self, zoenv=None, plan="", log=None, notify=None, zotmp=None):
        env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC", "HOME": self.home,
               "ZOENV": (zoenv or self.env) + "/", "ZOTMP": (zotmp or self.shared) + "/",
               "LD_PRELOAD": self.shim, "FAULT_PLAN": plan}
        env.update(sanitizer_settings())
        asan = env.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
        if log:
            env["FAULT_LOG"] = log
        if notify is not None:
            env["FAULT_NOTIFY_FD"] = str(notify)
        return env

    def start(self, env, pass_fds=(), cwd=None, args=("q.txt",)):
        return subprocess.Popen([self.zorek, *args], cwd=cwd or self.work, env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, user=self.victim.uid,
                                group=self.victim.gid, extra_groups=[], umask=0o022,
                                pass_fds=pass_fds)

    def run(self, zoenv=None, plan="", zotmp=None, cwd=None, args=("q.txt",)):
        process = self.start(self.environment(zoenv, plan, zotmp=zotmp), cwd=cwd, args=args)
        try:
            out, err = process.communicate(ANSWERS, timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
        return process.returncode, out, err

    def calls(self, zoenv=None, zotmp=None, cwd=None):
        """The calls of an undisturbed run of the victim's, read from the library's log."""
        log = os.path.join(self.home, "calls.log")
        process = self.start(self.environment(zoenv, log=log, zotmp=zotmp), cwd=cwd)
        process.communicate(ANSWERS, timeout=20)
        calls = fl.parse_log(log)
        os.remove(log)
        write(self.input, BODY)
        return calls

    def held_at(self, plan, move, zoenv=None, zotmp=None, cwd=None):
        """Runs the victim held at the call `plan` names; `move` is the attacker's, made
        while it waits. Returns (exit code, stdout, stderr)."""
        reading, writing = os.pipe()
        process = self.start(self.environment(zoenv, plan=plan, notify=writing, zotmp=zotmp),
                             pass_fds=(writing,), cwd=cwd)
        os.close(writing)
        process.stdin.write(ANSWERS)
        process.stdin.close()
        process.stdin = None
        deadline = time.monotonic() + 10
        notice = b""
        while not notice.endswith(b"\n") and time.monotonic() < deadline:
            piece = os.read(reading, 64)
            if not piece:
                break
            notice += piece
        os.close(reading)
        try:
            if notice:
                move()
        finally:
            out, err = process.communicate(timeout=20)
        return process.returncode, out, err

    def check_setup(self, zotmp=None):
        """The victim's zorek --check; returns (exit code, stdout, stderr)."""
        done = subprocess.run([self.zorek, "--check"], cwd=self.work,
                              env=self.environment(zotmp=zotmp),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=20,
                              user=self.victim.uid, group=self.victim.gid, extra_groups=[])
        return done.returncode, done.stdout, done.stderr

    def as_attacker(self, code, *args):
        """Runs `code` (Python, given `args` as sys.argv[1:]) as the attacker, a member of the
        group: the attacker's own move, with the attacker's own rights."""
        # The system's Python: one under root's home is not the attacker's to run.
        python = shutil.which("python3", path="/usr/bin:/bin") or sys.executable
        done = subprocess.run([python, "-c", "import os, sys\n" + code, *args],
                              user=self.attacker.uid, group=self.attacker.gid,
                              extra_groups=[self.group], umask=0o022, capture_output=True)
        if done.returncode != 0:
            raise RuntimeError(f"the attacker's move failed: {done.stderr.decode()}")

    def shared_entries(self):
        return sorted(os.listdir(self.shared))

    def newest_copy(self):
        copies = [n for n in self.shared_entries() if fl.KEPT_COPY.fullmatch(n)]
        copies.sort(key=lambda n: os.lstat(os.path.join(self.shared, n)).st_mtime_ns)
        return copies[-1] if copies else None

    def clear_shared(self):
        for directory in (self.shared, self.group_tmp, self.shared_work):
            for name in os.listdir(directory):
                os.remove(os.path.join(directory, name))
        for name in os.listdir(self.group_work):
            os.remove(os.path.join(self.group_work, name))
        write(self.input, BODY)
        write(self.precious, PRECIOUS)


def first_call(calls, op, test):
    for call in calls:
        if call.op == op and test(call):
            return call.number
    return None


def finished_as_without_attacker(world, code, out, err):
    check("  the victim's run ends as it would without the attacker", code == 0 and
          out.endswith(b"Zorek Done\r\n"), f"exit {code}, {out[-200:]!r}, {err!r}")
    check("  the victim's message is whole", read(world.input) == MESSAGE, repr(read(world.input)))
    check("  the victim's precious file is untouched", read(world.precious) == PRECIOUS)


def attack_note_name_taken(world, calls, kind):
    """The attacker puts something at the note's name the moment the victim's copy appears: a
    link to the victim's precious file (1), or a file of its own (2)."""
    number = first_call(calls, "open", lambda c: c.target.endswith(".for"))
    if number is None:
        check("  the victim's run makes a note", False, "no open of a .for in the log")
        return
    placed = {}

    def move():
        copy = world.newest_copy()
        note = os.path.join(world.shared, copy + ".for")
        if kind == "link":
            os.symlink(world.precious, note)
        else:
            write(note, b"")
            os.chmod(note, 0o666)
        world.attacker.owns(note)
        placed["note"] = note

    code, out, err = world.held_at(f"open:{number}:pause={PAUSE_MS}", move)
    finished_as_without_attacker(world, code, out, err)
    note = placed.get("note")
    check("  the attacker's entry is still there, as it was",
          note is not None and os.path.lexists(note) and os.lstat(note).st_uid ==
          world.attacker.uid and (os.path.islink(note) or read(note) == b""), repr(note))
    check("  only the temp file and the attacker's entry are left",
          world.shared_entries() == sorted(["Zorek.Tmp", os.path.basename(note or "")]),
          repr(world.shared_entries()))
    world.clear_shared()


def attack_killed_run_then_note_emptied(world):
    """The victim's run dies in the rewrite; the attacker tries to empty its note so that the
    next run takes the copy for litter; the next run names the body."""
    # A body larger than the output's buffer, so the rewrite is under way when the run dies.
    body = b"".join(b"line %06d of a long body\r\n" % i for i in range(12000))
    write(world.input, body)
    calls = world.calls()
    write(world.input, body)
    # The body goes in by the kernel's copy where it can, else by writes.
    op = "copy_file_range"
    number = first_call(calls, op, lambda c: c.target.endswith("/q.txt"))
    if number is None:
        op = "write"
        number = first_call(calls, op, lambda c: c.target.endswith("/q.txt"))
    process = world.start(world.environment(plan=f"{op}:{number}:SIGKILL"))
    process.communicate(ANSWERS, timeout=20)
    check("  the victim's run was killed in the rewrite", process.returncode == -signal.SIGKILL
          and read(world.input) != body, f"exit {process.returncode}")
    copy = world.newest_copy()
    note = os.path.join(world.shared, (copy or "") + ".for")
    emptied = subprocess.run(["truncate", "-s", "0", note], user=world.attacker.uid,
                             group=world.attacker.gid, extra_groups=[], capture_output=True)
    check("  the attacker cannot empty the victim's note", emptied.returncode != 0 and
          read(note, b"").startswith(world.input.encode()), repr(read(note)))
    code, out, err = world.run()
    check("  the next run names the copy that holds the body and changes nothing", code == 1
          and b"A run that did not finish left the body of " + world.input.encode() in out
          and read(os.path.join(world.shared, copy or "")) == body, f"exit {code}, {out!r}")


def attack_planted_copy(world, calls, note_kind):
    """The attacker plants a copy and a note of its own: a note naming the victim's file (3),
    a FIFO (4), or a note whose text would write to the victim's terminal (5)."""
    copy = os.path.join(world.shared, "Zorek.Tmp.AAAAAA")
    note = copy + ".for"
    write(copy, b"EVIL\r\n")
    os.chmod(copy, 0o600)
    if note_kind == "fifo":
        os.mkfifo(note)
        write(os.path.join(world.shared, "Zorek.Tmp.BBBBBB.for"), b"")
        os.remove(os.path.join(world.shared, "Zorek.Tmp.BBBBBB.for"))
        os.mkfifo(os.path.join(world.shared, "Zorek.Tmp.BBBBBB"))
        world.attacker.owns(os.path.join(world.shared, "Zorek.Tmp.BBBBBB"))
    elif note_kind == "escapes":
        write(note, b"\x1b]0;owned\x07\x1b[2K\rfake line\n6\n")
    else:
        write(note, world.input.encode() + b"\n6\n")
    for path in (copy, note):
        world.attacker.owns(path)
    before = {n: os.lstat(os.path.join(world.shared, n)) for n in world.shared_entries()}
    started = time.monotonic()
    code, out, err = world.run()
    check("  the victim's run does not wait on the attacker's entries",
          time.monotonic() - started < 10)
    finished_as_without_attacker(world, code, out, err)
    check("  nothing of the attacker's is shown", b"EVIL" not in out and b"\x1b]" not in out
          and b"fake line" not in out and b"A run that did not finish" not in out, repr(out))
    check("  the attacker's copy is named as left alone on standard error",
          b"left alone: Zorek.Tmp.AAAAAA (not yours)" in err, repr(err))
    after = {n: os.lstat(os.path.join(world.shared, n)) for n in before}
    check("  nothing of the attacker's is removed or changed",
          all(after[n].st_ino == before[n].st_ino and after[n].st_size == before[n].st_size
              for n in before), repr(world.shared_entries()))
    world.clear_shared()


def notes_are_private(world, calls):
    """While the victim's run rewrites its input, its copy and note are readable by it alone
    (6)."""
    number = first_call(calls, "open", lambda c: c.target.endswith("q.txt") and c.writes)
    modes = {}

    def look():
        copy = world.newest_copy()
        for path in (copy, copy + ".for"):
            modes[path] = stat.S_IMODE(os.lstat(os.path.join(world.shared, path)).st_mode)

    code, out, err = world.held_at(f"open:{number}:pause={PAUSE_MS}", look)
    finished_as_without_attacker(world, code, out, err)
    check("  the copy and its note are 0600", modes and set(modes.values()) == {0o600},
          repr(modes))
    world.clear_shared()


def attack_counter_link(world):
    """The attacker links the shared setup's counter to the victim's precious file (7)."""
    link = os.path.join(world.shared_env, "zorek.bid")
    os.symlink(world.precious, link)
    world.attacker.owns(link)
    code, out, err = world.run(zoenv=world.shared_env)
    check("  the victim's run refuses the link",
          code == 1 and (link.encode() + b" is a link in a shared directory\x07\r\n") in out,
          f"exit {code}, {out!r}")
    check("  the victim's body is back in its file", read(world.input) == BODY)
    check("  the victim's precious file is untouched", read(world.precious) == PRECIOUS)
    check("  the attacker's link is still there", os.path.islink(link))
    os.remove(link)
    world.clear_shared()


def attack_kept_copy_swapped(world):
    """In a temp directory the group may change, the attacker renames the victim's fresh copy
    away while the body is being copied into it, and puts a link to the victim's precious file
    at its name (8): the run reads its body, and names it at Zorek.Tmp, through its own handle."""
    calls = world.calls(zotmp=world.group_tmp)
    number = None
    for op in ("ficlone", "copy_file_range", "write"):
        number = first_call(calls, op, lambda c: bool(fl.KEPT_COPY.search(c.target)))
        if number is not None:
            break
    if number is None:
        check("  the victim's run copies its body", False, "no copy into a kept copy in the log")
        return
    placed = {}

    def move():
        copies = [n for n in os.listdir(world.group_tmp) if fl.KEPT_COPY.fullmatch(n)]
        copy = os.path.join(world.group_tmp, copies[0])
        world.as_attacker("os.rename(sys.argv[1], sys.argv[1] + '.stolen')\n"
                          "os.symlink(sys.argv[2], sys.argv[1])", copy, world.precious)
        placed["copy"] = copy

    code, out, err = world.held_at(f"{op}:{number}:pause={PAUSE_MS}", move, zotmp=world.group_tmp)
    finished_as_without_attacker(world, code, out, err)
    temp = read(os.path.join(world.group_tmp, "Zorek.Tmp"))
    check("  Zorek.Tmp holds the victim's body, not the linked file", temp == BODY, repr(temp))
    link = placed.get("copy")
    check("  the attacker's link is still there", link is not None and os.path.islink(link))


def old_note_beside_copy(world):
    """The victim's own copy, 0600, holding the only body, beside a note of mode 0664 (what an
    older version wrote under umask 002), and the input cut (9): the next run names the copy
    with the way to put it back and never clears it."""
    copy = os.path.join(world.group_tmp, "Zorek.Tmp.AAAAAA")
    note = copy + ".for"
    write(copy, BODY)
    write(note, world.input.encode() + b"\n%d\n" % len(BODY))
    write(world.input, b"BID 0041\r\nTo: ann")
    for path, mode in ((copy, 0o600), (note, 0o664)):
        world.victim.owns(path)
        os.chmod(path, mode)
    code, out, err = world.run(zotmp=world.group_tmp)
    check("  the run names the copy and stops", code == 1 and
          b"A run that did not finish left the body of " + world.input.encode() in out and
          b"to put it back: cp " in out, f"exit {code}, {out!r}")
    check("  the copy holding the body is still there", read(copy) == BODY, repr(read(copy)))


def attack_group_counter_link(world, kind):
    """The attacker links the counter to the victim's precious file: in the victim's setup
    directory that the group may write (10), at the second hop of a chain from the victim's own
    link in its own setup into a sticky directory (11), or with a link in place of a directory
    on the way of the victim's own link (15)."""
    extra = []
    if kind == "chain":
        hop = os.path.join(world.shared_env, "next.bid")
        world.as_attacker("os.symlink(sys.argv[1], sys.argv[2])", world.precious, hop)
        extra.append(hop)
    if kind in ("chain", "directory"):
        own = os.path.join(world.env, "zorek.bid")
        if kind == "directory":
            hop = os.path.join(world.group_env, "sub")
            world.as_attacker("os.symlink(sys.argv[1], sys.argv[2])", world.home, hop)
            extra.append(hop)
            hop = os.path.join(hop, os.path.basename(world.precious))
        os.symlink(hop, own)
        world.victim.owns(own)
        write(os.path.join(world.env, "ZOREK.ENV"), b"BID $B\r\n" + TEMPLATE)
        zoenv, link = world.env, own
    else:
        link = os.path.join(world.group_env, "zorek.bid")
        world.as_attacker("os.symlink(sys.argv[1], sys.argv[2])", world.precious, link)
        zoenv = world.group_env
    try:
        code, out, err = world.run(zoenv=zoenv)
        check("  the victim's run refuses the link",
              code == 1 and (link.encode() + b" is a link in a shared directory\x07\r\n") in out,
              f"exit {code}, {out!r}")
        check("  the victim's body is back in its file", read(world.input) == BODY)
        check("  the victim's precious file is untouched", read(world.precious) == PRECIOUS)
    finally:
        for path in [link] + extra:
            if os.path.lexists(path):
                os.remove(path)
        write(os.path.join(world.env, "ZOREK.ENV"), TEMPLATE)


def admin_setup_link(world):
    """A setup directory that only its owner, another user, may change (0755), holding that
    owner's link to the template (16): the run follows it, as nobody else could have put it
    there, and the run trusts the owner's plain files there anyway."""
    admin = os.path.join(os.path.dirname(world.home), "admin-env")
    os.makedirs(admin)
    try:
        world.attacker.owns(admin)
        os.chmod(admin, 0o755)
        world.as_attacker("open(os.path.join(sys.argv[1], 'real.env'), 'wb').write(sys.argv[2]."
                          "encode())\nos.symlink('real.env', os.path.join(sys.argv[1], "
                          "'ZOREK.ENV'))", admin, TEMPLATE.decode())
        code, out, err = world.run(zoenv=admin)
        finished_as_without_attacker(world, code, out, err)
    finally:
        shutil.rmtree(admin, ignore_errors=True)


def attack_hand_off(world, kind):
    """A hand-off file the victim did not write presets nothing and is left where it is: the
    attacker's link to the victim's precious file in a working directory the group may write
    (12), the attacker's own zorek.cmd in a sticky one (13), or the victim's own zorek.cmd
    linked into a sticky directory where the attacker's link stands in place of a directory on
    the way (17)."""
    work = {"link": world.group_work, "file": world.shared_work, "directory": world.work}[kind]
    write(os.path.join(work, "q.txt"), BODY)
    world.victim.owns(os.path.join(work, "q.txt"))
    hand_off = os.path.join(work, "zorek.cmd")
    placed = []
    if kind == "link":
        world.as_attacker("os.symlink(sys.argv[1], sys.argv[2])", world.precious, hand_off)
    elif kind == "directory":
        sub = os.path.join(world.shared_work, "sub")
        world.as_attacker("os.symlink(sys.argv[1], sys.argv[2])", world.home, sub)
        os.symlink(os.path.join(sub, os.path.basename(world.precious)), hand_off)
        world.victim.owns(hand_off)
        placed = [hand_off, sub]
    else:
        world.as_attacker("open(sys.argv[1], 'wb').write(b'mallory@example.org\\r\\nhi\\r\\n')",
                          hand_off)
    try:
        code, out, err = world.run(cwd=work)
        message = read(os.path.join(work, "q.txt"))
        check("  the victim's run goes on as without a hand-off", code == 0 and
              out.endswith(b"Zorek Done\r\n") and message == MESSAGE, f"exit {code}, {out!r}")
        check("  nothing of the hand-off reaches the message or the screen",
              b"precious" not in out and b"mallory" not in out, repr(out))
        check("  the hand-off is left where it is", os.path.lexists(hand_off))
        check("  one line on standard error says why",
              err.count(b"\n") == 1 and b"zorek.cmd" in err, repr(err))
        check("  the victim's precious file is untouched", read(world.precious) == PRECIOUS)
    finally:
        for path in placed:
            if os.path.lexists(path):
                os.remove(path)
        write(world.input, BODY)


def attack_hand_off_link_replaced(world):
    """The victim's own zorek.cmd, a link to its hand-off file, in a working directory the
    group may write: once the run has read it, the attacker puts a file of its own at that
    name (18). The run removes only the link it followed, never what stands there now."""
    work = world.group_work
    own = os.path.join(world.home, "hand-off.txt")
    hand_off = os.path.join(work, "zorek.cmd")

    def prepare():
        for path, text in ((os.path.join(work, "q.txt"), BODY),
                           (own, b"ann@example.org\r\nhello\r\n")):
            write(path, text)
            world.victim.owns(path)
        if os.path.lexists(hand_off):
            os.remove(hand_off)
        os.symlink(own, hand_off)
        world.victim.owns(hand_off)

    def move():
        world.as_attacker("open(sys.argv[1] + '.new', 'wb').write(b'theirs')\n"
                          "os.rename(sys.argv[1] + '.new', sys.argv[1])", hand_off)

    try:
        prepare()
        calls = world.calls(cwd=work)
        # Each kind of call is numbered on its own: the last close before the removal.
        closes, removed = [], False
        for call in calls:
            if call.op == "unlink" and call.target.endswith("zorek.cmd"):
                removed = True
                break
            if call.op == "close":
                closes.append(call.number)
        if not (removed and closes):
            check("  the victim's run removes its hand-off", False, "no removal in the log")
            return
        prepare()
        code, out, err = world.held_at(f"close:{closes[-1]}:pause={PAUSE_MS}", move, cwd=work)
        check("  the victim's run uses its own hand-off", b"To      <= ann@example.org" in out,
              repr(out))
        check("  the attacker's file at the name is still there",
              os.path.lexists(hand_off) and not os.path.islink(hand_off)
              and read(hand_off) == b"theirs")
        check("  the victim's hand-off file is untouched", os.path.exists(own))
    finally:
        for path in (hand_off, own):
            if os.path.lexists(path):
                os.remove(path)
        write(world.input, BODY)


TEMP_ENTRIES = {
    "file": "open(sys.argv[1], 'wb').write(b'their body')\nos.chmod(sys.argv[1], 0o600)",
    "link": "os.symlink(sys.argv[2], sys.argv[1])",
    "directory": "os.mkdir(sys.argv[1])",
    "fifo": "os.mkfifo(sys.argv[1])",
}


def attack_temp_path_taken(world, kind):
    """The attacker's own entry at Zorek.Tmp in a temp directory both use (14): its last body,
    a link to the victim's precious file, a directory or a FIFO. The victim's run goes on,
    says so on standard error, and leaves it as it is."""
    temp = os.path.join(world.shared, "Zorek.Tmp")
    world.as_attacker(TEMP_ENTRIES[kind], temp, world.precious)
    before = os.lstat(temp)
    try:
        code, out, err = world.run()
        finished_as_without_attacker(world, code, out, err)
        after = os.lstat(temp)
        check("  the attacker's Zorek.Tmp is as it was", after.st_uid == world.attacker.uid and
              after.st_ino == before.st_ino and after.st_mode == before.st_mode and
              after.st_size == before.st_size)
        check("  standard error says this body's copy is not kept there",
              b"Zorek.Tmp: another user's" in err, repr(err))
        check("  the victim's precious file is untouched", read(world.precious) == PRECIOUS)
        code, out, err = world.check_setup()
        check("  --check warns of it, and passes",
              code == 0 and (b"zorek: " + temp.encode() + b": warning: another user's") in out,
              f"exit {code}, {out!r}, {err!r}")
    finally:
        if os.path.isdir(temp) and not os.path.islink(temp):
            os.rmdir(temp)
        elif os.path.lexists(temp):
            os.remove(temp)


def attack_output_planted(world):
    """In a sticky directory that everyone may write, the attacker has put a file that anyone
    may write at the name of the victim's output. Where the kernel guards such directories
    (fs.protected_regular), the victim's run must leave it alone, as a shell's redirection
    would: the kernel refuses to open another user's file there for a creating write."""
    guard = "/proc/sys/fs/protected_regular"
    try:
        before = read(guard)
        with open(guard, "w") as setting:
            setting.write("1")
    except OSError as error:
        CHECKS.skip("  the victim's output is left alone under the kernel's guard",
                    f"{guard} cannot be set: {error}")
        return
    planted = os.path.join(world.shared_work, "out.txt")
    try:
        write(planted, b"the attacker's\n")
        os.chmod(planted, 0o666)
        world.attacker.owns(planted)
        code, out, err = world.run(args=("q.txt", planted))
        check("  the victim's output is left alone under the kernel's guard",
              code != 0 and read(planted) == b"the attacker's\n" and b"Permission denied" in err,
              f"exit {code}, {read(planted)!r}, {err!r}")
        check("  the body is untouched", read(world.input) == BODY, repr(read(world.input)[:80]))
    finally:
        with open(guard, "wb") as setting:
            setting.write(before)
        if os.path.lexists(planted):
            os.remove(planted)


def temp_directory_unreadable(world):
    """The victim's temp directory may be written but not read (a drop box): a copy an
    interrupted run left there cannot be looked for, so a run stops before it changes anything,
    and --check says so."""
    drop = os.path.join(world.home, "drop")
    os.makedirs(drop)
    world.victim.owns(drop)
    os.chmod(drop, 0o300)
    try:
        code, out, err = world.run(zotmp=drop)
        check("  the run stops before it changes anything",
              code == 1 and out.rstrip(b"\r\n").endswith(b"Temp. file open error\x07")
              and read(world.input) == BODY and b"Permission denied" in err,
              f"exit {code}, {out[-200:]!r}, {err!r}")
        code, out, err = world.check_setup(zotmp=drop)
        check("  --check finds it", code == 1 and b"cannot be read for copies" in out,
              f"exit {code}, {out!r}, {err!r}")
    finally:
        os.chmod(drop, 0o700)
        shutil.rmtree(drop, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")
    args = parser.parse_args()
    zorek = os.path.abspath(args.zorek)
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        skip_suite("making the two users of these tests needs root and useradd")
    shim = fl.find_shim(zorek, args.shim)
    users, made, why = make_users()
    if users is None:
        skip_suite(f"the test users cannot be made: {why}")
    group, group_made, why = make_group()
    if group is None:
        for name in made:
            subprocess.run(["userdel", name], capture_output=True)
        skip_suite(f"the test group cannot be made: {why}")
    base = tempfile.mkdtemp(prefix="zorek-shared-")
    try:
        world = World(base, zorek, shim, *users, group)
        calls = world.calls()
        cases = [
            ("1: a link at the note's name to the victim's file",
             lambda: attack_note_name_taken(world, calls, "link")),
            ("2: a file of the attacker's at the note's name",
             lambda: attack_note_name_taken(world, calls, "file")),
            ("2: a killed run's note emptied by the attacker",
             lambda: attack_killed_run_then_note_emptied(world)),
            ("3: a planted copy and note naming the victim's file",
             lambda: attack_planted_copy(world, calls, "names the input")),
            ("4: FIFOs at a note's and a copy's name",
             lambda: attack_planted_copy(world, calls, "fifo")),
            ("5: a note whose text would write to the victim's terminal",
             lambda: attack_planted_copy(world, calls, "escapes")),
            ("6: the victim's copy and note are private", lambda: notes_are_private(world, calls)),
            ("7: the shared setup's counter linked to the victim's file",
             lambda: attack_counter_link(world)),
            ("8: the kept copy swapped for a link while the body is copied",
             lambda: attack_kept_copy_swapped(world)),
            ("9: a 0664 note beside the victim's 0600 copy", lambda: old_note_beside_copy(world)),
            ("10: the counter linked in a setup directory the group may write",
             lambda: attack_group_counter_link(world, "group")),
            ("11: a chain of two links, the second the attacker's",
             lambda: attack_group_counter_link(world, "chain")),
            ("12: the hand-off file a link to the victim's file",
             lambda: attack_hand_off(world, "link")),
            ("13: another user's hand-off file", lambda: attack_hand_off(world, "file")),
        ] + [
            (f"14: another user's Zorek.Tmp in the temp directory ({kind})",
             lambda kind=kind: attack_temp_path_taken(world, kind)) for kind in TEMP_ENTRIES
        ] + [
            ("15: the attacker's link in place of a directory on the counter's way",
             lambda: attack_group_counter_link(world, "directory")),
            ("16: another user's link in a setup directory only they may change",
             lambda: admin_setup_link(world)),
            ("17: the hand-off file's way through the attacker's link to a directory",
             lambda: attack_hand_off(world, "directory")),
            ("18: the victim's own hand-off link replaced once read",
             lambda: attack_hand_off_link_replaced(world)),
            ("19: a file open to all at the output's name in a sticky directory",
             lambda: attack_output_planted(world)),
            ("20: a temp directory the victim may write but not read",
             lambda: temp_directory_unreadable(world)),
        ]
        for name, case in cases:
            print(name)
            CHECKS.group(name, case)
            world.clear_shared()
    finally:
        shutil.rmtree(base, ignore_errors=True)
        for name in made:
            subprocess.run(["userdel", name], capture_output=True)
        if group_made:
            subprocess.run(["groupdel", GROUP], capture_output=True)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
