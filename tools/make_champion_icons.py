#!/usr/bin/python3
"""Draws the champion list's icons (our own artwork) into one strip,
assets/champion_icons.png: 54 x 54 icons side by side in table order,
RGBA with transparent corners.

Each icon is a rounded tile coloured from the champion's identifier with
the first character of its caption and the identifier's first letters.
The table is read from src/program/champions.cpp, so the strip follows the
table. Run it again after changing the table or the look; the PNG is
committed. An optional argument names another output file.
"""
import colorsys
import os
import re
import sys
import zlib

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLE = os.path.join(ROOT, "src", "program", "champions.cpp")
OUT = os.path.join(ROOT, "assets", "champion_icons.png")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SIDE = 54
SCALE = 4  # drawn larger, then reduced, for smooth edges


def champions():
    with open(TABLE, encoding="utf-8") as f:
        # caption, the name players say, identifier, then the pinyin columns
        rows = re.findall(r'^\s*\{"([^"]*)", "[^"]*", "([A-Za-z]+)"[,}]', f.read(), re.M)
    if len(rows) != 127:
        sys.exit(f"expected 127 champions in {TABLE}, found {len(rows)}")
    return rows


def tile_colour(identifier):
    hue = (zlib.crc32(identifier.encode()) % 360) / 360.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.55, 0.72)
    return int(r * 255), int(g * 255), int(b * 255), 255


def centred(draw, centre_x, centre_y, text, font, fill):
    l, t, r, b = draw.textbbox((0, 0), text, font=font)
    draw.text((centre_x - (r - l) / 2 - l, centre_y - (b - t) / 2 - t), text, font=font, fill=fill)


def icon(caption, identifier):
    big = SIDE * SCALE
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    inset = 2 * SCALE
    draw.rounded_rectangle((inset, inset, big - 1 - inset, big - 1 - inset), radius=10 * SCALE,
                           fill=tile_colour(identifier), outline=(255, 255, 255, 200), width=SCALE)
    centred(draw, big / 2, big * 0.42, caption[0], ImageFont.truetype(FONT, 27 * SCALE), (255, 255, 255, 255))
    centred(draw, big / 2, big * 0.80, identifier[:4], ImageFont.truetype(FONT, 9 * SCALE), (255, 255, 255, 230))
    return img.resize((SIDE, SIDE), Image.LANCZOS)


def main(argv):
    out = argv[0] if argv else OUT
    rows = champions()
    strip = Image.new("RGBA", (SIDE * len(rows), SIDE), (0, 0, 0, 0))
    for i, (caption, identifier) in enumerate(rows):
        strip.paste(icon(caption, identifier), (i * SIDE, 0))
    strip.save(out, optimize=True)


if __name__ == "__main__":
    main(sys.argv[1:])
