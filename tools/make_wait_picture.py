#!/usr/bin/python3
"""Draws the wait window's picture: assets/wait.png, 443 x 410 RGBA, and
the same for 150 % and 200 % display scaling (wait_150.png, wait_200.png).

A rounded card with a soft shadow on a fully transparent ground, a ring of
dots and the product's name. Everything outside the card is transparent or
half-transparent, so the window shows what lies below it. The output is
deterministic; run it again after changing it and commit the PNG.

Usage: /usr/bin/python3 tools/make_wait_picture.py [output-folder]
Needs python3-pil and fonts-wqy-microhei (Debian packages).
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

WIDTH, HEIGHT = 443, 410
CARD = (34, 30, WIDTH - 34, HEIGHT - 38)  # left, top, right, bottom
RADIUS = 28
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def rounded_mask(size, box, radius, fill=255):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius, fill=fill)
    return mask


def vertical_gradient(size, top, bottom):
    w, h = size
    ramp = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        ramp.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return ramp.resize((w, h))


def draw(k):
    """The picture at scale k: every length of the 100 % one times k."""
    def s(v):
        return int(v * k + 0.5)

    width, height = s(WIDTH), s(HEIGHT)
    card = tuple(s(v) for v in CARD)
    radius = s(RADIUS)
    size = (width, height)
    picture = Image.new("RGBA", size, (0, 0, 0, 0))

    # Soft shadow below the card, offset downwards: half-transparent black.
    shadow_box = (card[0] + s(2), card[1] + s(10), card[2] - s(2), card[3] + s(12))
    shadow_alpha = rounded_mask(size, shadow_box, radius, 150).filter(ImageFilter.GaussianBlur(12 * k))
    shadow = Image.new("RGBA", size, (0, 0, 0, 0))
    shadow.putalpha(shadow_alpha)
    picture = Image.alpha_composite(picture, shadow)

    # The card: a night-blue gradient, slightly see-through.
    back = vertical_gradient(size, (28, 44, 82), (12, 96, 120)).convert("RGBA")
    back.putalpha(rounded_mask(size, card, radius, 236))
    picture = Image.alpha_composite(picture, back)

    # Drawing replaces pixels instead of blending them: draw on a layer of
    # its own and lay that over the card.
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    # A thin light rim along the card's edge.
    draw.rounded_rectangle(card, radius=radius, outline=(150, 200, 255, 110), width=s(2))

    # Ring of twelve dots, brightest at the top, fading clockwise.
    cx, cy, ring = width // 2, s(168), 46 * k
    for i in range(12):
        angle = -math.pi / 2 - i * (2 * math.pi / 12)
        x, y = cx + ring * math.cos(angle), cy + ring * math.sin(angle)
        r = (8 - i * 0.35) * k
        alpha = round(255 - i * 17)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=(120, 220, 255, alpha))

    title = ImageFont.truetype(FONT, s(30))
    body = ImageFont.truetype(FONT, s(18))
    for text, font, y, colour in (
        ("Pimsor助手", title, s(262), (255, 255, 255, 255)),
        ("正在加载，请稍候……", body, s(306), (200, 228, 255, 235)),
    ):
        w = draw.textlength(text, font=font)
        draw.text(((width - w) / 2, y), text, font=font, fill=colour)
    return Image.alpha_composite(picture, layer)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for k, suffix in ((1, ""), (1.5, "_150"), (2, "_200")):
        # 300 dots per inch (11811 pixels per metre): the window must draw the
        # picture at its pixel size, whatever resolution the file claims.
        draw(k).save(os.path.join(folder, f"wait{suffix}.png"), "PNG", dpi=(300, 300), optimize=True)


if __name__ == "__main__":
    main()
