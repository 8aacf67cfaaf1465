#!/usr/bin/python3
"""Builds a stand-in game client folder for tests and the demo.

    make_fixture_client.py DIR --champion Ahri=15 --champion Garen=8 ...
    make_fixture_client.py --colour Ahri splash 3

The first form creates DIR/TCLS/Client.exe (a stub; only its existence
counts), an empty DIR/Game folder and, for every --champion Id=COUNT, the
pictures Id_0.jpg .. Id_<COUNT-1>.jpg (portraits) and Id_Splash_0.jpg ..
(splash pictures) in DIR/Air/assets/images/champions. COUNT 0 creates none.
The pictures are our own: one flat colour each, with the identifier, the
number and the kind written in the middle, so a screenshot tells which
picture is shown. Existing files are overwritten; others are left alone.

Colour of a picture (r, g, b), with s the sum of the identifier's character
codes and k = 0 for a portrait, 1 for a splash picture:

    r = 40 + (7 s + 37 n + 90 k) mod 180
    g = 40 + (13 s + 59 n + 45 k) mod 180
    b = 40 + (3 s + 83 n) mod 180

so every picture of one champion has its own colour. The text stays inside
the middle of the picture: a band of 15% of the width and of the height
along every edge is always the flat colour (JPEG may move a channel by a
few units). The second form prints that colour as "r g b".
"""
import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
CHAMPIONS = os.path.join("Air", "assets", "images", "champions")


def colour(identifier, kind, n):
    s = sum(ord(ch) for ch in identifier)
    k = 1 if kind == "splash" else 0
    return (40 + (7 * s + 37 * n + 90 * k) % 180,
            40 + (13 * s + 59 * n + 45 * k) % 180,
            40 + (3 * s + 83 * n) % 180)


def fitted_font(draw, line, width, height):
    """The largest font in which `line` fits into width x height."""
    for size in range(max(6, height), 6, -1):
        f = ImageFont.truetype(FONT, size)
        l, t, r, b = draw.textbbox((0, 0), line, font=f)
        if r - l <= width and b - t <= height:
            return f
    return ImageFont.truetype(FONT, 6)


def picture(identifier, kind, n, size):
    back = colour(identifier, kind, n)
    img = Image.new("RGB", size, back)
    draw = ImageDraw.Draw(img)
    w, h = size
    # The text keeps off the outer band, which stays flat for pixel checks.
    left, top, width, height = int(w * 0.2), int(h * 0.2), w - 2 * int(w * 0.2), h - 2 * int(h * 0.2)
    fore = (0, 0, 0) if sum(back) > 384 else (255, 255, 255)
    lines = [identifier, str(n), kind]
    row = height / len(lines)
    for i, line in enumerate(lines):
        f = fitted_font(draw, line, width, int(row * 0.85))
        l, t, r, b = draw.textbbox((0, 0), line, font=f)
        x = left + (width - (r - l)) / 2 - l
        y = top + i * row + (row - (b - t)) / 2 - t
        draw.text((x, y), line, font=f, fill=fore)
    return img


def parse_size(text):
    w, _, h = text.lower().partition("x")
    return int(w), int(h)


def parse_champion(text):
    identifier, sep, count = text.partition("=")
    if not sep or not identifier or not count.isdigit():
        raise argparse.ArgumentTypeError(f"expected Id=COUNT, got {text!r}")
    return identifier, int(count)


def make_client(folder, champions, portrait_size=(68, 105), splash_size=(710, 399)):
    os.makedirs(os.path.join(folder, "TCLS"), exist_ok=True)
    os.makedirs(os.path.join(folder, "Game"), exist_ok=True)
    with open(os.path.join(folder, "TCLS", "Client.exe"), "wb") as f:
        f.write(b"MZ")
    images = os.path.join(folder, CHAMPIONS)
    os.makedirs(images, exist_ok=True)
    for identifier, count in champions:
        for n in range(count):
            picture(identifier, "portrait", n, portrait_size).save(
                os.path.join(images, f"{identifier}_{n}.jpg"), quality=95, subsampling=0)
            picture(identifier, "splash", n, splash_size).save(
                os.path.join(images, f"{identifier}_Splash_{n}.jpg"), quality=95, subsampling=0)


def main(argv):
    if argv and argv[0] == "--colour":
        if len(argv) != 4 or argv[2] not in ("portrait", "splash") or not argv[3].isdigit():
            print("usage: make_fixture_client.py --colour Id portrait|splash N", file=sys.stderr)
            return 2
        print(*colour(argv[1], argv[2], int(argv[3])))
        return 0
    parser = argparse.ArgumentParser(description="Builds a stand-in game client folder.")
    parser.add_argument("folder")
    parser.add_argument("--champion", action="append", type=parse_champion, default=[],
                        metavar="Id=COUNT", help="pictures 0 to COUNT-1 of this champion")
    parser.add_argument("--portrait-size", type=parse_size, default=(68, 105), metavar="WxH")
    parser.add_argument("--splash-size", type=parse_size, default=(710, 399), metavar="WxH")
    args = parser.parse_args(argv)
    make_client(args.folder, args.champion, args.portrait_size, args.splash_size)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
