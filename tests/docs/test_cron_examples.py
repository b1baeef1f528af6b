#!/usr/bin/env python3
"""The crontab examples of README.md and of the manual work as cron runs them: each one's
variable lines over cron's own small environment (PATH=/usr/bin:/bin, HOME, SHELL, LOGNAME,
no locale), its command under /bin/sh in a session of its own with no terminal and nothing on
standard input. The program stands where `cmake --install` puts it (/usr/local/bin, here a
directory of the test's own) and /home/ann is a scratch home holding a setup; the run must
end "Zorek Done", write the message, and leave its temp copy in ZOTMP, not beside the body.

    python3 test_cron_examples.py --zorek /path/to/build/zorek
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import run_checks  # noqa: E402
from support.scratch import read, sanitizer_settings, write  # noqa: E402

TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CRON_LINE = re.compile(r"^(?:\S+\s+){5}(.+)$")
VARIABLE_LINE = re.compile(r"^([A-Z_]+)=(.*)$")
TEMPLATE = b"To: $@\r\nSubject: $S\r\n\r\n$I$E\r\n"
BODY = b"Hello all,\nthe news.\n"
MESSAGE = (b"To: ALL@CLUB\r\nSubject: Weekly news\r\n\r\nHello all,\nthe news.\n"
           b"Replies to the board, please.\r\n")


def readme_crontabs():
    with open(os.path.join(TREE, "README.md"), encoding="utf-8") as f:
        blocks = re.findall(r"^```\n(.*?)^```$", f.read(), flags=re.M | re.S)
    return [block.splitlines() for block in blocks if any(map(is_cron_line, block.splitlines()))]


def manual_crontabs(manual):
    with open(manual, encoding="utf-8") as f:
        blocks = re.findall(r"^\.EX\n(.*?)^\.EE$", f.read(), flags=re.M | re.S)
    unescaped = [block.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\")
                 for block in blocks]
    return [block.splitlines() for block in unescaped
            if any(map(is_cron_line, block.splitlines()))]


def is_cron_line(line):
    return bool(re.match(r"^[0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+\s", line))


def make_setup(home):
    """Ann's setup: one form, Bulletin, whose template holds every answer, and the body."""
    setup = os.path.join(home, "zorek")
    os.makedirs(setup)
    os.makedirs(os.path.join(home, "news"))
    write(os.path.join(setup, "bulletin.env"), TEMPLATE)
    write(os.path.join(setup, "zorek.sct"),
          os.path.join(setup, "bulletin.env").encode() + b";Bulletin to a group\r\n")
    write(os.path.join(home, "news", "week.txt"), BODY)


def run_crontab(lines, zorek):
    scratch = tempfile.mkdtemp(prefix="zorek-cron-")
    try:
        home = os.path.join(scratch, "home", "ann")
        installed = os.path.join(scratch, "usr", "local", "bin")
        os.makedirs(installed)
        os.symlink(zorek, os.path.join(installed, "zorek"))
        make_setup(home)

        def placed(text):
            return text.replace("/home/ann", home).replace("/usr/local/bin", installed)

        env = {"PATH": "/usr/bin:/bin", "HOME": home, "SHELL": "/bin/sh", "LOGNAME": "ann",
               **sanitizer_settings()}
        commands = []
        for line in lines:
            variable = VARIABLE_LINE.match(line)
            if variable:
                env[variable.group(1)] = placed(variable.group(2))
            elif is_cron_line(line):
                commands.append(CRON_LINE.match(line).group(1))
        problems = []
        if len(commands) != 1:
            return [f"expected one cron line, found {commands!r}"]
        if re.search(r"(?<!\\)%", commands[0]):
            problems.append("an unescaped % in the cron line, which cron makes a line end")
        result = subprocess.run(["/bin/sh", "-c", placed(commands[0])], cwd=home, env=env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                start_new_session=True, timeout=20)
        if result.returncode != 0 or not result.stdout.endswith(b"Zorek Done\r\n"):
            problems.append(f"exit {result.returncode}, stdout {result.stdout!r}, "
                            f"stderr {result.stderr!r}")
        if result.stderr:
            problems.append(f"standard error {result.stderr!r}")
        news = os.path.join(home, "news")
        message = read(os.path.join(news, "week.msg"))
        if message != MESSAGE:
            problems.append(f"week.msg holds {message!r}, expected {MESSAGE!r}")
        left = sorted(os.listdir(news))
        if left != ["week.msg", "week.txt"]:
            problems.append(f"news holds {left}: the temp copy belongs in ZOTMP")
        return problems
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    args = parser.parse_args()
    zorek = os.path.abspath(args.zorek)
    manual = os.path.join(os.path.dirname(zorek), "zorek.1")
    found = ([("README.md", lines) for lines in readme_crontabs()]
             + [("the manual", lines) for lines in manual_crontabs(manual)])
    checks = [("the examples were found (README.md twice, the manual once)",
               lambda: None if [where for where, _ in found].count("README.md") == 2
               and len(found) == 3 else f"found {found!r}", ())]
    for number, (where, lines) in enumerate(found, 1):
        checks.append((f"{where}, crontab example {number}, runs as cron runs it",
                       run_crontab, (lines, zorek)))
    return run_checks(checks)


if __name__ == "__main__":
    sys.exit(main())
