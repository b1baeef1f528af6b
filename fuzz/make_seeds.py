#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/) from realistic templates,
lists, counter and hand-off files. Run it again after changing an input layout."""
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
EXAMPLES = HERE.parent / "examples"
SEP = b"\x1f"
CLOCK = b"\x0e\x02\x00\x02\x09\x07\x03"  # Tue 1 Mar 1994 09:07:03


def example(name):
    return (EXAMPLES / name).read_bytes()


# The in-memory file system's operations (tests/support/fake_file_system.h), for a failure.
OPERATIONS = ["open", "create", "read", "write", "close", "remove", "rename", "sync", "clone",
              "copy-range", "cut"]
# How an armed operation fails and the setup's character sets (fuzz/targets/run_fuzzer.cpp).
FAILURES = ["read-fault", "write-fault", "disk-full", "access-denied", "not-found",
            "write-protected", "kernel-cannot"]
CHARSETS = [None, "SHIFT_JIS", "EUC-JP", "CP932"]


def run_input(args, env=b"", keys=b"", files=(), columns=0, clock=CLOCK, fail=None, how=None,
              skip=0, charset=None):
    failing = 0 if fail is None else 1 + OPERATIONS.index(fail)
    kind = 0 if how is None else FAILURES.index(how)
    options = bytes([columns]) + clock + bytes([failing, kind, skip, CHARSETS.index(charset)])
    parts = [options, args, env, keys]
    parts += [path + b"\n" + body for path, body in files]
    return SEP.join(parts)


BODY = example("message.txt")
DEFAULT_ENV = example("ZOREK.ENV")
SCT = (b"forms/bulletin.env;Bulletin to a group (with BID)\r\n"
       b"forms/personal.env;Personal message\r\n"
       b"forms/reply.env;Reply to a message\r\n")
ID_LIST = example("zorek.id")


def run_seeds():
    answers = b"sysop@example.net\rApril meeting\rSee you on Friday\r"
    yield "default-template", run_input(b"msg.txt", keys=answers,
                                        files=[(b"ZOREK.ENV", DEFAULT_ENV), (b"msg.txt", BODY)])
    yield "forms-and-ids", run_input(
        b"msg.txt", env=b"ZOENV=env/\nZOTMP=tmp/",
        keys=b"\x1b[B\r?\r2\rBoard meeting\r\r", columns=80,
        files=[(b"env/ZOREK.ENV", DEFAULT_ENV), (b"env/zorek.sct", SCT),
               (b"env/zorek.id", ID_LIST), (b"env/zorek.bid", b"41\r\n"),
               (b"forms/bulletin.env", example("bulletin.env")),
               (b"forms/personal.env", example("personal.env")),
               (b"forms/reply.env", example("reply.env")), (b"msg.txt", BODY)])
    yield "hand-off-two-names", run_input(
        b"msg.txt out.txt", keys=b"\r",
        files=[(b"ZOREK.ENV", example("personal.env")),
               (b"zorek.cmd", b"hanako@example.org\r\nRe: the projector\r\n"), (b"msg.txt", BODY)])
    yield "unknown-command", run_input(
        b"msg.txt", keys=b"x\ry\r",
        files=[(b"ZOREK.ENV", b"To: $@\r\nSubject: $S\r\n$I\r\n$Q\r\n"), (b"msg.txt", BODY)])
    yield "console-text-errors", run_input(
        b"msg.txt", files=[(b"ZOREK.ENV", b"$C\"shown\"\r\nbefore $C\"unterminated\r\n"),
                           (b"msg.txt", BODY)])
    yield "every-command", run_input(
        b"msg.txt", env=b"ZOENV=env/", keys=b"to\rsubj\rps one\r\r\r", clock=b"\x19\x00\x08\x00\x17\x3b\x3b",
        files=[(b"env/ZOREK.ENV",
                b"$D|$d|$8|$J|$W|$T|$$|$;|$P|$V|$F|$B|$b\r\n$@ $S\r\n$E\r\n$e tail\r\n"
                b"$I$I\r\n;comment\r\ntext ; cut\r\n$c\"\"\r\n$E"),
               (b"env/zorek.bid", b"9999\r\n"), (b"msg.txt", b"last line without end\x1aafter")])
    yield "dollar-at-row-end", run_input(
        b"msg.txt", files=[(b"ZOREK.ENV", b"fine\r\nprice 5$\r\n"), (b"msg.txt", BODY)])
    yield "env-81-lines", run_input(
        b"msg.txt", files=[(b"ZOREK.ENV", b"".join(b"line %d\r\n" % i for i in range(81))),
                           (b"msg.txt", BODY)])
    yield "break-at-prompt", run_input(
        b"msg.txt", keys=b"sysop\x03",
        files=[(b"ZOREK.ENV", b"$I\r\nTo: $@\r\n"), (b"msg.txt", BODY)])
    yield "keys-run-out", run_input(
        b"msg.txt", keys=b"?\r", env=b"ZOENV=env/",
        files=[(b"env/ZOREK.ENV", b"$I\r\nTo: $@\r\n"), (b"env/zorek.id", ID_LIST),
               (b"msg.txt", BODY)])
    yield "read-only-counter", run_input(
        b"msg.txt", files=[(b"ZOREK.ENV", b"$I\r\nBID $B\r\n"), (b"!zorek.bid", b"7\r\n"),
                           (b"msg.txt", BODY)])
    yield "id-list-too-long", run_input(
        b"msg.txt", keys=b"?\r",
        files=[(b"ZOREK.ENV", b"$I\r\n$@\r\n"),
               (b"zorek.id", b"".join(b"Name %d;n%d@example\r\n" % (i, i) for i in range(12))),
               (b"msg.txt", BODY)])
    yield "form-from-stdin", run_input(
        b"msg.txt", keys=b"\r",
        files=[(b"zorek.sct", b";Typed template\r\n"), (b"<stdin>", b"From stdin $V\r\n$I"),
               (b"msg.txt", BODY)])
    yield "input-is-temp", run_input(b"zorek.tmp", files=[(b"Zorek.Tmp", BODY)])
    yield "no-arguments", run_input(b"")
    yield "env-missing", run_input(b"msg.txt", files=[(b"msg.txt", BODY)])
    in_place = [(b"ZOREK.ENV", DEFAULT_ENV), (b"msg.txt", BODY)]
    yield "read-fault-in-staging", run_input(b"msg.txt", keys=answers, files=in_place,
                                             fail="read", how="read-fault", skip=2)
    yield "disk-full-in-the-output", run_input(b"msg.txt", keys=answers, files=in_place,
                                               fail="write", how="disk-full", skip=6)
    yield "kernel-cannot-clone", run_input(b"msg.txt", keys=answers, files=in_place,
                                           fail="clone", how="kernel-cannot")
    yield "shift-jis-setup", run_input(
        b"msg.txt", keys=b"\x93\xfa\x96\x7b\r\xe6\x97\xa5\r\r", columns=80, charset="SHIFT_JIS",
        files=[(b"ZOREK.ENV", b"$C\"\x93\xfa\x96\x7b\"\r\nTo: $@\r\nSubject: $S\r\n$I"),
               (b"zorek.sct", b"ZOREK.ENV;\x93\xfa\x96\x7b\r\n"), (b"msg.txt", BODY)])


def lists_input(flags, form, ids, keys, columns=0):
    return SEP.join([bytes([flags, columns]), form, ids, keys])


def lists_seeds():
    yield "examples", lists_input(0, SCT, ID_LIST, b"2\r\x1b[A\r")
    yield "side-dir-capitals", lists_input(3, SCT, ID_LIST, b"\x00P\x00H8\r4\r", 40)
    yield "eleven-forms", lists_input(
        8, b"".join(b"f%d.env ;Form %d\r\n" % (i, i) for i in range(11)), b"", b"HHH\r")
    yield "twelve-forms", lists_input(
        8, b"".join(b"f%d.env;Form %d\r\n" % (i, i) for i in range(11)) + b"\r\n", b"", b"\r")
    yield "blanks-and-odd-lines", lists_input(
        0, b" \tpath with\tblanks.env ; label ; more\r\n\r\nno semicolon\r\n" + b"x" * 100 + b";late\r\n",
        b"Label only;\r\n;address only\r\nA;b;c\r\n\r\n", b"\x0a\x0a\x0b\r\x0a\r")
    yield "cancel", lists_input(4, b"", b"Only one;one@example\r\n", b"2\r", 10)
    yield "ctrl-z", lists_input(0, b"a.env;A\r\n\x1ab.env;B\r\n", b"x;y\x1a", b" \r\r")


def counter_seeds():
    for name, flags, body in [
            ("plain", 0, b"41\r\n"), ("wraps-to-zero", 0, b"9999\r\n"),
            ("five-digits", 0, b"32767\r\n"), ("beyond-16-bits", 0, b"40000\r\n"),
            ("all-ones", 0, b"65535"), ("absent", 1, b""), ("read-only", 2, b"5\r\n"),
            ("space-after", 4, b"12 \r\n"), ("negative", 8, b"-1\r\n"), ("twice", 16, b"0\r\n7\r\n"),
            ("empty-line", 0, b"\r\n12\r\n"), ("ctrl-z", 0, b"\x1a12")]:
        yield name, bytes([flags]) + body


def handoff_seeds():
    for name, flags, body in [
            ("two-lines", 0, b"sysop@example.net\r\nApril meeting\r\nignored third\r\n"),
            ("one-line", 0, b"hanako@example.org"), ("empty", 0, b""), ("ctrl-z", 0, b"\x1aTo\r\n"),
            ("lf-only", 0, b"a\nb\nc\r\nSubject\r\n"), ("long-line", 0, b"t" * 300 + b"\r\nSubj\r\n"),
            ("question-mark", 4, b"?\r\n\r\n"), ("read-only", 2, b"To\r\nSubject\r\n"),
            ("absent", 1, b"")]:
        yield name, bytes([flags]) + body


def keys_seeds():
    yield "decoder-sequences", b"\x00" + b"\x1b[A\x1b[B\x1bOP\x1b[15~\x1b\xfeabc\x1b[[A\x1b[1;5C\x1bx\x1b\x1b\x03"
    yield "decoder-long", b"\x00" + b"\x1b[" + b"9" * 40 + b"~z\x1b[12\x01q"
    yield "editor", b"\x01" + b"\x05hello" + b"abc\x08\x08\xe0\x48x\x15typed\r"
    yield "editor-utf8", b"\x01" + b"\x00" + "日本語".encode() + b"\x08\x7f\xc3\xa9\x08" + b"y" * 90 + b"\n"
    yield "editor-break", b"\x01" + b"\x00" + b"abc\x03"
    yield "console-mixed", b"\x02" + b"\x01\x00\x00\x01\x06\x07\x00" + SEP + b"line one\r\n\x1b[B\x00Hsecond\r\x1b\xfe"
    yield "console-lines", b"\x02" + b"\x01\x01\x01\x01" + SEP + b"first\rsecond\r\r" + b"z" * 85 + b"\r"


def write(target, seeds):
    directory = HERE / "corpus" / target
    if directory.exists():
        shutil.rmtree(directory)
    directory.mkdir(parents=True)
    for name, data in seeds:
        (directory / name).write_bytes(data)


def main():
    write("run", run_seeds())
    write("lists", lists_seeds())
    write("counter", counter_seeds())
    write("handoff", handoff_seeds())
    write("keys", keys_seeds())


if __name__ == "__main__":
    main()
