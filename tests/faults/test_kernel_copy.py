#!/usr/bin/env python3
"""The kernel's copies and their fallbacks: wherever the kernel refuses to clone or to copy
(with any errno that means "not here"), at the first call or halfway, the run still ends well
with the body byte for byte in the temp copy and in the output.

    python3 test_kernel_copy.py --zorek BIN [--shim LIB]

The run rewrites in.txt in place from the sweep's template. Its body (three read buffers,
then a Ctrl-Z and a tail) is staged by a clone, else copy_file_range, else reads and writes;
`$I` copies its part before the Ctrl-Z by copy_file_range, else reads it back and writes it.
Where the file system makes no second name (link), the temp path gets a copy of its own.
Whichever way, Zorek.Tmp is private (mode 0600). Where the disk takes no more of a staging
copy, whichever call meets it, the run stops before the body is touched and names the system's
reason: a full disk, a quota, the file-size limit.
"""

import argparse
import os
import re
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402

import faultlib as fl

CHECKS = Checks()
check = CHECKS.check

BODY = fl.make_body(3 * 128 * 1024 + 777)
BODY_SHOWN = BODY[:BODY.index(b"\x1a")]

# Every errno by which the kernel says it cannot copy between the two files.
CANNOT = ("EXDEV", "EOPNOTSUPP", "EINVAL", "ENOSYS", "ENOTTY", "EBADF", "EPERM", "ETXTBSY")


def shapes(clean_calls):
    """(name, plan with {e} for the errno, the call that must take it) for each fallback."""
    # The staging copy's kernel calls come first, then the one (or more) of $I.
    staging = [c for c in clean_calls if c.op == "copy_file_range" and "Zorek.Tmp." in c.target]
    first_of_body = len(staging) + 1
    return [
        ("clone refused", "ficlone:1:{e}", ("ficlone", 1)),
        ("staging copy refused", "copy_file_range:1:{e}", ("copy_file_range", 1)),
        ("staging copy refused halfway", "copy_file_range:1:short,copy_file_range:2:{e}",
         ("copy_file_range", 2)),
        ("$I copy refused", "copy_file_range:%d:{e}" % first_of_body,
         ("copy_file_range", first_of_body)),
        ("second name refused", "link:1:{e}", ("link", 1)),
        ("$I copy refused halfway",
         "copy_file_range:%d:short,copy_file_range:%d:{e}" % (first_of_body, first_of_body + 1),
         ("copy_file_range", first_of_body + 1)),
    ]


def run(args, root, name, plan, file_size_limit=None):
    directory = os.path.join(root, name)
    fl.make_fixture(directory, BODY)
    log = os.path.join(root, name + ".log")
    # The library appends: a log of its own for each run, or an earlier run's calls read as its.
    if os.path.exists(log):
        os.remove(log)
    env = fl.run_environment(directory, args.shim, plan=plan, log=log)
    return fl.run_zorek(args.zorek, directory, env, stdin=fl.POSTSCRIPT_ANSWER, timeout=30,
                        file_size_limit=file_size_limit)


def first_write(args, root, plan, suffix):
    """The number of the first write, in a run made with `plan`, to a file beside the temp path
    named as a kept copy followed by `suffix` ("" the copy, ".for" its note, ".t" the temp
    path's own copy in the making), or None."""
    outcome = run(args, root, "writes", plan)
    named = re.compile(fl.KEPT_COPY.pattern + re.escape(suffix))
    writes = [c.number for c in outcome.calls
              if c.op == "write" and named.fullmatch(os.path.basename(c.target))]
    fl.remove_tree(outcome.directory)
    return writes[0] if writes else None


# The clone refused as on a file system that shares no blocks, whatever this one does.
NO_CLONE = "ficlone:1:EOPNOTSUPP"
NO_KERNEL_COPY = NO_CLONE + ",copy_file_range:1:EXDEV"
NO_LINK = "link:1:EPERM"


def staging_stops_with_its_reason(args, root):
    """A disk that takes no more of the staging copy, at whichever call: staging stops with its
    message, the body untouched and no copy left, and standard error names the temp path with
    the system's reason."""
    by_write = first_write(args, root, NO_KERNEL_COPY, "")
    note_write = first_write(args, root, "", ".for")
    own_copy_write = first_write(args, root, NO_LINK, ".t")
    if not check("the copy, its note and the temp path's own copy are written",
                 by_write and note_write and own_copy_write,
                 "first writes %r, %r, %r" % (by_write, note_write, own_copy_write)):
        return
    quota = b"zorek: Zorek.Tmp: Disk quota exceeded\n"
    cases = [
        ("a quota at the clone", "ficlone:1:EDQUOT", None, quota),
        ("a quota at the kernel's copy", NO_CLONE + ",copy_file_range:1:EDQUOT", None, quota),
        ("a quota halfway through the kernel's copy",
         NO_CLONE + ",copy_file_range:1:short,copy_file_range:2:EDQUOT", None, quota),
        ("a quota at a write", NO_KERNEL_COPY + ",write:%d:EDQUOT" % by_write, None, quota),
        ("a quota at the note", "write:%d:EDQUOT" % note_write, None, quota),
        ("a quota at the temp path's own copy", NO_LINK + ",write:%d:EDQUOT" % own_copy_write,
         None, quota),
        ("no room at a write", NO_KERNEL_COPY + ",write:%d+:short" % by_write, None,
         b"zorek: Zorek.Tmp: No space left on device\n"),
        ("a body a byte longer than the file-size limit", NO_CLONE, len(BODY) - 1,
         b"zorek: Zorek.Tmp: File too large\n"),
    ]
    for name, plan, limit, stderr in cases:
        outcome = run(args, root, "full", plan, file_size_limit=limit)
        problems = []
        if outcome.returncode != 1 or outcome.last_line() != fl.TEMP_WRITE_ERROR:
            problems.append("exit %d, last line %r" % (outcome.returncode, outcome.last_line()))
        if outcome.file("in.txt") != BODY:
            problems.append("in.txt is not the body")
        if outcome.leftovers() != [] or outcome.file("Zorek.Tmp") is not None:
            problems.append("left: %r" % (outcome.leftovers() + ["Zorek.Tmp"] * (
                outcome.file("Zorek.Tmp") is not None)))
        if outcome.stderr != stderr:
            problems.append("standard error %r" % outcome.stderr)
        check("%s: staging stops and says why" % name, not problems,
              "; ".join(problems) + " (plan %s)" % plan)
        fl.remove_tree(outcome.directory)


