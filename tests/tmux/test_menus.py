#!/usr/bin/env python3
"""zorek in a tmux pane, driven the way a person at a terminal drives it.

    python3 test_menus.py --zorek /path/to/zorek [-k TEXT]

Each session starts its own tmux server (its own socket, killed at the end) with a plain sh
in a 100x30 pane, types the zorek command line into it, presses keys with send-keys and reads
the screen with capture-pane -e, which keeps the reverse video. Before each key it waits until
the program has the pane's terminal in raw mode again. After zorek exits it checks that the
shell's terminal is sane. Prints one line per check and ends with "N passed, N failed";
exit code 1 when any check failed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support.checks import run_checks, skip_unless_installed  # noqa: E402
from support.scratch import sanitizer_settings  # noqa: E402

WAIT_SECONDS = 10
WIDTH, HEIGHT = 100, 30
REVERSE = "\x1b[7m"
ESCAPE_SEQUENCE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")

BODY = b"Hi all,\r\nthe meeting moves to Friday.\r\n"
DEFAULT_ENV = b"DEFAULT FORM\r\n$I"
FORM_LIST = (b"forms/plain.env;Plain note\r\n"
             b" forms/ club.env\t;Club circular\r\n"  # blanks in the path part are dropped
             b"forms/reply.env;Reply form\r\n")
FORM_LABELS = ["Plain note", "Club circular", "Reply form"]
FORM_ENVS = {
    "forms/plain.env": b"To: $@\r\nSubject: $S\r\n\r\n$I",
    "forms/club.env": b"From: club\r\nTo: $@\r\nSubject: [club] $S\r\n\r\n$I\r\n-- \r\n"
                      b"club secretary\r\n",
    "forms/reply.env": b"To: $@\r\nSubject: Re: $S\r\n\r\n$I",
}
ID_LIST = (b"Alice;alice@example.org\r\nBob;bob@example.org\r\n"
           b"Carol;carol@example.org\r\nDave;dave@example.org\r\n")
ID_LABELS = ["Alice", "Bob", "Carol", "Dave", "CANCEL"]
FORM_TITLE = "Select form by Cursor or Pad(2,8)"
ID_TITLE = 'Select "To :" by Cursor or Pad(2,8)'
COMMAND = "stty -g > before.stty; zorek in.txt out.txt; echo ZOREK-EXIT=$?"


class Failure(Exception):
    pass


def expect_equal(what, seen, expected):
    if seen != expected:
        raise Failure(f"{what}: expected {expected!r}, seen {seen!r}")


def plain(line):
    return ESCAPE_SEQUENCE.sub("", line).rstrip()


class Pane:
    """A tmux server of its own with one 100x30 pane running sh in the session's directory."""

    def __init__(self, name, zorek, width=WIDTH, height=HEIGHT, lang="C"):
        self.dir = tempfile.mkdtemp(prefix="zktmux")
        # A UTF-8 pane is read back as UTF-8; otherwise every byte stands for itself.
        self.utf8 = "UTF-8" in lang
        self.encoding = "utf-8" if self.utf8 else "latin-1"
        self.socket = f"zorek-test-{name}-{os.getpid()}"
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        self.server_started = False
        self.socket_path = ""
        shell_env = [f"PATH={os.path.dirname(zorek)}:/usr/bin:/bin", f"HOME={self.dir}",
                     f"LANG={lang}", "TZ=UTC", "TERM=screen", f"ZOENV={self.dir}/",
                     f"ZOTMP={self.dir}/", "PS1=$ "]
        shell_env += [f"{name}={value}" for name, value in sanitizer_settings().items()]
        try:
            self.server_started = True  # a half-started server is killed all the same
            self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y",
                      str(height), "-s", "main", "-c", self.dir, "env", "-i", *shell_env, "sh")
            self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()
            self.tty = self.tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()
            self.wait_screen(lambda lines: any(plain(l) == "$" for l in lines),
                             "the shell prompt")
        except BaseException:
            self.close()
            raise

    def tmux(self, *args):
        try:
            utf8 = ["-u"] if self.utf8 else []
            done = subprocess.run(["tmux", *utf8, "-L", self.socket, *args], env=self.env,
                                  capture_output=True, timeout=WAIT_SECONDS)
        except FileNotFoundError:
            raise Failure("tmux is not installed")
        except subprocess.TimeoutExpired:
            raise Failure(f"tmux {' '.join(args)} hung")
        if done.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode(self.encoding)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def screen(self, history=False):
        """The pane's lines with their escape sequences; the history above it too if asked."""
        args = ["capture-pane", "-p", "-e", "-t", "main"]
        if history:
            args += ["-S", "-", "-E", "-"]
        return self.tmux(*args).split("\n")

    def transcript(self):
        lines = [plain(line) for line in self.screen(history=True)]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def wait_screen(self, ready, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            lines = self.screen()
            if ready(lines):
                return lines
            if time.monotonic() > deadline:
                shown = "\n".join(repr(line) for line in lines if line)
                raise Failure(f"{what} never showed; the screen:\n{shown}")
            time.sleep(0.05)

    def wait_text(self, text):
        return self.wait_screen(lambda lines: any(text in plain(l) for l in lines), repr(text))

    def wait_exit(self):
        """Waits for the shell's exit line and its next prompt (the typed command holds the
        text "ZOREK-EXIT=" too, so a line must start with it)."""
        def ready(lines):
            shown = [plain(l).strip() for l in lines if plain(l).strip()]
            return any(l.startswith("ZOREK-EXIT=") for l in shown) and shown[-1] == "$"
        return self.wait_screen(ready, "the exit line and the next prompt")

    def wait_raw(self, where):
        """Waits until the program reading the pane's terminal has it in raw mode."""
        fd = os.open(self.tty, os.O_RDWR | os.O_NOCTTY)
        try:
            deadline = time.monotonic() + WAIT_SECONDS
            while True:
                lflag = termios.tcgetattr(fd)[3]
                if lflag & (termios.ECHO | termios.ICANON | termios.ISIG) == 0:
                    return
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: the terminal is not in raw mode (lflag {lflag:#o})")
                time.sleep(0.01)
        finally:
            os.close(fd)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "main", *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", "main", "-l", text)

    def close(self):
        if self.server_started:
            try:
                self.tmux("kill-server")
            except Failure:
                pass
            # The server leaves its socket file behind.
            if self.socket_path:
                try:
                    os.unlink(self.socket_path)
                except OSError:
                    pass
        shutil.rmtree(self.dir, ignore_errors=True)


def menu_state(lines, title, labels, cursor):
    """What the newest menu with this title shows: its row texts, the rows in reverse video
    (with the text that is reversed) and the row the cursor rests on."""
    titles = [n for n, line in enumerate(lines) if plain(line) == title]
    if not titles:
        return None
    top = titles[-1] + 1
    rows = lines[top:top + len(labels)]
    texts = [plain(row) for row in rows]
    reversed_rows = []
    for n, row in enumerate(rows):
        if REVERSE in row:
            reversed_text = ESCAPE_SEQUENCE.split(row.split(REVERSE, 1)[1])[0]
            reversed_rows.append((n, reversed_text))
    x, y = cursor
    return texts, reversed_rows, (y - top if x == 0 else f"column {x}")


def wait_menu(pane, title, labels, row, after):
    """Waits until the menu shows `row` in reverse video with the cursor on it and the program
    waits for the next key."""
    expected = (labels, [(row, labels[row])], row)
    seen = None
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        seen = menu_state(pane.screen(), title, labels, pane.cursor())
        if seen == expected:
            pane.wait_raw(f"menu after {after}")
            return
        time.sleep(0.05)
    raise Failure(f"after {after}: expected rows, reverse video and cursor row {expected!r}, "
                  f"seen {seen!r}")


def press_through_menu(pane, title, labels, steps):
    """Presses each key and checks that the highlight and the cursor land on the row given."""
    wait_menu(pane, title, labels, 0, "the menu opened")
    for key, row in steps:
        pane.keys(key)
        wait_menu(pane, title, labels, row, f"key {key}")


def expect_sane_shell(pane):
    """After zorek: the shell reads a line as before, with echo and line editing on."""
    pane.type("stty -g > after.stty; stty -a")
    pane.keys("Enter")
    try:
        lines = pane.wait_text("icanon")
    except Failure as failure:
        raise Failure(f"the shell did not run the typed stty -a (its terminal is not sane): "
                      f"{failure}")
    text = [plain(line) for line in lines]
    if "$ stty -g > after.stty; stty -a" not in text:
        raise Failure(f"the typed command was not echoed: {text!r}")
    words = set(re.split(r"[\s;]+", " ".join(text)))
    for flag in ("icanon", "echo", "isig", "icrnl", "opost", "onlcr"):
        if flag not in words or "-" + flag in words:
            raise Failure(f"stty -a after zorek does not show {flag} on: {text!r}")
    expect_equal("stty -g after zorek", pane.read("after.stty"), pane.read("before.stty"))


def set_up_files(pane):
    pane.write("in.txt", BODY)
    pane.write("ZOREK.ENV", DEFAULT_ENV)
    pane.write("zorek.sct", FORM_LIST)
    pane.write("zorek.id", ID_LIST)
    for name, data in FORM_ENVS.items():
        pane.write(name, data)


def check_new_user_session(zorek):
    """Three forms and four addresses, picked with the arrows and 2/8; CANCEL once."""
    pane = Pane("session", zorek)
    try:
        set_up_files(pane)
        pane.type(COMMAND)
        pane.keys("Enter")
        press_through_menu(pane, FORM_TITLE, FORM_LABELS, [
            ("Down", 1), ("Down", 2), ("Down", 0), ("Up", 2), ("8", 1), ("2", 2), ("8", 1)])
        pane.keys("Enter")
        pane.wait_text("To     :")
        pane.wait_raw("To")
        # The chosen form stays in reverse video above.
        state = menu_state(pane.screen(), FORM_TITLE, FORM_LABELS, (0, 0))
        expect_equal("form menu after Enter", state and state[1], [(1, "Club circular")])

        pane.type("?")
        pane.keys("Enter")
        press_through_menu(pane, ID_TITLE, ID_LABELS, [("Up", 4)])
        pane.keys("Enter")
        # CANCEL: the question comes back on the line below the list.
        lines = pane.wait_screen(
            lambda lines: [plain(l) for l in lines].count("To     :") == 1, "To after CANCEL")
        text = [plain(line) for line in lines]
        expect_equal("line below the ID menu", text[text.index("CANCEL") + 1], "To     :")
        pane.wait_raw("To after CANCEL")

        pane.type("?")
        pane.keys("Enter")
        wait_menu(pane, ID_TITLE, ID_LABELS, 0, "the second ID menu opened")
        menus_shown = [plain(line) for line in pane.screen()].count(ID_TITLE)
        expect_equal("ID menus on the screen", menus_shown, 2)
        for key, row in [("Down", 1), ("Down", 2), ("Down", 3), ("Up", 2)]:
            pane.keys(key)
            wait_menu(pane, ID_TITLE, ID_LABELS, row, f"key {key}")
        pane.keys("Enter")

        pane.wait_text("Subject:")
        pane.wait_raw("Subject")
        pane.type("Meetinh")
        pane.wait_text("Subject:Meetinh")
        pane.keys("BSpace")
        pane.wait_screen(lambda lines: "Subject:Meetin" in [plain(l) for l in lines],
                         "the erased character")
        pane.type("g")
        pane.keys("Enter")
        pane.wait_exit()

        directory = pane.dir
        expected = [
            "$ " + COMMAND,
            "Z O R E K.EXE  Message Formatter  Ver1.05",
            f"ZOENV File Dir->{directory}/",
            "Found ZOREK.SCT", "=====Select Form mode.=====", FORM_TITLE, *FORM_LABELS,
            "Reading Env file forms/club.env", "",
            "To     :?",
            "Found ZOREK.ID", "=====Select ID mode.=====", ID_TITLE, *ID_LABELS,
            "To     :?",
            "Found ZOREK.ID", "=====Select ID mode.=====", ID_TITLE, *ID_LABELS,
            "Subject:Meeting",
            "Zorek Done",
            "ZOREK-EXIT=0",
            "$",
        ]
        expect_equal("the session as shown", pane.transcript(), expected)
        expect_equal("out.txt", pane.read("out.txt"),
                     b"From: club\r\nTo: carol@example.org\r\nSubject: [club] Meeting\r\n\r\n"
                     + BODY + b"\r\n-- \r\nclub secretary\r\n")
        expect_equal("in.txt", pane.read("in.txt"), BODY)
        expect_sane_shell(pane)
    finally:
        pane.close()


def check_application_keys_and_ctrl_c(zorek):
    """Cursor keys in application mode (ESC O A/B), then Ctrl-C at To keeps the body."""
    pane = Pane("appkeys", zorek)
    try:
        set_up_files(pane)
        pane.type("printf '\\033[?1h'; " + COMMAND)
        pane.keys("Enter")
        wait_menu(pane, FORM_TITLE, FORM_LABELS, 0, "the menu opened")
        flag = pane.tmux("display-message", "-p", "-t", "main", "#{keypad_cursor_flag}").strip()
        expect_equal("application cursor keys on in the pane", flag, "1")
        for key, row in [("Down", 1), ("Up", 0), ("Up", 2)]:
            pane.keys(key)
            wait_menu(pane, FORM_TITLE, FORM_LABELS, row, f"key {key}")
        pane.keys("Enter")
        pane.wait_text("To     :")
        pane.wait_raw("To")
        pane.type("bob")
        pane.wait_text("To     :bob")
        pane.keys("C-c")
        pane.wait_exit()
        transcript = pane.transcript()
        expect_equal("the end of the session", transcript[-7:],
                     ["Reply form", "Reading Env file forms/reply.env", "", "To     :bob",
                      "Save to zorek.tmp ->out.txt", "ZOREK-EXIT=255", "$"])
        expect_equal("out.txt after Ctrl-C", pane.read("out.txt"), BODY)
        expect_sane_shell(pane)
    finally:
        pane.close()


def reversed_rows(lines):
    """The lines that hold reverse video, each with the text in reverse video."""
    rows = []
    for n, line in enumerate(lines):
        if REVERSE in line:
            rows.append((n, ESCAPE_SEQUENCE.split(line.split(REVERSE, 1)[1])[0]))
    return rows


def wait_highlight(pane, text, after):
    """Waits until exactly one line of the screen is in reverse video, all of it `text`, with
    the cursor at its start and the program waiting for a key; returns the screen's lines and
    that line's number."""
    seen = None
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        lines = pane.screen()
        x, y = pane.cursor()
        seen = (reversed_rows(lines), (x, y))
        if seen == ([(y, text)], (0, y)) and plain(lines[y]) == text:
            pane.wait_raw(f"menu after {after}")
            return lines, y
        time.sleep(0.05)
    raise Failure(f"after {after}: expected {text!r} alone in reverse video with the cursor on "
                  f"it, seen (reverse video, cursor) {seen!r}")


def expect_rows(what, lines, labels):
    """The labels stand one a line, in order, somewhere on the screen."""
    text = [plain(line) for line in lines]
    if labels[0] not in text:
        raise Failure(f"{what}: {labels[0]!r} is not on the screen: {text!r}")
    top = text.index(labels[0])
    expect_equal(what, text[top:top + len(labels)], labels)


MANY_FORMS = [f"Form number {n}" for n in range(1, 12)]


def check_short_window(zorek):
    """Eleven forms in a ten-row window: the highlight stays on the screen, the rows around it
    in order under the title, and Enter takes the row shown."""
    pane = Pane("short", zorek, height=10)
    try:
        pane.write("in.txt", BODY)
        pane.write("ZOREK.ENV", DEFAULT_ENV)
        pane.write("zorek.sct", b"".join(f"f{n}.env;Form number {n}\r\n".encode()
                                         for n in range(1, 12)))
        for n in range(1, 12):
            pane.write(f"f{n}.env", f"Form {n}\r\n$I".encode())
        pane.type(COMMAND)
        pane.keys("Enter")
        row = 0
        steps = ["Down"] * 8 + ["Down", "Down", "Down", "Up", "Up", "8", "8", "8", "8", "8", "8",
                                "8", "8", "8", "2", "2"]
        for n, key in enumerate([None] + steps):
            if key is not None:
                pane.keys(key)
                row = (row + (1 if key in ("Down", "2") else -1)) % len(MANY_FORMS)
            after = f"key {n} ({key})" if key else "the menu opened"
            lines, line = wait_highlight(pane, MANY_FORMS[row], after)
            text = [plain(l) for l in lines]
            if FORM_TITLE not in text:
                raise Failure(f"{after}: the title is off the screen: {text!r}")
            shown = text[text.index(FORM_TITLE) + 1:]
            shown = shown[:shown.index("")] if "" in shown else shown
            top = MANY_FORMS.index(shown[0])
            expect_equal(f"{after}: rows under the title", shown,
                         MANY_FORMS[top:top + len(shown)])
        pane.keys("Enter")
        pane.wait_exit()
        expect_equal("out.txt", pane.read("out.txt"), f"Form {row + 1}\r\n".encode() + BODY + b"\r\n")
        lines = pane.screen(history=True)
        expect_equal("reverse video after Enter", [text for _, text in reversed_rows(lines)],
                     [MANY_FORMS[row]])
        text = [plain(line) for line in lines]
        below = text.index("Reading Env file " + f"f{row + 1}.env")
        if text[below - 1] not in MANY_FORMS:
            raise Failure(f"the run goes on inside the list: {text!r}")
    finally:
        pane.close()


def check_ctrl_c_in_form_menu(zorek):
    pane = Pane("ctrlcform", zorek)
    try:
        set_up_files(pane)
        pane.type(COMMAND)
        pane.keys("Enter")
        press_through_menu(pane, FORM_TITLE, FORM_LABELS, [("Down", 1)])
        pane.keys("C-c")
        pane.wait_exit()
        # The exit line comes below the list: nothing of the menu is overwritten.
        expect_equal("the end of the session", pane.transcript()[-6:],
                     [FORM_TITLE, *FORM_LABELS, "ZOREK-EXIT=255", "$"])
        if os.path.exists(os.path.join(pane.dir, "out.txt")):
            raise Failure("out.txt was created")
        expect_equal("in.txt", pane.read("in.txt"), BODY)
        expect_sane_shell(pane)
    finally:
        pane.close()


def check_ctrl_c_in_id_menu(zorek):
    pane = Pane("ctrlcid", zorek)
    try:
        set_up_files(pane)
        pane.type(COMMAND)
        pane.keys("Enter")
        wait_menu(pane, FORM_TITLE, FORM_LABELS, 0, "the menu opened")
        pane.keys("Enter")
        pane.wait_text("To     :")
        pane.wait_raw("To")
        pane.type("?")
        pane.keys("Enter")
        press_through_menu(pane, ID_TITLE, ID_LABELS, [("Down", 1), ("Down", 2)])
        pane.keys("C-c")
        pane.wait_exit()
        expect_equal("the end of the session", pane.transcript()[-5:],
                     ["Dave", "CANCEL", "Save to zorek.tmp ->out.txt", "ZOREK-EXIT=255", "$"])
        expect_equal("out.txt after Ctrl-C", pane.read("out.txt"), BODY)
        expect_sane_shell(pane)
    finally:
        pane.close()


WIDE_FORMS = ["Plain note", "個人あてのメッセージ日本語のラベル",
              "Club circular for every member of the board", "Café crème: réunion du comité des fêtes"]
# In 30 columns a label keeps 29 columns, cut before the character that would not fit whole.
WIDE_FORMS_AT_30 = ["Plain note", "個人あてのメッセージ日本語の", "Club circular for every membe",
                    "Café crème: réunion du comité"]


def check_resize_while_waiting(zorek):
    """A UTF-8 screen narrowed from 80 to 30 columns and widened again while the form menu
    waits: each time the menu is drawn anew, its labels cut on character boundaries, the
    highlight on the row Enter then takes."""
    pane = Pane("resize", zorek, width=80, height=24, lang="C.UTF-8")
    try:
        pane.write("in.txt", BODY)
        pane.write("ZOREK.ENV", DEFAULT_ENV)
        pane.write("zorek.sct", "".join(f"w{n}.env;{label}\r\n"
                                        for n, label in enumerate(WIDE_FORMS)).encode())
        for n in range(len(WIDE_FORMS)):
            pane.write(f"w{n}.env", f"Wide form {n}\r\n$I".encode())
        pane.type(COMMAND)
        pane.keys("Enter")
        steps = [(None, 0, WIDE_FORMS), ("Down", 1, WIDE_FORMS), ((30, 24), 1, WIDE_FORMS_AT_30),
                 ("Down", 2, WIDE_FORMS_AT_30), ("Up", 1, WIDE_FORMS_AT_30),
                 ("Down", 2, WIDE_FORMS_AT_30), ((80, 24), 2, WIDE_FORMS)]
        for step, row, shown in steps:
            if isinstance(step, tuple):
                pane.resize(*step)
            elif step:
                pane.keys(step)
            after = f"{step}" if step else "the menu opened"
            lines, _ = wait_highlight(pane, shown[row], after)
            expect_rows(f"{after}: the rows", lines, shown)
        pane.keys("Enter")
        pane.wait_exit()
        expect_equal("out.txt", pane.read("out.txt"), b"Wide form 2\r\n" + BODY + b"\r\n")
        # The lines after Enter stand below the list.
        text = [plain(line) for line in pane.screen()]
        last = text.index(WIDE_FORMS[-1])
        expect_equal("the line below the list", text[last + 1], "Reading Env file w2.env")
    finally:
        pane.close()


CHECKS = [
    ("a new user's session: forms, ID menu, CANCEL, Backspace, sane shell",
     check_new_user_session),
    ("application cursor keys at the menu, Ctrl-C at To, sane shell",
     check_application_keys_and_ctrl_c),
    ("eleven forms in a ten-row window", check_short_window),
    ("Ctrl-C in the form menu: 255, nothing created, sane shell", check_ctrl_c_in_form_menu),
    ("Ctrl-C in the ID menu: 255, output restored, sane shell", check_ctrl_c_in_id_menu),
    ("a UTF-8 menu resized from 80 to 30 columns and back while it waits",
     check_resize_while_waiting),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorek", required=True)
    parser.add_argument("-k", default="", help="run only the checks whose name holds this text")
    options = parser.parse_args()
    zorek = os.path.abspath(options.zorek)
    skip_unless_installed("tmux")
    return run_checks([(name, check, (zorek,)) for name, check in CHECKS], only=options.k,
                      failure=Failure)


if __name__ == "__main__":
    sys.exit(main())
