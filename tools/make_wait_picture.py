#!/usr/bin/python3
"""Draws the wait window's picture: assets/wait.png, 443 x 410 RGBA.

A rounded card with a soft shadow on a fully transparent ground, a ring of
dots and the product's name. Everything outside the card is transparent or
half-transparent, so the window shows what lies below it. The output is
deterministic; run it again after changing it and commit the PNG.

Usage: /usr/bin/python3 tools/make_wait_picture.py [output.png]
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "wait.png")
    size = (WIDTH, HEIGHT)
    picture = Image.new("RGBA", size, (0, 0, 0, 0))

    # Soft shadow below the card, offset downwards: half-transparent black.
    shadow_box = (CARD[0] + 2, CARD[1] + 10, CARD[2] - 2, CARD[3] + 12)
    shadow_alpha = rounded_mask(size, shadow_box, RADIUS, 150).filter(ImageFilter.GaussianBlur(12))
    shadow = Image.new("RGBA", size, (0, 0, 0, 0))
    shadow.putalpha(shadow_alpha)
    picture = Image.alpha_composite(picture, shadow)

    # The card: a night-blue gradient, slightly see-through.
    card = vertical_gradient(size, (28, 44, 82), (12, 96, 120)).convert("RGBA")
    card.putalpha(rounded_mask(size, CARD, RADIUS, 236))
    picture = Image.alpha_composite(picture, card)

    # Drawing replaces pixels instead of blending them: draw on a layer of
    # its own and lay that over the card.
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    # A thin light rim along the card's edge.
    draw.rounded_rectangle(CARD, radius=RADIUS, outline=(150, 200, 255, 110), width=2)

    # Ring of twelve dots, brightest at the top, fading clockwise.
    cx, cy, ring = WIDTH // 2, 168, 46
    for i in range(12):
        angle = -math.pi / 2 - i * (2 * math.pi / 12)
        x, y = cx + ring * math.cos(angle), cy + ring * math.sin(angle)
        r = 8 - i * 0.35
        alpha = round(255 - i * 17)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=(120, 220, 255, alpha))

    title = ImageFont.truetype(FONT, 30)
    body = ImageFont.truetype(FONT, 18)
    for text, font, y, colour in (
        ("Pimsor助手", title, 262, (255, 255, 255, 255)),
        ("正在加载，请稍候……", body, 306, (200, 228, 255, 235)),
    ):
        w = draw.textlength(text, font=font)
        draw.text(((WIDTH - w) / 2, y), text, font=font, fill=colour)
    picture = Image.alpha_composite(picture, layer)

    # 300 dots per inch (11811 pixels per metre): the window must draw the
    # picture at its pixel size, whatever resolution the file claims.
    picture.save(out, "PNG", dpi=(300, 300), optimize=True)


if __name__ == "__main__":
    main()
