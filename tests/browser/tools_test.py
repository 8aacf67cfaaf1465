"""The picture generators of the champion browser: the committed icon strip
follows the champion table, and the fixture client holds the files and
colours that its documentation promises."""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))

import make_champion_icons  # noqa: E402
import make_fixture_client  # noqa: E402

FIXTURE_TOOL = os.path.join(ROOT, "tools", "make_fixture_client.py")


def close(a, b, tolerance=6):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class IconStrip(unittest.TestCase):
    def test_committed_strip_has_one_transparent_cornered_tile_per_champion_in_table_order(self):
        strip = Image.open(os.path.join(ROOT, "assets", "champion_icons.png"))
        self.assertEqual(strip.mode, "RGBA")
        self.assertEqual(strip.size, (54 * 127, 54))
        for i, (caption, identifier) in enumerate(make_champion_icons.champions()):
            with self.subTest(identifier=identifier):
                self.assertEqual(strip.getpixel((i * 54, 0))[3], 0)
                self.assertEqual(strip.getpixel((i * 54 + 53, 53))[3], 0)
                tile = strip.getpixel((i * 54 + 6, 27))
                self.assertTrue(close(tile, make_champion_icons.tile_colour(identifier), 2), tile)

    def test_table_is_read_with_its_trailing_space(self):
        rows = make_champion_icons.champions()
        self.assertEqual(rows[104], ("邪恶小法师 ", "Veigar"))
        self.assertEqual(rows[106], ("皮城执法官", "VI"))


class FixtureClient(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.images = os.path.join(self.dir, "Air", "assets", "images", "champions")

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, *args):
        return subprocess.run([sys.executable, FIXTURE_TOOL, *args], capture_output=True, text=True)

    def test_makes_the_launcher_and_the_numbered_pictures_with_their_colours(self):
        result = self.run_tool(self.dir, "--champion", "Ahri=2", "--champion", "Annie=0",
                               "--splash-size", "320x180")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.dir, "TCLS", "Client.exe")))
        self.assertTrue(os.path.isdir(os.path.join(self.dir, "Game")))
        self.assertEqual(sorted(os.listdir(self.images)),
                         ["Ahri_0.jpg", "Ahri_1.jpg", "Ahri_Splash_0.jpg", "Ahri_Splash_1.jpg"])
        colours = set()
        for name, kind, n, size in [("Ahri_0.jpg", "portrait", 0, (68, 105)), ("Ahri_1.jpg", "portrait", 1, (68, 105)),
                                    ("Ahri_Splash_0.jpg", "splash", 0, (320, 180)),
                                    ("Ahri_Splash_1.jpg", "splash", 1, (320, 180))]:
            with self.subTest(name=name):
                img = Image.open(os.path.join(self.images, name)).convert("RGB")
                self.assertEqual(img.size, size)
                want = make_fixture_client.colour("Ahri", kind, n)
                w, h = size
                for x, y in [(0, 0), (w - 1, h - 1), (int(w * 0.14), h // 2), (w // 2, int(h * 0.14))]:
                    self.assertTrue(close(img.getpixel((x, y)), want), (x, y, img.getpixel((x, y)), want))
                # The text is drawn in the middle.
                self.assertFalse(all(close(img.getpixel((x, h // 2)), want) for x in range(w)))
                colours.add(want)
        self.assertEqual(len(colours), 4)

    def test_colour_form_prints_the_documented_colour(self):
        result = self.run_tool("--colour", "Garen", "splash", "7")
        self.assertEqual(result.returncode, 0, result.stderr)
        s = sum(map(ord, "Garen"))
        want = (40 + (7 * s + 37 * 7 + 90) % 180, 40 + (13 * s + 59 * 7 + 45) % 180, 40 + (3 * s + 83 * 7) % 180)
        self.assertEqual(tuple(map(int, result.stdout.split())), want)

    def test_bad_champion_arguments_are_refused(self):
        for arg in ("Ahri", "Ahri=x", "=3"):
            with self.subTest(arg=arg):
                result = self.run_tool(self.dir, "--champion", arg)
                self.assertEqual(result.returncode, 2)
                self.assertFalse(os.path.exists(self.images))


if __name__ == "__main__":
    unittest.main()
