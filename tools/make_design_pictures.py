#!/usr/bin/env python3
"""Draws the window's design pictures (our own artwork) into assets/pictures,
and the program's icon, the logo's mark, into assets/pimsor.ico.

Every picture is drawn for 100 %, 150 % and 200 % display scaling
("logo.png", "logo_150.png", "logo_200.png"): the program picks the
smallest that is at least its box's size and filters it down to the box.

Buttons get three pictures each: normal, hover and pressed, as 24-bit BMP
files (JPEG for the large one) laid on the colour of the panel they sit on (the button animation
loads them through OLE, which reads BMP, JPEG and GIF but not PNG). The
other pictures are PNG. Run it again after changing the look; the files are
committed.
"""
import io
import os
import struct

from PIL import Image, ImageDraw, ImageFont

ASSETS = os.path.join(os.path.dirname(__file__), "..", "assets")
OUT = os.path.join(ASSETS, "pictures")
ICON_SIZES = (16, 24, 32, 48, 256)
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

SCALES = ((1, ""), (1.5, "_150"), (2, "_200"))

ACCENT = (230, 120, 30)
DARK = (60, 60, 60)


def px(v, k):
    """A length of the 100 % design at scale k, rounded as the program
    rounds: to the nearest pixel, halves up."""
    return int(v * k + 0.5)


def font(size):
    return ImageFont.truetype(FONT, size)


def centred_text(draw, box, text, size, fill):
    f = font(size)
    l, t, r, b = draw.textbbox((0, 0), text, font=f)
    x = box[0] + (box[2] - box[0] - (r - l)) / 2 - l
    y = box[1] + (box[3] - box[1] - (b - t)) / 2 - t
    draw.text((x, y), text, font=f, fill=fill)


def button(name, size, label, look, panel, text_size=14, kind="bmp", k=1, scale_suffix=""):
    """look(state) -> (background RGBA, text colour); panel: the colour below"""
    size = (px(size[0], k), px(size[1], k))
    text_size = px(text_size, k)
    for state, suffix in (("normal", ""), ("hover", "_hover"), ("pressed", "_pressed")):
        back, fore = look(state)
        img = Image.new("RGBA", size, panel + (255,))
        shape = Image.new("RGBA", size, (0, 0, 0, 0))
        d = ImageDraw.Draw(shape)
        d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=min(size) // 5, fill=back)
        img = Image.alpha_composite(img, shape)
        centred_text(ImageDraw.Draw(img), (0, 0, size[0], size[1]), label, text_size, fore)
        img.convert("RGB").save(os.path.join(OUT, f"{name}{suffix}{scale_suffix}.{kind}"), quality=92)


def menu_look(state):
    return {"normal": ((255, 255, 255, 0), DARK), "hover": ((235, 235, 235, 255), DARK),
            "pressed": (ACCENT + (255,), (255, 255, 255))}[state]


def flat_look(state):
    return {"normal": ((120, 120, 120, 255), (255, 255, 255)), "hover": ((150, 150, 150, 255), (255, 255, 255)),
            "pressed": (ACCENT + (255,), (255, 255, 255))}[state]


def accent_look(state):
    return {"normal": (ACCENT + (255,), (255, 255, 255)), "hover": ((245, 145, 60, 255), (255, 255, 255)),
            "pressed": ((190, 95, 20, 255), (255, 255, 255))}[state]


def chrome_look(state):
    return {"normal": ((255, 255, 255, 0), (110, 110, 110)), "hover": ((225, 225, 225, 255), DARK),
            "pressed": ((200, 200, 200, 255), DARK)}[state]