def body_at_the_size_limit(args, root, expansion):
    """A body exactly as long as the file-size limit fits, though the kernel's copy, asked once
    more at the end of the source, is refused there: the run ends well with the message (its
    body cut at the Ctrl-Z, so shorter than the limit too)."""
    outcome = run(args, root, "at-limit", NO_CLONE, file_size_limit=len(BODY))
    check("a body exactly as long as the file-size limit is taken",
          outcome.returncode == 0 and outcome.last_line() == fl.DONE and not outcome.stderr
          and expansion.holds(outcome.file("in.txt")),
          "exit %d, last line %r, standard error %r" % (outcome.returncode, outcome.last_line(),
                                                        outcome.stderr))
    fl.remove_tree(outcome.directory)


def full_disk_without_links(args, root):
    """No second name, and the disk fills while the temp path's own copy is written: staging
    fails before the body is touched, and the diagnostic names the temp path and the disk."""
    refused = run(args, root, "no-links", "link:1:EPERM")
    writes = [c.number for c in refused.calls if c.op == "write" and c.target.endswith(".t")]
    fl.remove_tree(refused.directory)
    if not check("without links the temp path's copy is written", bool(writes)):
        return
    outcome = run(args, root, "no-links-full", "link:1:EPERM,write:%d+:short" % writes[0])
    check("a full disk there stops staging with its message",
          outcome.returncode == 1 and outcome.last_line() == fl.TEMP_WRITE_ERROR,
          "exit %d, last line %r" % (outcome.returncode, outcome.last_line()))
    check("the body is untouched and no copy is left",
          outcome.file("in.txt") == BODY and outcome.leftovers() == [],
          repr(outcome.leftovers()))
    check("standard error names the temp path and the full disk",
          outcome.stderr == b"zorek: Zorek.Tmp: No space left on device\n", repr(outcome.stderr))
    fl.remove_tree(outcome.directory)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("--shim")
    args = parser.parse_args()
    args.zorek = os.path.abspath(args.zorek)
    args.shim = fl.find_shim(args.zorek, args.shim)
    root = fl.scratch_root(64 * len(BODY))
    try:
        clean = run(args, root, "clean", "")
        ok = check("a clean run ends well", clean.returncode == 0 and clean.last_line() == fl.DONE,
                   "exit %d, last line %r" % (clean.returncode, clean.last_line()))
        if not ok:
            return CHECKS.finish()
        expansion = fl.Expansion(clean.file("in.txt"), BODY_SHOWN)
        ops = {c.op for c in clean.calls}
        check("a clean run asks the kernel to clone and to copy",
              {"ficlone", "copy_file_range"} <= ops, "calls made: %s" % sorted(ops))
        for shape, template, (op, number) in shapes(clean.calls):
            for errno_name in CANNOT:
                plan = template.format(e=errno_name)
                outcome = run(args, root, "run", plan)
                taken = any(c.op == op and c.number == number and errno_name in c.actions
                            for c in outcome.calls)
                temp = os.path.join(outcome.directory, "Zorek.Tmp")
                mode = stat.S_IMODE(os.stat(temp).st_mode) if os.path.exists(temp) else None
                problems = []
                if not taken:
                    problems.append("the refusal was never reached")
                if outcome.returncode != 0 or outcome.last_line() != fl.DONE:
                    problems.append("exit %d, last line %r" % (outcome.returncode,
                                                               outcome.last_line()))
                if outcome.file("Zorek.Tmp") != BODY:
                    problems.append("Zorek.Tmp is not the body byte for byte")
                if mode != 0o600:
                    problems.append("Zorek.Tmp has mode %r" % (oct(mode) if mode else mode))
                if not expansion.holds(outcome.file("in.txt")):
                    problems.append("the output does not hold the body before its Ctrl-Z")
                if outcome.stderr:
                    problems.append("standard error: %r" % outcome.stderr[:200])
                check("%s with %s: the body is whole" % (shape, errno_name), not problems,
                      "; ".join(problems) + " (plan %s)" % plan)
                fl.remove_tree(outcome.directory)
        full_disk_without_links(args, root)
        staging_stops_with_its_reason(args, root)
        body_at_the_size_limit(args, root, expansion)
    finally:
        fl.remove_tree(root)
    return CHECKS.finish()


if __name__ == "__main__":
    sys.exit(main())
