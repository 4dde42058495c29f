"""Tests of scripts/compile-gate's log of each compile's peak memory and of
scripts/compile-figures, which reads it.

    python3 -m unittest discover -s scripts/tests -p 'compilefigures_test.py'
"""

import os
import subprocess
import tempfile
import time
import unittest

from scriptmodule import script_path

GATE = script_path("compile-gate")
FIGURES = script_path("compile-figures")


class CompileGatePeaks(unittest.TestCase):
    def compile(self, folder, source, obj, peaks=True):
        """Compiles source into obj through the gate from folder, as ninja runs it."""
        os.makedirs(os.path.join(folder, os.path.dirname(obj)), exist_ok=True)
        environment = dict(os.environ, KV_COMPILE_GATE_LEDGER=os.path.join(folder, "gate", "ledger"),
                           KV_COMPILE_MARGIN_MIB="0", KV_COMPILE_MEMORY_MIB="1")
        environment.pop("KV_COMPILE_GATE_PEAKS", None)
        if peaks:
            environment["KV_COMPILE_GATE_PEAKS"] = "1"
        os.makedirs(os.path.join(folder, "gate"), exist_ok=True)
        return subprocess.run([GATE, "c++", "-c", source, "-o", obj], cwd=folder, env=environment,
                              capture_output=True, text=True)

    def test_each_compile_leaves_its_peak_and_its_status(self):
        with tempfile.TemporaryDirectory() as folder:
            good = os.path.join(folder, "good.cpp")
            bad = os.path.join(folder, "bad.cpp")
            with open(good, "w") as out:
                out.write("#include <string>\nstd::string Name() { return \"\u0627\u0633\u0645\"; }\n")
            with open(bad, "w") as out:
                out.write("int Count() { return missing; }\n")
            self.assertEqual(self.compile(folder, good, "modules/CMakeFiles/orderly_tests.dir/a.o").returncode, 0)
            failed = self.compile(folder, bad, "modules/CMakeFiles/orderly.dir/b.o")
            self.assertNotEqual(failed.returncode, 0)
            self.assertIn("missing", failed.stderr)
            self.assertEqual(self.compile(folder, good, "c.o", peaks=False).returncode, 0)
            with open(os.path.join(folder, "compile-peaks.log")) as log:
                lines = [line.split() for line in log]
            self.assertEqual([line[1] for line in lines],
                             ["modules/CMakeFiles/orderly_tests.dir/a.o", "modules/CMakeFiles/orderly.dir/b.o"])
            for line in lines:
                self.assertGreater(int(line[0]), 0, line)


class CompileGateFullDisk(unittest.TestCase):
    def test_a_ledger_that_cannot_be_written_lets_the_compile_run(self):
        """On a full disk the ledger's rewrite fails: the compile must start at
        once (and fail or not by itself), not wait for a turn never written."""
        with tempfile.TemporaryDirectory() as folder:
            holder = subprocess.Popen(["sleep", "60"])
            try:
                ledger = os.path.join(folder, "ledger")
                with open(ledger, "w") as out:
                    out.write(f"{holder.pid} 100000 run\n")
                meminfo = os.path.join(folder, "meminfo")
                with open(meminfo, "w") as out:
                    out.write("MemAvailable:       1024 kB\n")
                environment = dict(os.environ, KV_COMPILE_GATE_LEDGER=ledger, KV_COMPILE_GATE_MEMINFO=meminfo,
                                   KV_COMPILE_MARGIN_MIB="0", KV_COMPILE_MEMORY_MIB="1000")
                environment.pop("KV_COMPILE_GATE_PEAKS", None)
                # No file may grow: every write of the ledger fails as on a full disk.
                run = subprocess.run(["bash", "-c", 'trap "" XFSZ; ulimit -f 0; exec "$@"', "gate", GATE,
                                      "sh", "-c", "echo compiled"],
                                     env=environment, capture_output=True, text=True, timeout=20)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, "compiled\n")
            finally:
                holder.kill()
                holder.wait()