def mark(size):
    """The logo's mark, an orange rounded square with a white P, drawn at
    `size` pixels: four times larger first, so the small sizes keep smooth
    edges. Small sizes get a bolder letter and tighter corners, or the P
    thins out and the square turns round."""
    big = size * 4
    small = size <= 24
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    inset = 0 if size < 32 else big // 32
    radius = big * (5 if small else 8) // 35
    d.rounded_rectangle((inset, inset, big - 1 - inset, big - 1 - inset), radius=radius, fill=ACCENT + (255,))
    f = font(big * (26 if small else 24) // 35)
    stroke = big // 20 if small else 0
    l, t, r, b = d.textbbox((0, 0), "P", font=f, stroke_width=stroke)
    d.text(((big - (r - l)) / 2 - l, (big - (b - t)) / 2 - t), "P", font=f, fill=(255, 255, 255),
           stroke_width=stroke, stroke_fill=(255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


def dib_entry(img):
    """An icon image as Windows reads it since 3.0: a 32-bit DIB, twice as
    high for the AND mask that follows the colours, rows bottom up."""
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(h)):
        rows.append(b"".join(bytes((b, g, r, a)) for r, g, b, a in (img.getpixel((x, y)) for x in range(w))))
    stride = (w + 31) // 32 * 4
    mask = []
    for y in reversed(range(h)):
        bits = bytearray(stride)
        for x in range(w):
            if img.getpixel((x, y))[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask.append(bytes(bits))
    return header + b"".join(rows) + b"".join(mask)


def write_icon(path, sizes=ICON_SIZES):
    """One .ico with every size drawn on its own; the 256 px one as PNG, as
    Windows Vista and later expect it (and the file stays small)."""
    entries = []
    for size in sizes:
        img = mark(size)
        if size >= 256:
            buf = io.BytesIO()
            img.save(buf, "PNG")
            entries.append((size, buf.getvalue()))
        else:
            entries.append((size, dib_entry(img)))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in entries))


def pictures(k, sfx):
    """Every design picture at scale k, file names ending in sfx."""
    white, menu_panel, page = (255, 255, 255), (245, 245, 245), (200, 200, 200)
    b = lambda *a, **kw: button(*a, k=k, scale_suffix=sfx, **kw)
    b("minimise", (30, 30), "—", chrome_look, white, 14)
    b("close", (30, 30), "×", chrome_look, white, 20)
    b("menu_home", (175, 40), "首页", menu_look, menu_panel, 16)
    b("menu_skins", (175, 40), "换肤", menu_look, menu_panel, 16)
    b("menu_settings", (175, 40), "设置", menu_look, menu_panel, 16)
    b("back", (40, 20), "返回", flat_look, (96, 96, 96), 11)
    b("previous", (50, 20), "上一页", flat_look, page, 11)
    b("next", (50, 20), "下一页", flat_look, page, 11)
    b("use_skin", (120, 40), "使用皮肤", accent_look, page, 16)
    b("reuse_skin", (120, 40), "重新使用", accent_look, page, 16)
    # Large and never shown: JPEG keeps the program small.
    b("effect", (712, 312), "出血特效", flat_look, page, 24, "jpg")

    s = lambda v: px(v, k)
    logo = Image.new("RGBA", (s(163), s(42)), (255, 255, 255, 255))
    d = ImageDraw.Draw(logo)
    d.rounded_rectangle((0, s(4), s(34), s(38)), radius=s(8), fill=ACCENT)
    centred_text(d, (0, s(4), s(34), s(38)), "P", s(24), (255, 255, 255))
    d.text((s(42), s(6)), "Pimsor助手", font=font(s(22)), fill=DARK)
    logo.save(os.path.join(OUT, f"logo{sfx}.png"))

    menu = Image.new("RGBA", (s(175), s(546)), (245, 245, 245, 255))
    d = ImageDraw.Draw(menu)
    d.rectangle((0, 0, s(175) - 1, s(546) - 1), outline=(225, 225, 225), width=s(1))
    d.text((s(14), s(12)), "菜单", font=font(s(12)), fill=(150, 150, 150))
    menu.save(os.path.join(OUT, f"menu{sfx}.png"))

    box = Image.new("RGBA", (s(256), s(139)), (250, 250, 250, 255))
    d = ImageDraw.Draw(box)
    d.rectangle((0, 0, s(256) - 1, s(139) - 1), outline=(200, 200, 200), width=s(1))
    d.rectangle((0, 0, s(256) - 1, s(25) - 1), fill=ACCENT)
    d.text((s(10), s(4)), "提示", font=font(s(12)), fill=(255, 255, 255))
    box.save(os.path.join(OUT, f"overlay_box{sfx}.png"))


def main():
    os.makedirs(OUT, exist_ok=True)
    for k, sfx in SCALES:
        pictures(k, sfx)
    write_icon(os.path.join(ASSETS, "pimsor.ico"))


if __name__ == "__main__":
    main()
