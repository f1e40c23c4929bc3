#!/usr/bin/env python3
"""scripts/lib/lib-cache.sh: the libraries built once per machine outside the checkout, with a fake
build that counts its runs. A hit builds nothing, a changed input builds again, two builds at once
leave one entry, a folder left by a build that broke off is never taken, a failed build leaves
nothing, and a cache that cannot be written has the build go straight into the checkout."""
import os
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "lib", "lib-cache.sh")

# The fake build: counts its run, waits until BARRIER names as many started builds as it asks
# for (two builds at once), fails when FAIL is set, and leaves a library in the folder it is given.
BUILD = """#!/bin/sh
set -eu
echo run >> "$COUNT"
if [ -n "${BARRIER:-}" ]; then
    touch "$BARRIER.$$"
    tries=0
    while [ "$(ls "$BARRIER".* | wc -l)" -lt 2 ]; do
        tries=$((tries + 1)); [ $tries -lt 3000 ] || exit 3
        sleep 0.01
    done
fi
[ -z "${FAIL:-}" ] || exit 4
mkdir -p "$1/lib"
echo "built from $(cat "$INPUT")" > "$1/lib/libfake.a"
"""


class LibCacheTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        self.cache = os.path.join(self.root, "cache")
        self.count = os.path.join(self.root, "count")
        self.input = self.write("build-script.sh", "version 1")
        self.build = self.write("fake-build.sh", BUILD)
        os.chmod(self.build, 0o755)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        return path

    def run_cache(self, dest, cache=None, **env):
        environment = dict(os.environ, TRAZO_CACHE=cache or self.cache, COUNT=self.count,
                           INPUT=self.input, **env)
        return subprocess.run(
            [SCRIPT, "fake", self.input, "compiler 1.0", "--", self.build,
             os.path.join(self.root, dest)],
            env=environment, capture_output=True, text=True, check=False)

    def builds(self):
        if not os.path.exists(self.count):
            return 0
        with open(self.count, encoding="utf-8") as runs:
            return len(runs.read().split())

    def library(self, dest):
        with open(os.path.join(self.root, dest, "lib", "libfake.a"), encoding="utf-8") as lib:
            return lib.read().strip()

    def cache_folders(self):
        return sorted(os.listdir(self.cache)) if os.path.isdir(self.cache) else []

    def assert_ran(self, result):
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_miss_builds_into_the_cache_and_a_hit_copies_from_it(self):
        self.assert_ran(self.run_cache("first/deps"))
        self.assertEqual(self.builds(), 1)
        [entry] = self.cache_folders()
        self.assertTrue(entry.startswith("fake-"))
        self.assert_ran(self.run_cache("second/deps"))
        self.assertEqual(self.builds(), 1)
        self.assertEqual(self.library("second/deps"), "built from version 1")
        # A copy: what is written into a checkout's folder stays out of the cache.
        self.write("second/deps/lib/libfake.a", "changed")
        self.assert_ran(self.run_cache("third/deps"))
        self.assertEqual(self.library("third/deps"), "built from version 1")
        # A changed input is another key: built again, beside the first entry.
        self.write("build-script.sh", "version 2")
        self.assert_ran(self.run_cache("first/deps"))
        self.assertEqual(self.builds(), 2)
        self.assertEqual(self.library("first/deps"), "built from version 2")
        self.assertEqual(len(self.cache_folders()), 2)

    def test_two_builds_at_once_leave_one_entry(self):
        barrier = os.path.join(self.root, "started")
        results = {}

        def build(dest):
            results[dest] = self.run_cache(dest, BARRIER=barrier)

        threads = [threading.Thread(target=build, args=(dest,)) for dest in ("a/deps", "b/deps")]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for result in results.values():
            self.assert_ran(result)
        self.assertEqual(self.builds(), 2)
        self.assertEqual(len(self.cache_folders()), 1)  # no temporary folder left either
        self.assertEqual(self.library("a/deps"), self.library("b/deps"))

    def test_a_folder_left_by_a_broken_build_is_never_taken(self):
        self.assert_ran(self.run_cache("first/deps"))
        [entry] = self.cache_folders()
        # The same entry as a build that broke off leaves it: under its temporary name.
        os.rename(os.path.join(self.cache, entry), os.path.join(self.cache, f".{entry}.Xy12Ab"))
        self.write(f"cache/.{entry}.Xy12Ab/lib/libfake.a", "half written")
        self.assert_ran(self.run_cache("second/deps"))
        self.assertEqual(self.builds(), 2)
        self.assertEqual(self.library("second/deps"), "built from version 1")
        self.assertIn(entry, self.cache_folders())

    def test_a_failed_build_leaves_nothing(self):
        result = self.run_cache("first/deps", FAIL="1")
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(self.cache_folders(), [])
        self.assertFalse(os.path.exists(os.path.join(self.root, "first/deps")))

    def test_a_cache_that_cannot_be_written_builds_into_the_checkout(self):
        blocker = self.write("a-file", "")
        result = self.run_cache("first/deps", cache=os.path.join(blocker, "cache"))
        self.assert_ran(result)
        self.assertIn("cannot be written", result.stdout)
        self.assertEqual(len(result.stdout.strip().splitlines()), 1)
        self.assertEqual(self.library("first/deps"), "built from version 1")
        self.assertEqual(self.builds(), 1)


if __name__ == "__main__":
    sys.exit(unittest.main())
