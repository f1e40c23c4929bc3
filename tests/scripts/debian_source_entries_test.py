#!/usr/bin/env python3
"""scripts/lib/debian-source-entries.py: the deb-src entries scripts/web.sh adds are the machine's own
entries for Debian's archives, every suite (security included) and their own options, in both
of apt's formats."""
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "lib", "debian-source-entries.py")
spec = importlib.util.spec_from_file_location("debian_source_entries", SCRIPT)
entries = importlib.util.module_from_spec(spec)
spec.loader.exec_module(entries)


class EntriesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        return path

    def test_a_deb822_paragraph_keeps_its_suites_and_signature(self):
        path = self.write("debian.sources", """# the main archive
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Architectures: amd64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 -----END PGP PUBLIC KEY BLOCK-----
""")
        self.assertEqual(entries.entry(path + ":1"), [
            ("Types", "deb"), ("URIs", "http://mirror.example/debian"), ("Suites", "bookworm bookworm-updates"),
            ("Components", "main contrib"), ("Architectures", "amd64"),
            ("Signed-By", "/usr/share/keyrings/debian-archive-keyring.gpg")])
        second = dict(entries.entry(path + ":2"))
        self.assertEqual(second["Suites"], "bookworm-security")
        self.assertIn("BEGIN PGP PUBLIC KEY BLOCK", second["Signed-By"])
        self.assertIsNone(entries.entry(path + ":3"))

    def test_a_one_line_entry_becomes_deb822(self):
        path = self.write("sources.list", """deb-src http://deb.debian.org/debian bookworm main
deb [arch=amd64 signed-by=/etc/apt/keys/debian.gpg] http://deb.debian.org/debian-security bookworm-security main non-free-firmware
deb http://deb.debian.org/debian
""")
        self.assertIsNone(entries.entry(path + ":1"))  # a source entry already
        self.assertEqual(entries.entry(path + ":2"), [
            ("URIs", "http://deb.debian.org/debian-security"), ("Suites", "bookworm-security"),
            ("Components", "main non-free-firmware"), ("Signed-By", "/etc/apt/keys/debian.gpg")])
        self.assertIsNone(entries.entry(path + ":3"))  # no suite
        self.assertIsNone(entries.entry(path + ":9"))
        self.assertIsNone(entries.entry(os.path.join(self.folder.name, "missing.list:1")))


if __name__ == "__main__":
    sys.exit(unittest.main())
