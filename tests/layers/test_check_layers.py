#!/usr/bin/env python3
"""The include check of scripts/check-layers: the tree passes it, and it fails on an include
that points up, on a folder that is no layer, and only then.

    python3 test_check_layers.py [--zorek ignored]
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from support.checks import Checks  # noqa: E402

CHECK = os.path.join(HERE, "..", "..", "scripts", "check-layers")

# (name, files of the tree, whether the check passes)
CASES = [
    ("downward includes pass",
     {"base/a.h": "", "console/b.h": '#include "base/a.h"\n',
      "run/c.cpp": '#include "console/b.h"\n#include "run/c.h"\n', "run/c.h": "",
      "main.cpp": '#include "run/c.h"\n'}, True),
    ("an upward include fails",
     {"base/a.h": '#include "console/b.h"\n', "console/b.h": ""}, False),
    ("sidefiles including expand fails",
     {"sidefiles/a.cpp": '#  include "expand/b.h"\n', "expand/b.h": ""}, False),
    ("nothing includes main", {"run/a.cpp": '#include "main.cpp"\n', "main.cpp": ""}, False),
    ("a folder that is no layer fails", {"extra/a.h": ""}, False),
    ("an include from no layer fails", {"base/a.cpp": '#include "support/fake.h"\n'}, False),
    ("unit tests may include anything",
     {"base/a_test.cpp": '#include "run/wiring.h"\n#include "support/fixtures.h"\n'}, True),
    ("system headers are no concern", {"base/a.cpp": "#include <cstdio>\n"}, True),
]


def passes(root):
    return subprocess.run([sys.executable, CHECK, root], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def main():
    checks = Checks()
    checks.check("the source tree keeps its layers",
                 passes(os.path.join(HERE, "..", "..", "src")))
    for name, files, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            checks.check(name, passes(root) == expected)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
