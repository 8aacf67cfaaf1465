"""The release archive as a player and a deployment get it: scripts/package
builds it, and this unpacks it.

    PIMSOR_SOURCE_DIR=... PIMSOR_VERSION=... python3 -m unittest package_test
"""
import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.environ["PIMSOR_SOURCE_DIR"]
VERSION = os.environ["PIMSOR_VERSION"]
TOP = f"Pimsor助手-{VERSION}-win32"
SKIP = 77


def settings_read_by_the_program():
    """Every deployment.ini key that the sources read."""
    keys = set()
    for path in glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True):
        with open(path, encoding="utf-8") as f:
            text = f.read()
            keys.update(re.findall(r'\bvalue\("([a-z_]+)"', text))
            keys.update(re.findall(r'\binRange\([^,]+, "([a-z_]+)"', text))
    return keys


def built_in_values():
    """What the program falls back to: the Windows build's configuration for
    the texts, the time limits' defaults for the numbers. (Short texts are
    compiled into instructions, so the executable's bytes cannot tell.)"""
    with open(os.path.join(ROOT, "build", "win32", "CMakeCache.txt"), encoding="utf-8") as f:
        cache = dict(re.findall(r"^(PIMSOR_[A-Z_]+):[A-Z]+=(.*)$", f.read(), re.M))
    with open(os.path.join(ROOT, "src", "net", "timeouts.h"), encoding="utf-8") as f:
        limits = dict(re.findall(r"int(?:64_t)? (\w+) = (\d+);", f.read()))
    with open(os.path.join(ROOT, "src", "net", "deployment.h"), encoding="utf-8") as f:
        header = f.read()
    gib = lambda name: str(int(re.search(name + r" = int64_t\((\d+)\) << 30;", header).group(1)) << 30)
    values = {key[len("PIMSOR_"):].lower(): value for key, value in cache.items()}
    values["max_inflated_bytes"] = gib("kMaxInflatedBytes")
    values["connect_timeout_ms"] = limits["connectMs"]
    values["receive_timeout_ms"] = limits["idleMs"]
    values["low_speed_bytes"] = limits["lowSpeedBytes"]
    values["max_package_bytes"] = gib("kMaxPackageBytes")
    return values


class ReleaseArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory(prefix="pimsor-package-")
        subprocess.run([os.path.join(ROOT, "scripts", "package"), "--out", cls.out.name], check=True,
                       stdout=subprocess.DEVNULL)
        cls.path = os.path.join(cls.out.name, TOP + ".zip")
        cls.zip = zipfile.ZipFile(cls.path)

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        cls.out.cleanup()

    def read(self, name):
        return self.zip.read(f"{TOP}/{name}")

    def test_holds_the_program_the_example_and_the_guide_in_one_folder(self):
        self.assertEqual(sorted(self.zip.namelist()),
                         sorted(f"{TOP}/{n}" for n in ("pimsor.exe", "deployment.ini.example", "使用说明.txt")))
        # Names are flagged as UTF-8, so unpackers show the Chinese ones right.
        for info in self.zip.infolist():
            self.assertTrue(info.flag_bits & 0x800, info.filename)

    def test_the_program_is_the_32_bit_windows_one(self):
        exe = self.read("pimsor.exe")
        self.assertEqual(exe[:2], b"MZ")
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(exe[pe:pe + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<H", exe, pe + 4)[0], 0x14C)  # i386
        optional = pe + 24
        self.assertEqual(struct.unpack_from("<H", exe, optional)[0], 0x10B)  # PE32
        self.assertEqual(struct.unpack_from("<H", exe, optional + 68)[0], 2)  # GUI subsystem

    def test_the_example_sets_every_setting_to_its_built_in_value(self):
        raw = self.read("deployment.ini.example")
        text = raw.decode("ascii")
        self.assertNotIn("\n", text.replace("\r\n", ""), "lines end in CR LF for Notepad")
        lines = [line.strip() for line in text.split("\r\n")]
        self.assertEqual([line for line in lines if line.startswith("[")], ["[deployment]"])
        settings = dict(line.split("=", 1) for line in lines if line and line[0] not in ";[")
        self.assertEqual(set(settings), settings_read_by_the_program())
        built_in = built_in_values()
        for key, value in settings.items():
            with self.subTest(key=key):
                self.assertTrue(value)
                self.assertEqual(value, built_in[key], "the value built into pimsor.exe")
        for line in lines:
            if line.startswith(";"):
                self.assertNotIn("=", line, "a comment the INI reader could take for a setting")

    def test_the_guide_opens_in_notepad_on_any_system(self):
        raw = self.read("使用说明.txt")
        self.assertTrue(raw.startswith(b"\xef\xbb\xbf"), "UTF-8 with a byte-order mark")
        text = raw[3:].decode("utf-8")
        self.assertNotIn("\n", text.replace("\r\n", ""))
        for words in ("使用说明", "C:\\Skin", "删除所有文件", "使用皮肤"):
            self.assertIn(words, text)


if __name__ == "__main__":
    if not os.path.isfile(os.path.join(ROOT, "build", "win32", "CMakeCache.txt")):
        print("skipped: no 32-bit Windows build in build/win32 (scripts/test makes one)")
        sys.exit(SKIP)
    unittest.main(verbosity=2)