class CompileGateQueue(unittest.TestCase):
    """The queue's order: a compile that the memory holds now passes a first
    that waits for more, until that first has waited its time; and no more
    compiles run than KV_COMPILE_GATE_SLOTS."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.sleepers = []
        self.meminfo = os.path.join(self.folder, "meminfo")
        with open(self.meminfo, "w") as out:
            out.write("MemAvailable:    %d kB\n" % (3000 * 1024))
        self.ledger = os.path.join(self.folder, "ledger")

    def tearDown(self):
        for sleeper in self.sleepers:
            sleeper.kill()
            sleeper.wait()
        subprocess.run(["rm", "-rf", self.folder], check=True)

    def sleeper(self):
        process = subprocess.Popen(["sleep", "120"])
        self.sleepers.append(process)
        return process

    def end(self, *processes):
        """Ends them and reaps them (a zombie would still be in the ledger)."""
        for process in processes:
            process.kill()
            process.wait()

    def write_ledger(self, lines):
        with open(self.ledger, "w") as out:
            out.write("".join(line + "\n" for line in lines))

    def gate(self, need, **more):
        environment = dict(os.environ, KV_COMPILE_GATE_LEDGER=self.ledger, KV_COMPILE_GATE_MEMINFO=self.meminfo,
                           KV_COMPILE_MARGIN_MIB="0", KV_COMPILE_MEMORY_MIB=str(need), **more)
        environment.pop("KV_COMPILE_GATE_PEAKS", None)
        environment.pop("KV_COMPILE_GATE_SLOTS", None)
        environment.update(more)
        return subprocess.Popen([GATE, "sh", "-c", "echo compiled"], env=environment, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def assert_still_waits(self, gate):
        with self.assertRaises(subprocess.TimeoutExpired):
            gate.wait(timeout=3)
        self.addCleanup(lambda: gate.poll() is None and (gate.kill(), gate.communicate()))

    def assert_compiles(self, gate):
        out, err = gate.communicate(timeout=20)
        self.assertEqual((gate.returncode, out), (0, "compiled\n"), err)

    def now_us(self):
        return int(time.time() * 1000000)

    def test_a_light_compile_passes_a_heavy_one_that_waits_for_memory(self):
        running, heavy = self.sleeper(), self.sleeper()
        # 3,000 MiB available, about 2,000 left beside the running compile's growth.
        self.write_ledger([f"{running.pid} 1000 run 0", f"{heavy.pid} 2500 wait {self.now_us()}"])
        self.assert_compiles(self.gate(1500))

    def test_none_passes_a_first_that_has_waited_its_time(self):
        running, heavy = self.sleeper(), self.sleeper()
        self.write_ledger([f"{running.pid} 1000 run 0", f"{heavy.pid} 2500 wait {self.now_us() - 31000000}"])
        light = self.gate(1500)
        self.assert_still_waits(light)
        # The heavy one gone from the queue (it started, or ended), the light one's turn comes.
        self.end(heavy)
        self.assert_compiles(light)

    def test_a_compile_that_would_not_fit_waits_behind_the_first(self):
        running, heavy = self.sleeper(), self.sleeper()
        self.write_ledger([f"{running.pid} 1000 run 0", f"{heavy.pid} 2500 wait {self.now_us()}"])
        too_heavy = self.gate(2200)
        self.assert_still_waits(too_heavy)
        self.end(running, heavy)
        self.assert_compiles(too_heavy)

    def test_no_more_run_than_the_slots(self):
        running = self.sleeper()
        self.write_ledger([f"{running.pid} 1 run 0"])
        queued = self.gate(1, KV_COMPILE_GATE_SLOTS="1")
        self.assert_still_waits(queued)
        self.end(running)
        self.assert_compiles(queued)


class CompileFigures(unittest.TestCase):
    LOG = """2196 modules/CMakeFiles/stockwell_tests.dir/Unity/unity_stockwell_tests_3_cxx.cxx.o
1405 modules/CMakeFiles/stockwell_tests.dir/Unity/unity_stockwell_tests_0_cxx.cxx.o
812 platform/CMakeFiles/rtl_tests.dir/Unity/unity_rtl_tests_0_cxx.cxx.o
1700 modules/CMakeFiles/stockwell.dir/Unity/unity_stockwell_9_cxx.cxx.o
1599 core/CMakeFiles/corebook_screens_tests.dir/cmake_pch.hxx.gch
978 cmake/checks/CMakeFiles/kv_headers.dir/headers/modules/orders/forms/ordDialogsForms.h.cpp.o
not a line
"""

    def test_each_kind_and_each_test_program_gets_its_heaviest_compile(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = os.path.join(folder, "build-test")
            os.makedirs(tree)
            with open(os.path.join(tree, "compile-peaks.log"), "w") as log:
                log.write(self.LOG)
            run = subprocess.run([FIGURES, tree], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            out = run.stdout
            self.assertIn("build-test: test programs: 3 compiles, the heaviest 2196 MiB "
                          "(modules/CMakeFiles/stockwell_tests.dir/Unity/unity_stockwell_tests_3_cxx.cxx.o)", out)
            self.assertIn("build-test: libraries and programs: 1 compiles, the heaviest 1700 MiB", out)
            self.assertIn("build-test: precompiled headers: 1 compiles, the heaviest 1599 MiB", out)
            self.assertIn("build-test: header check: 1 compiles, the heaviest 978 MiB", out)
            # A tenth more room, rounded up to 100 MiB, heaviest first.
            self.assertIn("entries, one per test program: /stockwell_tests.dir/=2500 /rtl_tests.dir/=900", out)

    def test_a_tree_without_a_log_is_told(self):
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run([FIGURES, folder], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("no " + os.path.join(folder, "compile-peaks.log"), run.stderr)


if __name__ == "__main__":
    unittest.main()
