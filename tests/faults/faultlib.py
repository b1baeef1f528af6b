"""What the fault sweep and the signal tests share: the fixture run, the preload library and
the reading of what a run left behind."""

import os
import re
import resource
import shutil
import subprocess
import tempfile
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.scratch import sanitizer_settings  # noqa: E402

BANNER = b"Z O R E K.EXE  Message Formatter  Ver1.05"
DONE = b"Zorek Done"
SAVE_LINE = b"Save to zorek.tmp ->in.txt"
DISK_WRITE_ERROR = b"Disk write error\x07"
TEMP_OPEN_ERROR = b"Temp. file open error\x07"
TEMP_WRITE_ERROR = b"Temp. file Write error\x07"
INPUT_ENDED = b"Console input ended"
RUNTIME_LINE = re.compile(rb"Runtime error (\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\.")
RESTORE_MODULE = b"0120"  # place code of the restore's own file operations
KEPT_COPY = re.compile(r"Zorek\.Tmp\.[A-Za-z0-9]{6}")
KEPT_LINE = b"The body of in.txt is kept in "
LEFT_LINE = b"A run that did not finish left the body of "
FINISHED_LINE = b"A run that did not finish had written "
FINISHED_ENDING = b"in.txt is left as it is; the next run goes on as usual\x07"
PUT_BACK = b"  to put it back: "
CLEAR_IT = b"  to clear it:    "
HELD_BACK = b"in.txt is left as it is until that copy is put back or cleared\x07"
# Standard error holds only diagnostics naming a file and the reason ("zorek: FILE: REASON").
DIAGNOSTIC_LINES = re.compile(rb"(zorek: [^\n]*: [^\n]*\n)*")


def stray_stderr(stderr):
    """True when standard error holds anything but diagnostic lines (a sanitizer report)."""
    return DIAGNOSTIC_LINES.fullmatch(stderr) is None

HAND_OFF = b"to@example.org\r\nA subject line\r\n"
COUNTER = b"0041\r\n"
POSTSCRIPT_ANSWER = b"PS answer\r\n"

# Every command that does not ask: $@ and $S are preset by the hand-off file, $E is answered.
TEMPLATE = (
    b"; a comment row leaves no trace\r\n"
    b"$C\"Formatting the message\"\r\n"
    b"To: $@\r\n"
    b"Subject: $S\r\n"
    b"$8\r\n"
    b"Date $D / $J $W $T\r\n"
    b"BID $B ; nothing after the semicolon is written\r\n"
    b"$P\r\n"
    b"$V file $F cost $$5 semi $;\r\n"
    b"$I\r\n"
    b"--\r\n"
    b"$E\r\n"
)



def make_body(size, ctrl_z_tail=True):
    """Every byte value but Ctrl-Z in a pattern that repeats only every 251 bytes; with
    `ctrl_z_tail` a Ctrl-Z and a tail follow, which a text copy would drop. The tail is longer
    than what a template adds around the body, so that a body rewritten in place ends up
    longer than its message and the output must be cut where the message ends."""
    pattern = bytes((i * 7 + 3) % 256 for i in range(251 * 256)).replace(b"\x1a", b"Z")
    body = (pattern * (size // len(pattern) + 1))[:size]
    if ctrl_z_tail:
        body += b"\x1a\x00" + b"tail after Ctrl-Z\r\n" * 100
    return body


def find_shim(zorek, given):
    if given:
        return os.path.abspath(given)
    # The build tree keeps the library beside the tests that use it.
    candidate = os.path.join(os.path.dirname(os.path.abspath(zorek)),
                             "tests", "faults", "zorek_fault_shim.so")
    if not os.path.exists(candidate):
        raise SystemExit(f"fault library not found at {candidate}; pass --shim")
    return candidate


def scratch_root(needed_bytes):
    """A RAM disk when there is one with room: the runs copy and sync many megabytes."""
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK) \
            and shutil.disk_usage(shm).free > 2 * needed_bytes:
        return tempfile.mkdtemp(prefix="zorek-faults-", dir=shm)
    return tempfile.mkdtemp(prefix="zorek-faults-")


def mask_digits(data):
    return data.translate(bytes(0x30 if 0x30 <= b <= 0x39 else b for b in range(256)))


class Expansion:
    """The output of a clean run, to tell a finished expansion from anything else: the same
    bytes but for the digits of the clock and the BID, with the body whole in its place."""

    def __init__(self, clean_output, body_shown):
        self.length = len(clean_output)
        self.masked = mask_digits(clean_output)
        self.body_shown = body_shown
        self.offset = clean_output.index(body_shown)

    def holds(self, output):
        return (output is not None and len(output) == self.length
                and output[self.offset:self.offset + len(self.body_shown)] == self.body_shown
                and mask_digits(output) == self.masked)


def make_fixture(directory, body, hand_off=True, forms=None):
    """A run directory: in.txt holds the body, env/ the template and the counter."""
    os.makedirs(os.path.join(directory, "env"))
    with open(os.path.join(directory, "in.txt"), "wb") as f:
        f.write(body)
    with open(os.path.join(directory, "env", "ZOREK.ENV"), "wb") as f:
        f.write(TEMPLATE)
    with open(os.path.join(directory, "env", "zorek.bid"), "wb") as f:
        f.write(COUNTER)
    if hand_off:
        with open(os.path.join(directory, "zorek.cmd"), "wb") as f:
            f.write(HAND_OFF)
    if forms is not None:
        with open(os.path.join(directory, "env", "zorek.sct"), "wb") as f:
            f.write(forms)


def run_environment(directory, shim, plan="", log=None, extra=None):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "LANG": "C",
        "TZ": "UTC",
        "ZOENV": os.path.join(directory, "env") + "/",
        "LD_PRELOAD": shim,
        "FAULT_PLAN": plan,
    }
    env.update(sanitizer_settings())
    # A sanitizer runtime wants to be loaded first; the preload comes before it here.
    asan = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
    if log is not None:
        env["FAULT_LOG"] = log
    if extra:
        env.update(extra)
    return env


