#!/usr/bin/env python3
"""End-to-end runner: runs the built zorek over tables of cases.

    python3 runner.py --zorek /path/to/zorek cases_x.py [cases_y.py ...] [-k TEXT]

Each table module defines CASES, a list of dicts. Every case runs in a fresh
temporary directory, which is also the working directory of the run. Keys
(only `name` is required):

  name      str    unique within its table; printed with ok / FAIL
  args      [str]  arguments after the program name
  files     {path: bytes}   fixture files, path relative to the run directory
                            (parent directories are created)
  modes     {path: int}     chmod applied after all fixtures exist (0o444 ...)
  dirs      [path]          empty directories to create
  symlinks  {path: target}  symlinks; the target is used as written
  env       {name: str}     added to PATH, LANG=C, TZ=UTC (and the sanitizer
                            options of the calling environment); overrides them
  stdin     bytes           fed through a pipe, then closed (default b"")
  stdout_to str             where standard output goes in place of a pipe that is read:
                            "closed pipe" (a pipe whose reader has already quit) or a
                            path opened for writing ("/dev/full"); stdout is then not read
  closed    [str]           standard streams the run starts without ("stdin", "stdout",
                            "stderr"), as a shell's <&-, >&- and 2>&- leave them; a closed
                            one reads as empty here
  faketime  str            clock for the run, as `faketime -f` takes it (given to the
                            preloaded faketime library as FAKETIME):
                            "1994-03-01 09:07:03" is a frozen clock in TZ,
                            "@1994-03-01 09:07:03" one that starts there;
                            without faketime installed the case is skipped
  stdout    bytes           expected standard output, exactly; omit to skip
  stdout_prefix bytes       expected start of standard output
  exit      int             expected exit code (default 0)
  after     {path: bytes}   exact bytes of files after the run
  same_as   {path: path}    file after the run equals the original fixture
                            bytes of the second path (may be itself)
  absent    [path]          paths that must not exist after the run
  regular   [path]          paths that must be regular files (not symlinks)
  modes_after {path: int}   permission bits of files after the run
  file_size_limit int       the run may write files of at most this many bytes (RLIMIT_FSIZE)
  untouched bool            nothing in the run directory changed: every entry (the directory
                            itself too) keeps its bytes, kind, mode, link target, mtime and
                            ctime, and none came or went
  only_files [path]         every file, link and directory left in the run directory
                            (relative paths, in any order), and nothing else
  stderr    bytes           expected standard error, exactly. Without it, standard
                            error may hold only diagnostic lines ("zorek: FILE:
                            REASON"), so a sanitizer report there still fails

In args, env values, symlink targets, stdout, stderr and `after` bytes the text {dir}
stands for the run directory. In stdout, {place} stands for the place text of
a run-time error line ("Runtime error NNN at XXXX:YYYY.").

Prints one line per case and ends with "N passed, N failed"; exit code 1 when
any case failed.
"""

import argparse
import difflib
import glob
import importlib.util
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Skip, run_checks  # noqa: E402
from support.scratch import sanitizer_settings  # noqa: E402

TIMEOUT_SECONDS = 10
KEYS = {
    "name", "args", "files", "modes", "dirs", "symlinks", "env", "stdin",
    "faketime", "stdout", "stdout_prefix", "stdout_to", "exit", "after", "same_as",
    "absent", "regular", "modes_after", "stderr", "only_files", "file_size_limit",
    "untouched", "closed",
}
STREAMS = {"stdin": 0, "stdout": 1, "stderr": 2}
PLACE_LINE = re.compile(rb"(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\.")
DIAGNOSTIC_LINES = re.compile(rb"(zorek: [^\n]*: [^\n]*\n)*")


def faketime_library():
    """The clock library that the faketime wrapper preloads, where the system keeps it."""
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
                   + glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    return found[0] if found else None


