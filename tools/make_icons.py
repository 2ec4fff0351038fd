#!/usr/bin/env python3
"""Draws the images the report pages name and writes them as GIF files.

    tools/make_icons.py [FOLDER]        (default: assets/)

Signal icons: a coloured lamp and one to five bars, so the colours are told
apart by hue and by the number of bars; the "w" set (networks whose flags
read 11) adds a small padlock. Type icons: an access point mast (ap.gif)
and two linked stations (p2p.gif). Banner pictures: a globe (earth.gif,
32x32) and a radio card with waves (orinoco.gif, 32x19).
"""
import math
import os
import struct
import sys

TRANSPARENT = (255, 0, 255)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.palette = [TRANSPARENT]
        self.pixels = [0] * (width * height)

    def colour(self, rgb):
        if rgb not in self.palette:
            self.palette.append(rgb)
        return self.palette.index(rgb)

    def dot(self, x, y, rgb):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = self.colour(rgb)

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, rgb)

    def disc(self, cx, cy, r, rgb, outline=None):
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    edge = outline is not None and d > r - 1.1
                    self.dot(x, y, outline if edge else rgb)

    def line(self, x0, y0, x1, y1, rgb):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            t = i / steps
            self.dot(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), rgb)

    def arc(self, cx, cy, r, start, end, rgb):
        for i in range(64):
            a = math.radians(start + (end - start) * i / 63)
            self.dot(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), rgb)


def lzw(indices, min_size):
    """GIF's variable-width LZW, with a clear code when the table is full."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {(i,): i for i in range(clear)}
    width, next_code = min_size + 1, end + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    run = ()
    for index in indices:
        candidate = run + (index,)
        if candidate in table:
            run = candidate
            continue
        emit(table[run])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            width, next_code = min_size + 1, end + 1
        run = (index,)
    if run:
        emit(table[run])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(canvas):
    size_bits = max(1, math.ceil(math.log2(max(2, len(canvas.palette)))))
    colours = canvas.palette + [(0, 0, 0)] * ((1 << size_bits) - len(canvas.palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", canvas.width, canvas.height,
                        0x80 | ((size_bits - 1) << 4) | (size_bits - 1), 0, 0)
    for rgb in colours:
        data += bytes(rgb)
    data += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # index 0 is transparent
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, canvas.width, canvas.height, 0)
    min_size = max(2, size_bits)
    compressed = lzw(canvas.pixels, min_size)
    data.append(min_size)
    for i in range(0, len(compressed), 255):
        block = compressed[i:i + 255]
        data.append(len(block))
        data += block
    data += b"\x00\x3B"
    return bytes(data)


DARK = (40, 40, 40)
WHITE = (255, 255, 255)
SIGNALS = [  # name, lamp colour, bars
    ("red", (220, 30, 30), 1),
    ("orange", (255, 140, 0), 2),
    ("yellow", (250, 220, 0), 3),
    ("ltgreen", (140, 230, 90), 4),
    ("green", (0, 150, 40), 5),
]


def signal(rgb, bars, locked):
    c = Canvas(24, 16)
    c.disc(6.5, 8, 6, rgb, outline=DARK)
    c.disc(4.8, 6.2, 1.3, WHITE)  # highlight
    for i in range(5):
        x = 14 + i * 2
        top = 14 - 2 * i
        c.rect(x, top, x, 14, rgb if i < bars else (200, 200, 200))
    if locked:  # a small padlock over the lamp's lower right
        c.rect(8, 9, 13, 14, DARK)
        c.rect(9, 6, 9, 9, DARK)
        c.rect(12, 6, 12, 9, DARK)
        c.rect(10, 5, 11, 5, DARK)
        c.dot(10, 11, (250, 210, 60))
        c.dot(11, 11, (250, 210, 60))
    return c


def access_point():
    c = Canvas(16, 16)
    mast = (90, 90, 110)
    c.line(8, 5, 4, 15, mast)
    c.line(8, 5, 12, 15, mast)
    c.line(6, 10, 10, 10, mast)
    c.disc(8, 4.5, 1.6, (220, 30, 30))
    wave = (30, 110, 220)
    c.arc(8, 4, 4, 120, 240, wave)
    c.arc(8, 4, 4, -60, 60, wave)
    c.arc(8, 4, 6.5, 130, 230, wave)
    c.arc(8, 4, 6.5, -50, 50, wave)
    return c


def peer_to_peer():
    c = Canvas(16, 16)
    screen, frame = (120, 190, 255), (60, 60, 80)
    for x0, y0 in ((0, 1), (9, 8)):
        c.rect(x0, y0, x0 + 6, y0 + 4, frame)
        c.rect(x0 + 1, y0 + 1, x0 + 5, y0 + 3, screen)
        c.rect(x0 + 2, y0 + 6, x0 + 4, y0 + 6, frame)
    link = (0, 150, 40)
    c.line(4, 8, 4, 11, link)
    c.line(4, 11, 8, 11, link)
    c.line(11, 4, 11, 7, link)
    c.line(8, 4, 11, 4, link)
    return c


def earth():
    c = Canvas(32, 32)
    sea, land, grid = (40, 100, 210), (60, 170, 70), (150, 190, 240)
    c.disc(16, 16, 15.5, sea, outline=(20, 50, 120))
    blobs = [(10, 10, 5), (13, 14, 4), (21, 20, 5), (24, 12, 3), (9, 22, 3)]
    for y in range(32):
        for x in range(32):
            inside = math.hypot(x + 0.5 - 16, y + 0.5 - 16) < 14.5
            if inside and any(math.hypot(x - bx, y - by) < r for bx, by, r in blobs):
                c.dot(x, y, land)
    for y in (8, 16, 24):
        for x in range(32):
            if math.hypot(x + 0.5 - 16, y + 0.5 - 16) < 14.5 and x % 2 == 0:
                c.dot(x, y, grid)
    for i in range(32):
        y = i
        for rx in (6, 12):
            dy = (y + 0.5 - 16) / 14.5
            if abs(dy) < 1 and i % 2 == 0:
                c.dot(round(16 + rx * math.sqrt(1 - dy * dy)) - 1, y, grid)
                c.dot(round(16 - rx * math.sqrt(1 - dy * dy)), y, grid)
    return c


def radio_card():
    c = Canvas(32, 19)
    body, edge, label = (70, 80, 95), (30, 30, 40), (240, 170, 40)
    c.rect(1, 7, 22, 17, body)
    c.rect(1, 7, 22, 7, edge)
    c.rect(1, 17, 22, 17, edge)
    c.rect(3, 10, 12, 14, label)
    c.rect(22, 9, 25, 15, edge)  # the antenna end
    wave = (30, 110, 220)
    for r in (3, 6, 9):
        c.arc(25, 12, r, -55, 55, wave)
    for x in range(2, 21, 3):
        c.dot(x, 16, (200, 200, 200))
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    os.makedirs(folder, exist_ok=True)
    images = {}
    for name, rgb, bars in SIGNALS:
        images[name + ".gif"] = signal(rgb, bars, False)
        images["w" + name + ".gif"] = signal(rgb, bars, True)
    images["ap.gif"] = access_point()
    images["p2p.gif"] = peer_to_peer()
    images["earth.gif"] = earth()
    images["orinoco.gif"] = radio_card()
    for name, canvas in sorted(images.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(gif(canvas))
    print("wrote %d images to %s" % (len(images), os.path.normpath(folder)))


if __name__ == "__main__":
    main()
