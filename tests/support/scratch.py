"""What the test scripts share to run zorek in a scratch directory: a plain environment that
passes the sanitizers' settings on, and whole-file reads and writes."""

import os

SANITIZER_SETTINGS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def sanitizer_settings():
    """The sanitizers' settings of this process, for a run under a sanitizer build."""
    return {name: os.environ[name] for name in SANITIZER_SETTINGS if name in os.environ}


def run_environment(**values):
    """PATH, the C locale, the sanitizers' settings, then `values`: nothing else of this
    process's environment reaches the run."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C"}
    env.update(sanitizer_settings())
    env.update(values)
    return env


def read(path, missing=None):
    """The file's bytes; `missing` when there is no such file or it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return missing


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