def load_cases(path):
    sys.dont_write_bytecode = True  # keep the source tree clean
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    found = importlib.util.spec_from_file_location(
        os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    cases = module.CASES
    seen = set()
    for case in cases:
        unknown = set(case) - KEYS
        if unknown or "name" not in case:
            raise SystemExit(f"{path}: bad case {case.get('name')!r}: keys {sorted(unknown)}")
        if case["name"] in seen:
            raise SystemExit(f"{path}: duplicate case name {case['name']!r}")
        seen.add(case["name"])
    return cases


def with_dir(text, run_dir):
    if isinstance(text, bytes):
        return text.replace(b"{dir}", run_dir.encode())
    return text.replace("{dir}", run_dir)


def show_bytes_diff(label, expected, actual):
    exp_lines = [repr(line) for line in expected.splitlines(keepends=True)]
    act_lines = [repr(line) for line in actual.splitlines(keepends=True)]
    diff = difflib.unified_diff(exp_lines, act_lines, "expected", "actual", lineterm="", n=2)
    first = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
                 min(len(expected), len(actual)))
    out = [f"    {label}: differs at byte {first} (expected {len(expected)} bytes, got {len(actual)})"]
    out += ["      " + line for line in diff]
    return "\n".join(out)


def make_fixtures(case, run_dir):
    for rel in case.get("dirs", []):
        os.makedirs(os.path.join(run_dir, rel), exist_ok=True)
    for rel, data in case.get("files", {}).items():
        full = os.path.join(run_dir, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    for rel, target in case.get("symlinks", {}).items():
        full = os.path.join(run_dir, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        os.symlink(with_dir(target, run_dir), full)
    for rel, mode in case.get("modes", {}).items():
        os.chmod(os.path.join(run_dir, rel), mode)


def snapshot(run_dir):
    """What a change on disk would alter: each entry's kind, mode, times, bytes or target."""
    entries = {}
    for root, dirs, names in os.walk(run_dir):
        for name in [""] + dirs + names if root == run_dir else dirs + names:
            full = os.path.join(root, name) if name else root
            info = os.lstat(full)
            if stat.S_ISLNK(info.st_mode):
                content = os.readlink(full)
            elif stat.S_ISREG(info.st_mode):
                with open(full, "rb") as f:
                    content = f.read()
            else:
                content = None
            entries[os.path.relpath(full, run_dir)] = (
                info.st_mode, info.st_mtime_ns, info.st_ctime_ns, content)
    return entries


def run_case(case, zorek):
    """Returns a list of failure texts; empty when the case passed."""
    run_dir = os.path.realpath(tempfile.mkdtemp(prefix="zorek-e2e-"))
    try:
        make_fixtures(case, run_dir)
        before = snapshot(run_dir) if case.get("untouched") else None
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C", "TZ": "UTC",
               **sanitizer_settings()}
        command = [zorek] + [with_dir(a, run_dir) for a in case.get("args", [])]
        if "faketime" in case:
            faketime = shutil.which("faketime")
            if faketime is None:
                raise Skip("needs faketime, not installed (apt-get install faketime)")
            library = faketime_library()
            if library is None:
                command = [faketime, "-f", case["faketime"]] + command
            else:
                # The library alone: the wrapper names a semaphore after its process ID, and
                # one that a killed wrapper left makes a later wrapper with that ID fail.
                env["LD_PRELOAD"] = library
                env["FAKETIME"] = case["faketime"]
            # The preloaded clock library comes ahead of a sanitizer runtime. Its first clock
            # call looks its symbols up, which allocates; the sanitizer's allocator must not read
            # the clock while it holds a lock (it does so only to time releases to the system),
            # or the two wait on each other before main.
            env["ASAN_OPTIONS"] = ":".join(
                filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0",
                              "allocator_release_to_os_interval_ms=-1"]))
        for name, value in case.get("env", {}).items():
            env[name] = with_dir(value, run_dir)

        limit = case.get("file_size_limit")

        closed = case.get("closed", [])

        def prepare_child():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            for stream in closed:
                os.close(STREAMS[stream])

        stdout_target = subprocess.DEVNULL if "stdout" in closed else subprocess.PIPE
        if case.get("stdout_to") == "closed pipe":
            reader, stdout_target = os.pipe()
            os.close(reader)
        elif "stdout_to" in case:
            stdout_target = os.open(with_dir(case["stdout_to"], run_dir), os.O_WRONLY)
        try:
            proc = subprocess.Popen(
                command, cwd=run_dir, env=env,
                stdin=subprocess.DEVNULL if "stdin" in closed else subprocess.PIPE,
                stdout=stdout_target,
                stderr=subprocess.DEVNULL if "stderr" in closed else subprocess.PIPE,
                start_new_session=True,
                preexec_fn=prepare_child if limit is not None or closed else None)
        finally:
            if stdout_target not in (subprocess.PIPE, subprocess.DEVNULL):
                os.close(stdout_target)
        try:
            given = None if "stdin" in closed else case.get("stdin", b"")
            stdout, stderr = proc.communicate(given, timeout=TIMEOUT_SECONDS)
            stdout = stdout or b""
            stderr = stderr or b""
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            stdout, stderr = proc.communicate()
            stdout = stdout or b""
            return [f"timed out after {TIMEOUT_SECONDS} s; stdout so far {stdout!r}"]

        failures = []
        shown = PLACE_LINE.sub(rb"\1{place}.", stdout)
        if "stdout" in case:
            expected = with_dir(case["stdout"], run_dir)
            if shown != expected:
                failures.append(show_bytes_diff("stdout", expected, shown))
        if "stdout_prefix" in case:
            expected = with_dir(case["stdout_prefix"], run_dir)
            if not shown.startswith(expected):
                failures.append(show_bytes_diff("stdout prefix", expected, shown[:len(expected)]))
        want_exit = case.get("exit", 0)
        if proc.returncode != want_exit:
            failures.append(f"    exit code {proc.returncode}, expected {want_exit}")
        if "stderr" in case:
            want_stderr = with_dir(case["stderr"], run_dir)
            if stderr != want_stderr:
                failures.append(show_bytes_diff("stderr", want_stderr, stderr))
        elif not DIAGNOSTIC_LINES.fullmatch(stderr):
            failures.append(f"    stderr {stderr[:2000]!r}, expected diagnostic lines only")

        def read_after(rel):
            try:
                with open(os.path.join(run_dir, rel), "rb") as f:
                    return f.read()
            except OSError as e:
                failures.append(f"    {rel}: cannot be read after the run ({e.strerror})")
                return None

        for rel, data in case.get("after", {}).items():
            actual = read_after(rel)
            if actual is not None and actual != with_dir(data, run_dir):
                failures.append(show_bytes_diff(rel, with_dir(data, run_dir), actual))
        for rel, source in case.get("same_as", {}).items():
            actual = read_after(rel)
            original = case["files"][source]
            if actual is not None and actual != original:
                failures.append(show_bytes_diff(f"{rel} (as fixture {source})", original, actual))
        for rel in case.get("absent", []):
            if os.path.lexists(os.path.join(run_dir, rel)):
                failures.append(f"    {rel}: exists, expected absent")
        for rel in case.get("regular", []):
            full = os.path.join(run_dir, rel)
            if not os.path.lexists(full) or not stat.S_ISREG(os.lstat(full).st_mode):
                failures.append(f"    {rel}: not a regular file")
        for rel, mode in case.get("modes_after", {}).items():
            full = os.path.join(run_dir, rel)
            actual = stat.S_IMODE(os.stat(full).st_mode) if os.path.exists(full) else None
            if actual != mode:
                failures.append(f"    {rel}: mode {actual and oct(actual)}, expected {oct(mode)}")
        if before is not None:
            after = snapshot(run_dir)
            changed = sorted(rel for rel in set(before) | set(after)
                             if before.get(rel) != after.get(rel))
            if changed:
                failures.append(f"    changed on disk: {changed}")
        if "only_files" in case:
            left = sorted(os.path.relpath(os.path.join(root, name), run_dir)
                          for root, dirs, names in os.walk(run_dir) for name in dirs + names)
            if left != sorted(case["only_files"]):
                failures.append(f"    left {left}, expected {sorted(case['only_files'])}")
        if failures:
            failures.append(f"    stdout was {stdout!r}")
        return failures
    finally:
        for root, dirs, _ in os.walk(run_dir):
            for d in dirs:
                full = os.path.join(root, d)
                if not os.path.islink(full):
                    os.chmod(full, 0o755)
        shutil.rmtree(run_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="zorek end-to-end case runner")
    parser.add_argument("--zorek", required=True, help="the zorek binary to test")
    parser.add_argument("-k", dest="only", default=None, help="run only cases whose name holds this text")
    parser.add_argument("tables", nargs="+", help="case table modules (cases_*.py)")
    options = parser.parse_args()
    zorek = os.path.abspath(options.zorek)
    if not os.access(zorek, os.X_OK):
        raise SystemExit(f"not an executable: {zorek}")

    checks = [(case["name"], run_case, (case, zorek))
              for table in options.tables for case in load_cases(table)]
    return run_checks(checks, only=options.only or "")


if __name__ == "__main__":
    sys.exit(main())
