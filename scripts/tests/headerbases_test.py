"""Tests of scripts/header-bases, which picks the heavy header a unit of the
header check may read precompiled: only where reading it first masks nothing.

    python3 -m unittest discover -s scripts/tests -p 'headerbases_test.py'
"""

import os
import re
import subprocess
import tempfile
import unittest

from scriptmodule import script_path

PICK = script_path("header-bases")

# A small tree: two bases, the first heavier (it includes the second).
TREE = {
    "base/light.h": "#pragma once\n#include <string>\nstruct TLight { std::string Name; };\n",
    "base/heavy.h": "#pragma once\n// The heavy one.\n#include \"base/light.h\"\nstruct THeavy : TLight {};\n",
    "mid/uses.h": "#pragma once\n#include \"base/heavy.h\"\nstruct TUses { THeavy Part; };\n",
}

BASES = ["base/heavy.h", "base/light.h"]


class HeaderBases(unittest.TestCase):
    def picks(self, header, text):
        """The base picked for header (None for none), in the tree above with it added."""
        with tempfile.TemporaryDirectory() as root:
            for path, content in dict(TREE, **{header: text}).items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                    out.write(content)
            out = os.path.join(root, "picks.cmake")
            subprocess.run([PICK, root, out, *BASES, "--", header], check=True)
            with open(out, encoding="utf-8") as picks:
                groups = dict((int(m.group(1)), m.group(2).split())
                              for m in re.finditer(r"set\(kv_header_base_(\d+)\n(.*?)\)", picks.read(), re.S))
        chosen = [BASES[index] for index, members in groups.items() if header in members]
        self.assertLessEqual(len(chosen), 1)
        return chosen[0] if chosen else None

    def test_the_picks(self):
        cases = [
            ("included directly", "#pragma once\n#include \"base/light.h\"\nint A;\n", "base/light.h"),
            ("through another header, the heavier listed first",
             "#pragma once\n/* notes */\n#include <vector>\n#include \"mid/uses.h\"\n// more\nint A;\n",
             "base/heavy.h"),
            ("only inside an #if", "#pragma once\n#ifdef KV_X\n#include \"base/heavy.h\"\n#endif\nint A;\n", None),
            ("code before its last include",
             "#pragma once\n#include \"base/light.h\"\nstruct TEarly;\n#include \"base/heavy.h\"\n", None),
            ("a macro before its last include",
             "#pragma once\n#define KV_FLAG 1\n#include \"base/heavy.h\"\n", None),
            ("includes none of them", "#pragma once\n#include <string>\nint A;\n", None),
            ("an include named in a comment only", "#pragma once\n// #include \"base/heavy.h\"\nint A;\n", None),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.picks("mod/h.h", text), expected)

    def test_a_base_is_never_its_own(self):
        self.assertEqual(self.picks("base/heavy.h", TREE["base/heavy.h"]), "base/light.h")
        self.assertIsNone(self.picks("base/light.h", TREE["base/light.h"]))


if __name__ == "__main__":
    unittest.main()