class Outcome:
    """What one run left: exit code, console, standard error, files and the library's log."""

    def __init__(self, directory, returncode, stdout, stderr, log_path):
        self.directory = directory
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.lines = console_lines(stdout)
        self.calls = parse_log(log_path) if log_path else []

    def file(self, name):
        path = os.path.join(self.directory, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def leftovers(self):
        """What the runs left beside Zorek.Tmp: kept copies (Zorek.Tmp.XXXXXX), their notes
        and links in the making."""
        return sorted(n for n in os.listdir(self.directory) if n.startswith("Zorek.Tmp."))

    def kept_copies(self):
        """The runs' kept copies (not their notes): [(name, bytes, note bytes or None)]."""
        kept = []
        for name in self.leftovers():
            if KEPT_COPY.fullmatch(name):
                kept.append((name, self.file(name), self.file(name + ".for")))
        return kept

    def noted_copy(self):
        """The one kept copy whose note is whole (the file it is for and the copy's size, each
        on a line of its own), as (name, bytes, target), or None."""
        noted = [(n, b, note_target(t, b)) for n, b, t in self.kept_copies()]
        noted = [entry for entry in noted if entry[2] is not None]
        return noted[0] if len(noted) == 1 else None

    def output_opened(self):
        """Whether the run opened in.txt to write it (the output's open, which writes over it,
        or the restore's, which cuts it)."""
        return self.output_created_at() is not None

    def output_created_at(self):
        """The index in `calls` of the first open of in.txt to write it, or None."""
        for index, call in enumerate(self.calls):
            if call.op == "open" and call.target.endswith("in.txt") and call.writes \
                    and not call.failed:
                return index
        return None

    def first_signal_at(self):
        """The index in `calls` of the first call at which the library sent a signal or
        paused for one to be sent, or None."""
        for index, call in enumerate(self.calls):
            if any(a.startswith(("SIG", "sig=", "pause=")) for a in call.actions):
                return index
        return None

    def last_line(self):
        return self.lines[-1] if self.lines else b""

    def runtime_error(self):
        """(number, module) of the run-time error line, or None."""
        for line in self.lines:
            match = RUNTIME_LINE.fullmatch(line)
            if match:
                return int(match.group(1)), match.group(2)
        return None


def note_target(note, copy):
    """The file a whole note names, when it gives the size of `copy`; else None. A third line,
    the record of the message the run finished, may follow."""
    if note is None or not note.endswith(b"\n"):
        return None
    lines = note[:-1].split(b"\n")
    if len(lines) not in (2, 3) or lines[1] != str(len(copy or b"")).encode():
        return None
    return lines[0]


def console_lines(stdout):
    lines = stdout.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


class Call:
    def __init__(self, op, number, target, detail):
        self.op = op
        self.number = number
        self.target = target
        self.detail = detail
        self.actions = []  # steps of the plan taken at this call
        flags = re.search(r"flags=(0x[0-9a-f]+|0)", detail)
        # Write only: the output's open and the restore's; the input is opened to read and write.
        self.writes = bool(flags) and int(flags.group(1), 16) & os.O_ACCMODE == os.O_WRONLY

    @property
    def failed(self):
        return any(not a.startswith(("SIG", "sig=", "pause=", "delay=")) and a != "short"
                   for a in self.actions)

    def describe(self):
        return f"{self.op} #{self.number} ({self.target}{' ' + self.detail if self.detail else ''})"


def parse_log(path):
    calls = []
    if not os.path.exists(path):
        return calls
    with open(path, "rb") as f:
        for raw in f.read().decode("utf-8", "replace").splitlines():
            if raw.startswith("! "):
                _, op, number, action = raw.split(" ", 3)
                if calls and calls[-1].op == op and calls[-1].number == int(number):
                    calls[-1].actions.append(action)
                continue
            parts = raw.split(" ", 2)
            if len(parts) < 3:
                continue
            op, number, rest = parts
            detail = ""
            match = re.fullmatch(r"(.*) (flags=\S+|\d+)", rest)
            if match:
                rest, detail = match.group(1), match.group(2)
            calls.append(Call(op, int(number), rest, detail))
    return calls


def run_zorek(zorek, directory, env, stdin=b"", timeout=60, pass_fds=(), file_size_limit=None):
    """One run on in.txt; `file_size_limit` caps the files it writes (RLIMIT_FSIZE)."""
    log = env.get("FAULT_LOG")

    def limit_file_size():
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

    result = subprocess.run([zorek, "in.txt"], cwd=directory, env=env, input=stdin,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                            pass_fds=pass_fds,
                            preexec_fn=limit_file_size if file_size_limit is not None else None)
    return Outcome(directory, result.returncode, result.stdout, result.stderr, log)


def count_calls(outcome):
    counts = {}
    for call in outcome.calls:
        counts[call.op] = max(counts.get(call.op, 0), call.number)
    return counts


def remove_tree(directory):
    shutil.rmtree(directory, ignore_errors=True)


def kept_copy_problems(outcome, body, body_home):
    """What is wrong with the kept copies a run left: none when the body is home; else exactly
    one, holding the body, with a note naming in.txt, and the console naming it with the
    commands that put it back."""
    problems = []
    kept = outcome.kept_copies()
    if body_home:
        if kept:
            problems.append(f"kept copies left though the body is home: {outcome.leftovers()}")
        return problems
    noted = outcome.noted_copy()
    if noted is None:
        return [f"the body is away but no one kept copy with a note: {outcome.leftovers()}"]
    name, data, target = noted
    if data != body:
        problems.append(f"the kept copy {name} holds {len(data or b'')} bytes, not the body")
    if target != os.path.join(outcome.directory, "in.txt").encode():
        problems.append(f"the note of {name} names {target!r}")
    if KEPT_LINE + name.encode() not in outcome.lines:
        problems.append(f"the console does not name the kept copy {name}")
    return problems


def second_run_problems(zorek, outcome, body, shim):
    """After a run that left its body in a kept copy: the next run on the same file names that
    copy and the file it is for, changes nothing and ends with exit 1; the command it shows
    then puts the body back and leaves nothing behind."""
    noted = outcome.noted_copy()
    if noted is None:
        return []
    name, _, target = noted
    directory = outcome.directory
    if outcome.file("in.txt") == body:
        # The file holds the body after all (cut never, or put back before a failed close):
        # the next run clears the copy without a word and goes ahead.
        second = run_zorek(zorek, directory, run_environment(directory, shim), timeout=30)
        if any(line.startswith(LEFT_LINE) for line in second.lines) \
                or outcome.file(name) is not None:
            return [f"second run did not clear the copy of a body that is home: {name}"]
        return []
    before = {n: outcome.file(n) for n in ["in.txt", "Zorek.Tmp"] + outcome.leftovers()}
    env = run_environment(directory, shim)
    second = run_zorek(zorek, directory, env, stdin=b"", timeout=30)
    problems = []
    if any(line.startswith(FINISHED_LINE + target + b" whole") for line in second.lines):
        # The note recorded the message as finished, and the file is that message: the copy
        # goes, the file stays as it is.
        if second.returncode != 1 or second.last_line() != FINISHED_ENDING:
            problems.append(f"second run: exit {second.returncode}, lines {second.lines[-5:]!r}")
        if second.file("in.txt") != before["in.txt"] or second.kept_copies():
            problems.append("second run changed the finished message or kept the copy:"
                            f" {second.leftovers()}")
        return problems
    lead = LEFT_LINE + target + b" in " + name.encode()
    if second.returncode != 1 or second.last_line() != HELD_BACK or lead not in second.lines:
        problems.append(f"second run: exit {second.returncode}, lines {second.lines[-5:]!r}")
    after = {n: second.file(n) for n in before}
    if after != before or sorted(second.leftovers()) != sorted(outcome.leftovers()):
        problems.append("second run changed files though it was held back")
    put_back = [line for line in second.lines if line.startswith(PUT_BACK)]
    if not put_back:
        return problems + ["second run shows no command to put the body back"]
    command = put_back[0][len(PUT_BACK):].decode()
    done = subprocess.run(["sh", "-c", command], cwd=directory, capture_output=True)
    if done.returncode != 0 or second.file("in.txt") != body or second.kept_copies():
        problems.append(f"the shown command {command!r} did not put the body back cleanly"
                        f" (exit {done.returncode}, left {second.leftovers()})")
    return problems
