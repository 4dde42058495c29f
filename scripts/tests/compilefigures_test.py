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

    def gate(self, need, command="echo compiled", **more):
        environment = dict(os.environ, KV_COMPILE_GATE_LEDGER=self.ledger, KV_COMPILE_GATE_MEMINFO=self.meminfo,
                           KV_COMPILE_MARGIN_MIB="0", KV_COMPILE_MEMORY_MIB=str(need), **more)
        environment.pop("KV_COMPILE_GATE_PEAKS", None)
        environment.pop("KV_COMPILE_GATE_SLOTS", None)
        environment.update(more)
        return subprocess.Popen([GATE, "sh", "-c", command], env=environment, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def wake_pipes(self):
        return sorted(name for name in os.listdir(self.folder) if ".wake." in name)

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


    def test_a_compile_that_ends_starts_the_next_and_no_wake_pipe_is_left(self):
        # Each waiting compile has a pipe the one ending wakes it by; none is left behind, by a
        # compile that started after waiting nor by one stopped while it waited.
        marks = os.path.join(self.folder, "marks")
        go = os.path.join(self.folder, "go")
        first = self.gate(1, f"echo first >>{marks}; while [ ! -e {go} ]; do sleep 0.05; done; echo ended >>{marks}; "
                          "echo compiled", KV_COMPILE_GATE_SLOTS="1")
        while not os.path.exists(marks):
            time.sleep(0.05)
        second = self.gate(1, f"echo second >>{marks}; echo compiled", KV_COMPILE_GATE_SLOTS="1")
        stopped = self.gate(1, KV_COMPILE_GATE_SLOTS="1")
        self.assert_still_waits(stopped)
        self.assertEqual(len(self.wake_pipes()), 2)
        stopped.terminate()
        stopped.communicate(timeout=20)
        open(go, "w").close()
        self.assert_compiles(first)
        self.assert_compiles(second)
        with open(marks) as given:
            self.assertEqual(given.read().split(), ["first", "ended", "second"])
        self.assertEqual(self.wake_pipes(), [])

    def test_a_compile_that_may_run_again_counts_the_others_growth_at_half_beside_the_largest(self):
        # 3,000 MiB available beside two running compiles that may each grow by about 1,000 MiB: all
        # of it counted leaves about 1,000; the largest whole and the other at half, about 1,500.
        first, second = self.sleeper(), self.sleeper()
        self.write_ledger([f"{first.pid} 1000 run 0", f"{second.pid} 1000 run 0"])
        counted_whole = self.gate(1400)
        self.assert_still_waits(counted_whole)
        counted_whole.kill()
        counted_whole.communicate()
        # The room the first worked out is its rule's: the next works its own out.
        os.remove(self.ledger + ".room")
        self.assert_compiles(self.gate(1400, KV_COMPILE_GATE_RERUN_KILLED="1"))


class CompileGateRerun(unittest.TestCase):
    """A compile the kernel ends for want of memory runs again; any other
    failure is the compile's own and passes through once."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder], check=True)
        self.vmstat = os.path.join(self.folder, "vmstat")
        with open(self.vmstat, "w") as out:
            out.write("pgfault 10\noom_kill 3\n")
        self.counter = os.path.join(self.folder, "attempts")

    def run_gate(self, compiler):
        """Runs the shell text compiler through the gate; it sees $VMSTAT and $ATTEMPTS."""
        environment = dict(os.environ, KV_COMPILE_GATE_LEDGER=os.path.join(self.folder, "ledger"),
                           KV_COMPILE_MARGIN_MIB="0", KV_COMPILE_MEMORY_MIB="1", KV_COMPILE_GATE_RERUN_KILLED="1",
                           KV_COMPILE_GATE_VMSTAT=self.vmstat, VMSTAT=self.vmstat, ATTEMPTS=self.counter)
        for name in ("KV_COMPILE_GATE_PEAKS", "KV_COMPILE_GATE_SLOTS", "KV_COMPILE_GATE_MEMINFO"):
            environment.pop(name, None)
        return subprocess.run([GATE, "sh", "-c", "echo x >>\"$ATTEMPTS\"; " + compiler, "sh", "-o", "unit.o"],
                              env=environment, capture_output=True, text=True, timeout=30)

    def attempts(self):
        with open(self.counter) as lines:
            return len(lines.readlines())

    def test_a_compile_ended_for_memory_runs_again_and_only_its_last_output_shows(self):
        # The first attempt: the kernel's count of kills grows, the driver reports its compiler killed.
        run = self.run_gate('if [ "$(wc -l <"$ATTEMPTS")" -eq 1 ]; then sed -i "s/^oom_kill 3/oom_kill 4/" "$VMSTAT"; '
                            'echo "internal compiler error: Killed (program cc1plus)" >&2; exit 4; fi; echo compiled')
        self.assertEqual((run.returncode, run.stdout, self.attempts()), (0, "compiled\n", 2), run.stderr)
        self.assertIn("runs again", run.stderr)
        self.assertIn("unit.o", run.stderr)
        self.assertNotIn("internal compiler error", run.stderr)

    def test_a_compile_that_keeps_being_ended_fails_after_its_third_attempt(self):
        run = self.run_gate('n=$(awk \'$1 == "oom_kill" {print $2 + 1}\' "$VMSTAT"); '
                            'echo "oom_kill $n" >"$VMSTAT"; echo "Killed (program cc1plus)" >&2; exit 4')
        self.assertEqual((run.returncode, self.attempts()), (4, 3))
        self.assertIn("Killed (program cc1plus)", run.stderr)

    def test_a_failure_of_its_own_runs_once(self):
        run = self.run_gate("echo 'error: missing' >&2; exit 1")
        self.assertEqual((run.returncode, self.attempts()), (1, 1))
        self.assertIn("error: missing", run.stderr)
        self.assertNotIn("runs again", run.stderr)


class CompileFigures(unittest.TestCase):
    LOG = """2196 modules/CMakeFiles/stockwell_tests.dir/Unity/unity_stockwell_tests_3_cxx.cxx.o
1405 modules/CMakeFiles/stockwell_tests.dir/Unity/unity_stockwell_tests_0_cxx.cxx.o
812 platform/CMakeFiles/rtl_tests.dir/Unity/unity_rtl_tests_0_cxx.cxx.o
1700 modules/CMakeFiles/stockwell.dir/Unity/unity_stockwell_9_cxx.cxx.o
1599 core/CMakeFiles/corebook_screens_tests.dir/cmake_pch.hxx.gch
978 cmake/checks/CMakeFiles/kv_headers_plain.dir/headers/modules/orders/forms/ordDialogsForms.h.cpp.o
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
