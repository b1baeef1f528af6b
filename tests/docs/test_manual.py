#!/usr/bin/env python3
"""The manual page, as the build makes it beside the program, renders and lints without a
warning, names every template command the program has, shows the version the program reports,
and points to the tools and documents it leans on. A renderer that is not installed (groff,
mandoc, man) is a skipped check.

    python3 test_manual.py --zorek /path/to/build/zorek
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import Checks  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "src")


def template_commands():
    """The letters of the program's own command table, and C, which the expander handles."""
    with open(os.path.join(SOURCE, "expand", "command_table.cpp"), encoding="utf-8") as f:
        letters = re.findall(r"^\s*\{'(.)', ", f.read(), flags=re.M)
    return letters + ["C"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek")
    args = parser.parse_args()
    manual = os.path.join(os.path.dirname(os.path.abspath(args.zorek)), "zorek.1")
    checks = []
    for tool, package in (("groff", "groff"), ("mandoc", "mandoc"), ("man", "man-db")):
        if not shutil.which(tool):
            checks.append(("%s renders or lints it" % tool, None,
                           "%s not installed (apt-get install %s)" % (tool, package)))
    if shutil.which("groff"):
        result = subprocess.run(["groff", "-man", "-ww", "-z", manual], capture_output=True)
        checks.append(("groff renders it without warnings", result.returncode == 0
                       and not result.stderr, result.stderr.decode(errors="replace")))
    if shutil.which("mandoc"):
        result = subprocess.run(["mandoc", "-Tlint", manual], capture_output=True)
        report = (result.stdout + result.stderr).decode(errors="replace")
        checks.append(("mandoc -Tlint finds nothing", result.returncode == 0 and not report,
                       report))
    if shutil.which("man"):
        result = subprocess.run(["man", "--warnings", "-l", manual], capture_output=True,
                                env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
        checks.append(("man -l renders it without warnings", result.returncode == 0
                       and not result.stderr, result.stderr.decode(errors="replace")))
    with open(manual, encoding="utf-8") as f:
        text = f.read()
    commands = template_commands()
    missing = [c for c in commands if ("\\$" + c) not in text and ("$" + c) not in text]
    checks.append(("the command table was read (%d commands)" % len(commands),
                   len(commands) > 10, "read: %r" % commands))
    checks.append(("every template command is documented", not missing, "missing: %r" % missing))
    version = subprocess.run([args.zorek, "--version"], capture_output=True).stdout
    version = version.split(b"\n")[0].decode().split(" ")[-1]
    footer = text.splitlines()[1]
    checks.append(("the footer shows the version that --version reports (%s)" % version,
                   footer.startswith(".TH ZOREK 1 ") and ('"zorek %s"' % version) in footer,
                   footer))
    checks.append(("$P and $V show the same version",
                   ("ZOREK Ver%s" % version) in text and ("ZOREK.EXE Ver%s" % version) in text
                   and "@" + "PROJECT_VERSION@" not in text, ""))
    see_also = text.split("\n.SH \"SEE ALSO\"\n", 1)[-1] if ".SH \"SEE ALSO\"" in text else ""
    wanted = ["iconv (1)", "locale (1)", "README.md"]
    checks.append(("SEE ALSO names %s" % ", ".join(wanted),
                   see_also and all(w in see_also for w in wanted), see_also[:400]))
    suite = Checks()
    for name, ok, detail in checks:
        if ok is None:  # its tool is missing
            suite.skip(name, detail)
        else:
            suite.check(name, ok, detail)
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
