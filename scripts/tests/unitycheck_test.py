"""Tests of scripts/unitycheck on small batches of two sources.

    python3 -m unittest discover -s scripts/tests -p 'unitycheck_test.py'
"""

import os
import subprocess
import sys
import tempfile
import unittest

from scriptmodule import load_script, script_path

UNITYCHECK = script_path("unitycheck")


unitycheck = load_script("unitycheck")

# Two sources of one batch per case, and a piece of the fault line they must
# give (None when they may share a batch).
CASES = [
    ("namespace {\nstd::string Text(const TRow& vRow) { return {}; }\n}\n",
     "namespace {\nstd::string Text(const TDON_Object& vObject, std::string_view vName) { return {}; }\n}\n",
     "::Text is file-local in a.cpp (const TRow& vRow); b.cpp (const TDON_Object& vObject, std::string_view vName)"),
    ("static bool IsBlank(char c) {\n    return c == ' ';\n}\n",
     "namespace {\nbool IsBlank(const std::string& s) { return s.empty(); }\n} // namespace\n",
     "::IsBlank is file-local"),
    ("namespace kvA { namespace {\nint Count(int v) { return v; }\n} }\n",
     "namespace kvA {\nnamespace {\nint Count(long v) { return v; }\n}\n}\n",
     "kvA::Count is file-local"),
    # Another named namespace, or one nested in it: other scopes.
    ("namespace {\nint Count(int v) { return v; }\n}\n",
     "namespace kvB {\nnamespace {\nint Count(long v) { return v; }\n}\n}\n", None),
    # Functions that are not file-local, members, and qualified definitions.
    ("int Count(int v) { return v; }\n", "namespace {\nint Count(long v) { return v; }\n}\n", None),
    ("namespace {\nstruct TA {\n    int Count(int v) { return v; }\n};\n}\n",
     "namespace {\nstruct TB {\n    int Count(long v) const { return v; }\n};\n}\n", None),
    ("int TA::Count(int v) { return v; }\n", "namespace {\nint Count(long v) { return v; }\n}\n", None),
    # Calls, declarations and lambdas inside a function are no definitions.
    ("namespace {\nvoid Run() {\n    if (Ready(1)) { Go(); }\n    auto f = [](int v) { return v; };\n}\n}\n",
     "namespace {\nvoid Walk() {\n    while (Ready(2)) { Go(); }\n}\n}\n", None),
    # Comments, strings and preprocessor lines hide what they hold.
    ("// namespace { int Count(int v) { return v; } }\nconst char* s = \"namespace { int Count(int) {\";\n",
     "namespace {\nint Count(long v) { return v; }\n}\n", None),
    ("#define COUNT(v) static int Count(v) { return 0; }\n",
     "namespace {\nint Count(long v) { return v; }\n}\n", None),
    ("const char* s = R\"(namespace { static int Count(int v) { return v; } })\";\n",
     "namespace {\nint Count(long v) { return v; }\n}\n", None),
    # Types of one name defined at namespace scope meet too, in an unnamed
    # namespace or a named one; members, other namespaces and declarations do not.
    ("namespace {\nstruct TFormCase {\n    explicit TFormCase(int v) : V(v) {}\n    int V;\n};\n}\n",
     "namespace {\n// An items form.\nstruct TFormCase : public TBase {\n    TFormCase() {}\n};\n}\n",
     "::TFormCase is file-local in a.cpp (type); b.cpp (type)"),
    ("namespace kvA {\nenum class TShade : int { shLight };\n}\n",
     "namespace kvA {\nnamespace {\nenum class TShade { shDark };\n}\n}\n", "kvA::TShade is file-local"),
    ("namespace {\nstruct TA {\n    struct TRow { int V; };\n};\n}\n",
     "namespace {\nstruct TB {\n    struct TRow { long V; };\n};\n}\n", None),
    ("namespace kvA {\nstruct TRow { int V; };\n}\n", "namespace kvB {\nstruct TRow { int V; };\n}\n", None),
    ("struct TRow;\nstruct TRow* Make() { return nullptr; }\n",
     "namespace {\nstruct TRow { int V; };\n}\n", None),
    ("template <>\nstruct hash<TA> { };\n", "template <>\nstruct hash<TB> { };\n", None),
    # The tests' macros and the rtl's enumeration hook.
    ("namespace {\nTEST(A, B) { }\n}\n", "namespace {\nTEST(C, D) { }\n}\n", None),
    ("enum TShade : int { shLight };\nconst TTypeInfo* RttiEnumTypeInfo(TShade) { return nullptr; }\n",
     "namespace {\nenum TTone : int { toLow };\nconst TTypeInfo* RttiEnumTypeInfo(TTone) { return nullptr; }\n}\n",
     None),
]


class UnityCheck(unittest.TestCase):
    def test_each_pair(self):
        for first, second, fault in CASES:
            with self.subTest(first=first, second=second):
                texts = {"a.cpp": first, "b.cpp": second}
                faults = unitycheck.batch_faults("t_0", ["a.cpp", "b.cpp"], read=texts.__getitem__)
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])

    def test_the_batches_file_gives_each_fault_and_the_exit_code(self):
        with tempfile.TemporaryDirectory() as root:
            def source(name, text):
                path = os.path.join(root, name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                return path
            a = source("a.cpp", "namespace {\nint Lines(int v) { return v; }\nint Bytes(int v) { return v; }\n}\n")
            b = source("b.cpp", "namespace {\nint Lines(long v) { return v; }\n}\n")
            c = source("c.cpp", "static int Bytes(long v) { return v; }\n")
            batches = os.path.join(root, "unity-batches.txt")

            def run(lines):
                with open(batches, "w", encoding="utf-8") as f:
                    f.write("".join(lines))
                return subprocess.run([sys.executable, UNITYCHECK, batches], capture_output=True, text=True)

            # Bytes of a.cpp and c.cpp meet in no batch; a batch of one source meets nothing.
            result = run([f"t_0\t{a}\t{b}\n", f"t_1\t{c}\n", f"u_0\t{b}\t{c}\n"])
            self.assertEqual(result.returncode, 1, result.stdout)
            self.assertEqual([l for l in result.stdout.splitlines() if l.startswith("t_0: ::Lines")],
                             [f"t_0: ::Lines is file-local in {a} (int v); {b} (long v)"])
            self.assertEqual(len(result.stdout.splitlines()), 2, result.stdout)
            self.assertIn("cmake/UnityApart.cmake", result.stdout)

            result = run([f"t_0\t{a}\n", f"t_1\t{b}\t{c}\n"])
            self.assertEqual((result.returncode, result.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
