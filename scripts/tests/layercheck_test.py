"""Tests of scripts/layercheck on small fixture trees built in a temp dir.

    python3 -m unittest discover -s scripts/tests -p 'layercheck_test.py'
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from scriptmodule import load_script, script_path

LAYERCHECK = script_path("layercheck")

# Headers every fixture tree holds, so that includes of them resolve.
HEADERS = [
    "platform/rtl/rtlClasses.h",
    "platform/os/osSettings.h",
    "base/commons/kvClasses.h",
    "base/net/kvSockets.h",
    "base/net/tests/kvNetTesting.h",
    "base/db/kvcClasses.h",
    "framework/params/pmpClasses.h",
    "framework/objects/prmClasses.h",
    "core/users/vqU.h",
    "core/session/vqeS.h",
    "core/model/vqeM.h",
    "core/screens/vqeW.h",
    "core/admin/admClasses.h",
    "core/shell/shlMain.h",
    "modules/stock/agent/stcClasses.h",
    "modules/pos/posClasses.h",
    "testing/kvTempDir.h",
]

# One including file per case: its path, its text, and a piece of the fault line it must give
# (None when the include is allowed).
CASES = [
    ("base/commons/kvA.cpp", '#include "platform/rtl/rtlClasses.h"\n', None),
    ("base/net/kvA.cpp", '#include "base/commons/kvClasses.h"\n', None),
    ("base/commons/kvA.h", '#pragma once\n#include "framework/objects/prmClasses.h"\n',
     'base/commons/kvA.h:2: #include "framework/objects/prmClasses.h": base/commons (Commonry) '
     "may not include up the layout into framework/objects (Frameheart)"),
    ("platform/rtl/rtlA.cpp", '#include "base/commons/kvClasses.h"\n', "may not include up the layout"),
    ("base/commons/kvA.cpp", '#include "base/net/kvSockets.h"\n',
     "base/commons (Commonry) does not link base/net (Socketry)"),
    ("platform/rtl/rtlA.cpp", '#include "platform/os/osSettings.h"\n', "platform/rtl (rtl) does not link"),
    ("platform/os/osA.cpp", '#include "platform/rtl/rtlClasses.h"\n', None),
    ("framework/engines/prmA.cpp", '#include "framework/objects/prmClasses.h"\n', None),
    ("framework/objects/prmA.cpp", '#include "framework/params/pmpClasses.h"\n', None),
    ("framework/objects/prmA.cpp", '#include "base/db/kvcClasses.h"\n', None),
    ("framework/params/pmpA.cpp", '#include "framework/objects/prmClasses.h"\n',
     "framework/params (Basekit) does not link framework/objects (Frameheart)"),
    ("core/admin/admA.cpp", '#include "core/shell/shlMain.h"\n', None),
    ("core/shell/shlA.cpp", '#include "core/admin/admClasses.h"\n', "does not link core/admin"),
    ("modules/pos/posA.cpp", '#include "modules/stock/agent/stcClasses.h"\n', "does not link modules/stock"),
    # Core's floors: users -> session -> model -> screens -> admin, shell, inside one deliverable too.
    ("core/model/vqeA.h", '#pragma once\n#include "core/screens/vqeW.h"\n',
     'core/model/vqeA.h:2: #include "core/screens/vqeW.h": core/model may not include up core\'s floors into '
     "core/screens (dataserver, fingerprint, maps -> users -> session -> model -> screens -> admin, shell)"),
    ("core/session/vqeA.cpp", '#include "core/model/vqeM.h"\n',
     "core/session may not include up core's floors into core/model"),
    ("core/session/vqeA.cpp", '#include "core/screens/vqeW.h"\n',
     "core/session may not include up core's floors into core/screens"),
    ("core/model/vqeA.cpp", '#include "core/session/vqeS.h"\n#include "core/users/vqU.h"\n', None),
    ("core/screens/vqeA.cpp", '#include "core/model/vqeM.h"\n#include "core/session/vqeS.h"\n', None),
    ("core/admin/admA.cpp", '#include "core/screens/vqeW.h"\n', None),
    ("core/shell/shlA.cpp", '#include "core/screens/vqeW.h"\n', None),
    ("core/users/vqA.cpp", '#include "core/session/vqeS.h"\n', "core/users (Userkit) does not link core/session"),
    ("core/screens/vqeA.cpp", '#include "core/shell/shlMain.h"\n', "does not link core/shell"),
    ("core/session/tests/vqeA_test.cpp", '#include "core/model/vqeM.h"\n', None),
    ("core/model/tests/vqeA_test.cpp", '#include "core/screens/vqeW.h"\n', None),
    ("modules/store/stoA.cpp", '#include "modules/pos/posClasses.h"\n', None),
    ("base/net/tests/kvA_test.cpp", '#include "testing/kvTempDir.h"\n', None),
    ("base/net/tests/kvA_test.cpp", '#include "kvNetTesting.h"\n', None),
    ("base/net/kvA.cpp", '#include "testing/kvTempDir.h"\n', "only tests may include the test helpers"),
    ("base/net/tests/kvA_test.cpp", '#include "../../../framework/objects/prmClasses.h"\n',
     "may not include up the layout"),
    ("base/net/kvA.cpp", '#include "zlib.h"\n#include <framework/objects/prmClasses.h>\n', None),
    ("base/net/kvA.cpp", '// #include "framework/objects/prmClasses.h"\n', None),
    ("base/tools/kvA.cpp", "int x;\n", "base/tools is not a folder of the layout"),
]


layercheck = load_script("layercheck")


def run_layercheck(root):
    return subprocess.run([sys.executable, LAYERCHECK, root], capture_output=True, text=True)


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class LayerCheck(unittest.TestCase):
    def test_each_include(self):
        for source, text, fault in CASES:
            with self.subTest(source=source, text=text), tempfile.TemporaryDirectory() as root:
                files = {header: "#pragma once\n" for header in HEADERS}
                files[source] = text
                make_tree(root, files)
                faults = layercheck.check_tree(root)
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])

    def test_reports_every_fault_of_a_tree(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {
                "base/commons/kvClasses.h": '#include "framework/objects/prmClasses.h"\n',
                "framework/objects/prmClasses.h": '#include "base/commons/kvClasses.h"\n',
                "platform/rtl/rtlClasses.h": '#include "base/net/kvSockets.h"\n#include "base/commons/kvClasses.h"\n',
                "base/net/kvSockets.h": "#pragma once\n",
            })
            result = run_layercheck(root)
            self.assertEqual(result.returncode, 1)
            # Layers lowest first, then by path.
            self.assertEqual(result.stdout.splitlines(), [
                'platform/rtl/rtlClasses.h:1: #include "base/net/kvSockets.h": platform/rtl (rtl) '
                "may not include up the layout into base/net (Socketry)",
                'platform/rtl/rtlClasses.h:2: #include "base/commons/kvClasses.h": platform/rtl (rtl) '
                "may not include up the layout into base/commons (Commonry)",
                'base/commons/kvClasses.h:1: #include "framework/objects/prmClasses.h": base/commons (Commonry) '
                "may not include up the layout into framework/objects (Frameheart)",
            ])
            self.assertIn("3 include(s) break the layer rule", result.stderr)

    def test_an_include_planted_in_a_copy_of_core_climbing_its_floors_fails(self):
        # A copy of the tree's core folder (what it includes of the lower layers is left out, so those
        # includes resolve as third-party ones and are not checked), with one include that climbs.
        core = os.path.join(os.path.dirname(LAYERCHECK), "..", "core")
        with tempfile.TemporaryDirectory() as root:
            shutil.copytree(core, os.path.join(root, "core"),
                            ignore=shutil.ignore_patterns("*.png", "*.psq", "*.json", "*.db", "*.fdb"))
            before = run_layercheck(root)
            self.assertEqual(before.returncode, 0, before.stdout)
            planted = os.path.join(root, "core", "model", "vqeReports.h")
            with open(planted, "a", encoding="utf-8") as f:
                f.write('#include "core/screens/vqeFiltersGrid.h"\n')
            with open(planted, encoding="utf-8") as f:
                line = sum(1 for _ in f)
            after = run_layercheck(root)
            self.assertEqual(after.returncode, 1, after.stdout)
            self.assertEqual(set(after.stdout.splitlines()) - set(before.stdout.splitlines()), {
                'core/model/vqeReports.h:%d: #include "core/screens/vqeFiltersGrid.h": core/model may not include '
                "up core's floors into core/screens (%s)" % (line, layercheck.CORE_ORDER)})

    def test_a_qt_free_header_reaching_qt_fails(self):
        with tempfile.TemporaryDirectory() as root:
            files = {
                "platform/toolkit/tkTypes.h": "#pragma once\n",
                "platform/toolkit/tkGraphics.h":
                    '#pragma once\n#include "platform/toolkit/tkTypes.h"\n#include <QImage>\n',
                "framework/graphics/prmBarcodes.h": '#pragma once\n#include "platform/toolkit/tkTypes.h"\n',
                "framework/graphics/prmGraphics.h": '#pragma once\n#include <QtCore/qnamespace.h>\n',
                "framework/graphics/prmGraphicsSigns.cpp": '#include "platform/toolkit/tkGraphics.h"\n',
            }
            make_tree(root, files)
            self.assertEqual(layercheck.check_qt_free(root), [
                "framework/graphics/prmGraphics.h:2: #include <QtCore/qnamespace.h>: "
                "framework/graphics/prmGraphics.h must stay free of Qt"])
            # A painting header may include Qt; a Qt-free one that reaches it may not.
            files["framework/graphics/prmBarcodes.h"] = '#pragma once\n#include "platform/toolkit/tkGraphics.h"\n'
            files["framework/graphics/prmGraphics.h"] = "#pragma once\n"
            make_tree(root, files)
            self.assertEqual(layercheck.check_qt_free(root), [
                "platform/toolkit/tkGraphics.h:3: #include <QImage>: framework/graphics/prmBarcodes.h must stay free "
                "of Qt (through framework/graphics/prmBarcodes.h -> platform/toolkit/tkGraphics.h)"])
            result = run_layercheck(root)
            self.assertEqual(result.returncode, 1)

    def test_the_trees_qt_free_headers_exist(self):
        tree = os.path.join(os.path.dirname(LAYERCHECK), "..")
        for header in layercheck.QT_FREE:
            with self.subTest(header=header):
                self.assertTrue(os.path.isfile(os.path.join(tree, header)))

    def test_role_folders_include_only_what_their_readme_names(self):
        module = layercheck.ROLE_MODULES[0]
        readmes = {
            "%s/records/README.md" % module: "# records\n\nMay use: none\n",
            "%s/controls/README.md" % module: "# controls\n\nMay use: records\n",
            "%s/forms/README.md" % module: "# forms\n\nThe dialogs.\n\nMay use: records, `controls/`\n",
        }
        headers = {"%s/%s/h.h" % (module, role): "#pragma once\n" for role in ("records", "controls", "forms")}
        headers["%s/top.h" % module] = "#pragma once\n"
        # (including file, included folder, a piece of the fault line or None when allowed)
        cases = [
            ("forms/a.cpp", "records", None),
            ("forms/a.cpp", "controls", None),
            ("controls/a.cpp", "records", None),
            ("records/a.cpp", "records", None),
            ("records/a.h", "controls",
             '%s/records/a.h:1: #include "%s/controls/h.h": %s/records may not include %s/controls: '
             "its README's May use: names none" % (module, module, module, module)),
            ("controls/a.cpp", "forms",
             "%s/controls may not include %s/forms: its README's May use: names records" % (module, module)),
            # The tests, the plug-in and a file left at the top are not held; a top header is no role folder.
            ("tests/a_test.cpp", "forms", None),
            ("plugin/a.cpp", "forms", None),
            ("a.cpp", "forms", None),
            ("records/a.cpp", "", None),
        ]
        for source, target, fault in cases:
            included = "%s/%s/h.h" % (module, target) if target else "%s/top.h" % module
            with self.subTest(source=source, included=included), tempfile.TemporaryDirectory() as root:
                files = dict(readmes, **headers)
                files["%s/%s" % (module, source)] = '#include "%s"\n' % included
                make_tree(root, files)
                faults = layercheck.check_tree(root) + layercheck.check_role_readmes(root)
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])

    def test_a_role_readme_without_its_may_use_line_is_a_fault(self):
        module = layercheck.ROLE_MODULES[0]
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {
                "%s/records/README.md" % module: "# records\n\nThe records.\n",
                "%s/records/r.h" % module: "#pragma once\n",
                "%s/forms/README.md" % module: "# forms\n\nMay use: records, grids\n",
                "%s/forms/f.cpp" % module: '#include "%s/records/r.h"\n' % module,
                "%s/lookups/l.h" % module: "#pragma once\n",
                "%s/tests/README.md" % module: "# tests\n",
                "%s/plugin/README.md" % module: "# plugin\n",
            })
            self.assertEqual(layercheck.check_role_readmes(root), [
                "%s/forms/README.md: May use: names grids, which is not a role folder of %s" % (module, module),
                '%s/lookups/README.md: a role folder\'s README names the folders it may use on a line '
                '"May use: <folders>" (or "May use: none")' % module,
                '%s/records/README.md: a role folder\'s README names the folders it may use on a line '
                '"May use: <folders>" (or "May use: none")' % module,
            ])
            result = run_layercheck(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(len(result.stdout.splitlines()), 3, result.stdout)

    def test_the_trees_role_folders_name_their_may_use(self):
        tree = os.path.join(os.path.dirname(LAYERCHECK), "..")
        for module in layercheck.ROLE_MODULES:
            with self.subTest(module=module):
                self.assertTrue(layercheck.role_folders(tree, module))
                self.assertEqual(layercheck.check_role_readmes(tree), [])

    def test_missing_root_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            result = run_layercheck(os.path.join(root, "absent"))
            self.assertEqual(result.returncode, 2)
            self.assertIn("Cannot open folder", result.stderr)


if __name__ == "__main__":
    unittest.main()
