#!/usr/bin/env python3
"""Draws every picture of the program's resources and writes them with the resource script.

Writes resources/: the program icon, the 12 cursors of the cursor table, the PNG images the
program loads by id, the common-controls manifest and dalv2023.rc; and tests/ui/resources/: the
bitmaps the GUI tests load. Standard library only; run from anywhere:

    python3 tools/gen_resources.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources")
TEST_OUT = os.path.join(ROOT, "tests", "ui", "resources")


# ---------------------------------------------------------------- canvas
class Canvas:
    """RGBA pixels, top row first."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def rect(self, x1, y1, x2, y2, c):  # inclusive corners
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.set(x, y, c)

    def frame(self, x1, y1, x2, y2, c):
        self.line(x1, y1, x2, y1, c)
        self.line(x2, y1, x2, y2, c)
        self.line(x2, y2, x1, y2, c)
        self.line(x1, y2, x1, y1, c)

    def line(self, x1, y1, x2, y2, c, width=1):
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx, sy = (1 if x1 < x2 else -1), (1 if y1 < y2 else -1)
        err = dx + dy
        while True:
            if width == 1:
                self.set(x1, y1, c)
            else:
                self.disc(x1, y1, width / 2.0, c)
            if x1 == x2 and y1 == y2:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c, thickness=1.0):
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) <= thickness / 2.0:
                    self.set(x, y, c)

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            n = len(points)
            for i in range(n):
                (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
                if (y1 <= yc < y2) or (y2 <= yc < y1):
                    xs.append(x1 + (yc - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.set(x, y, c)

    def gradient(self, x1, y1, x2, y2, top, bottom):
        for y in range(y1, y2 + 1):
            t = (y - y1) / max(1, y2 - y1)
            c = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)]
            for x in range(x1, x2 + 1):
                self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT.get(ch)
            if glyph is None:
                x += 4 * scale
                continue
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, c)
            x += (len(glyph[0]) + 1) * scale


# 3 x 5 pixel font: digits and the few letters the pictures use.
FONT = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
    "A": [".#.", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "+": ["...", ".#.", "###", ".#.", "..."],
}

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def rgb(value, alpha=255):
    """A colour 0xRRGGBB as RGBA."""
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255, alpha)


# ---------------------------------------------------------------- encoders
def png_bytes(canvas):
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)
        for x in range(canvas.w):
            raw.extend(canvas.get(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def dib_32(canvas, with_mask_height=False):
    """BITMAPINFOHEADER and bottom-up BGRA rows (an icon doubles the height for its mask)."""
    height = canvas.h * (2 if with_mask_height else 1)
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, height, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in range(canvas.h - 1, -1, -1):
        for x in range(canvas.w):
            r, g, b, a = canvas.get(x, y)
            rows.extend((b, g, r, a))
    return header, bytes(rows)


def mask_rows(w, h, transparent):
    """1-bit AND mask, bottom-up, rows padded to 4 bytes; transparent(x, y) gives bit 1."""
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if transparent(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out.extend(row)
    return bytes(out)


def ico_bytes(canvases):
    images = []
    for c in canvases:
        header, rows = dib_32(c, with_mask_height=True)
        images.append(header + rows + mask_rows(c.w, c.h, lambda x, y, c=c: c.get(x, y)[3] == 0))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def cur_bytes(ink, hot):
    """A 32 x 32 black-and-white cursor: `ink` black, a white outline around it, the rest clear."""
    w = h = 32
    outline = set()
    for (x, y) in ink:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in ink and 0 <= p[0] < w and 0 <= p[1] < h:
                    outline.add(p)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    xor = mask_rows(w, h, lambda x, y: (x, y) in outline)  # bit 1 = white
    and_ = mask_rows(w, h, lambda x, y: (x, y) not in ink and (x, y) not in outline)
    data = header + palette + xor + and_
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, hot[0], hot[1], len(data), 22) + data


def bmp_bytes(canvas, bits):
    stride = ((canvas.w * bits // 8) + 3) // 4 * 4
    rows = bytearray()
    for y in range(canvas.h - 1, -1, -1):
        row = bytearray()
        for x in range(canvas.w):
            r, g, b, a = canvas.get(x, y)
            row.extend((b, g, r, a) if bits == 32 else (b, g, r))
        row.extend(b"\0" * (stride - len(row)))
        rows.extend(row)
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, bits, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + bytes(rows)


# ---------------------------------------------------------------- pictures
def app_icon(size):
    """A control loop: a blue block with a feedback arrow on a white rounded card."""
    c = Canvas(size, size)
    s = size / 32.0

    def p(v):
        return int(round(v * s))

    c.rect(p(1), p(3), p(30), p(28), rgb(0x1F4E9A))
    c.rect(p(2), p(4), p(29), p(27), rgb(0xFFFFFF))
    c.rect(p(11), p(9), p(21), p(17), rgb(0x2F7FD8))
    w = max(1, p(1.5))
    c.line(p(4), p(13), p(11), p(13), rgb(0x202020), w)
    c.line(p(21), p(13), p(28), p(13), rgb(0x202020), w)
    c.line(p(25), p(13), p(25), p(23), rgb(0xC03020), w)
    c.line(p(25), p(23), p(7), p(23), rgb(0xC03020), w)
    c.line(p(7), p(23), p(7), p(15), rgb(0xC03020), w)
    c.polygon([(p(4.5), p(17)), (p(9.5), p(17)), (p(7), p(13.5))], rgb(0xC03020))
    return c


def cursor_arrow(ink, x0, y0, outlined=False):
    shape = [(0, 0), (0, 15), (4, 11), (7, 17), (9, 16), (6, 10), (11, 10)]
    pts = [(x0 + x, y0 + y) for x, y in shape]
    tmp = Canvas(32, 32)
    tmp.polygon([(x, y) for x, y in pts], BLACK)
    tmp.line(pts[0][0], pts[0][1], pts[1][0], pts[1][1], BLACK)
    filled = {(x, y) for y in range(32) for x in range(32) if tmp.get(x, y)[3]}
    if outlined:  # only the border of the arrow is black
        filled = {(x, y) for (x, y) in filled
                  if any((x + dx, y + dy) not in filled for dx in (-1, 0, 1) for dy in (-1, 0, 1))}
    ink |= filled


def ink_of(draw):
    c = Canvas(32, 32)
    draw(c)
    return {(x, y) for y in range(32) for x in range(32) if c.get(x, y)[3]}


def cursors():
    result = {}

    def move(c):  # four-headed arrow around (10, 10)
        c.line(10, 2, 10, 18, BLACK)
        c.line(2, 10, 18, 10, BLACK)
        for (ax, ay, bx, by, cx, cy) in [(10, 1, 7, 4, 13, 4), (10, 19, 7, 16, 13, 16),
                                         (1, 10, 4, 7, 4, 13), (19, 10, 16, 7, 16, 13)]:
            c.polygon([(ax + 0.5, ay + 0.5), (bx + 0.5, by + 0.5), (cx + 0.5, cy + 0.5)], BLACK)
            c.line(bx, by, cx, cy, BLACK)
    result[32752] = (ink_of(move), (10, 10))

    def rows(c):  # two horizontal bars with arrows up and down, hot (14, 12)
        c.rect(6, 11, 22, 11, BLACK)
        c.rect(6, 13, 22, 13, BLACK)
        c.line(14, 3, 14, 9, BLACK)
        c.line(14, 15, 14, 21, BLACK)
        c.polygon([(14.5, 2), (10.5, 6.5), (18.5, 6.5)], BLACK)
        c.polygon([(14.5, 23), (10.5, 18.5), (18.5, 18.5)], BLACK)
    result[32764] = (ink_of(rows), (14, 12))

    def columns(c):  # two vertical bars with arrows left and right, hot (16, 14)
        c.rect(15, 6, 15, 22, BLACK)
        c.rect(17, 6, 17, 22, BLACK)
        c.line(7, 14, 13, 14, BLACK)
        c.line(19, 14, 25, 14, BLACK)
        c.polygon([(6, 14.5), (10.5, 10.5), (10.5, 18.5)], BLACK)
        c.polygon([(27, 14.5), (22.5, 10.5), (22.5, 18.5)], BLACK)
    result[32765] = (ink_of(columns), (16, 14))

    def hand(c):  # open hand, fingertip at (7, 1)
        for fx, top in [(6, 1), (9, 3), (12, 4), (15, 6)]:
            c.rect(fx, top, fx + 1, 12, BLACK)
        c.polygon([(2, 10), (5, 9), (6, 13), (17, 12), (17, 18), (14, 22), (7, 22)], BLACK)
    result[32761] = (ink_of(hand), (7, 1))

    def link(c, outlined):
        ink = set()
        cursor_arrow(ink, 3, 2, outlined)
        for (x, y) in ink:
            c.set(x, y, BLACK)
        c.ring(10, 23, 3.5, BLACK, 1.4)
        c.ring(15, 23, 3.5, BLACK, 1.4)
    result[32750] = (ink_of(lambda c: link(c, False)), (3, 2))
    result[32751] = (ink_of(lambda c: link(c, True)), (3, 2))

    def sheets(c, count):
        ink = set()
        cursor_arrow(ink, 0, 0)
        for (x, y) in ink:
            c.set(x, y, BLACK)
        for i in range(count):
            ox, oy = 12 + 2 * i, 14 + 2 * i
            c.rect(ox, oy, ox + 9, oy + 11, WHITE)
            c.frame(ox, oy, ox + 9, oy + 11, BLACK)
    sheet = ink_of(lambda c: sheets(c, 1))
    stack = ink_of(lambda c: sheets(c, 3))
    result[32766] = (sheet, (0, 0))
    result[32763] = (stack, (0, 0))

    def at_bar(c, direction):
        # Arrow 12 long pointing at a bar; hot spots at the arrow tips of the table.
        if direction == "left":     # tip (1, 7)
            c.rect(0, 0, 0, 14, BLACK)
            c.polygon([(1, 7.5), (6.5, 2), (6.5, 13)], BLACK)
            c.rect(6, 5, 14, 9, BLACK)
        elif direction == "right":  # tip (20, 7)
            c.rect(21, 0, 21, 14, BLACK)
            c.polygon([(21, 7.5), (15.5, 2), (15.5, 13)], BLACK)
            c.rect(7, 5, 15, 9, BLACK)
        elif direction == "up":     # tip (7, 2)
            c.rect(0, 0, 14, 0, BLACK)
            c.polygon([(7.5, 2), (2, 7.5), (13, 7.5)], BLACK)
            c.rect(5, 7, 9, 15, BLACK)
        else:                       # down, tip (7, 20)
            c.rect(0, 21, 14, 21, BLACK)
            c.polygon([(7.5, 21), (2, 15.5), (13, 15.5)], BLACK)
            c.rect(5, 7, 9, 15, BLACK)
    result[32110] = (ink_of(lambda c: at_bar(c, "left")), (1, 7))
    result[32111] = (ink_of(lambda c: at_bar(c, "right")), (20, 7))
    result[32112] = (ink_of(lambda c: at_bar(c, "up")), (7, 2))
    result[32113] = (ink_of(lambda c: at_bar(c, "down")), (7, 20))
    return result


def small_glyph(kind):
    """16 x 16 toolbar, menu and caption pictures."""
    c = Canvas(16, 16)
    ink = rgb(0x303030)
    if kind == "close":
        c.line(4, 4, 11, 11, ink, 2)
        c.line(11, 4, 4, 11, ink, 2)
    elif kind == "maximize":
        c.frame(3, 3, 12, 12, ink)
        c.rect(3, 3, 12, 4, ink)
    elif kind == "restore":
        c.frame(6, 2, 13, 9, ink)
        c.rect(6, 2, 13, 3, ink)
        c.rect(2, 6, 9, 13, rgb(0xFFFFFF))
        c.frame(2, 6, 9, 13, ink)
        c.rect(2, 6, 9, 7, ink)
    elif kind == "minimize":
        c.rect(3, 11, 12, 12, ink)
    elif kind == "row_insert":
        grid(c)
        c.rect(9, 11, 15, 12, rgb(0x20A020))
        c.rect(11, 9, 12, 15, rgb(0x20A020))
    elif kind == "row_delete":
        grid(c)
        c.line(9, 9, 15, 15, rgb(0xD02020), 2)
        c.line(15, 9, 9, 15, rgb(0xD02020), 2)
    elif kind == "row_up":
        grid(c)
        c.polygon([(12, 7), (8, 12), (16, 12)], rgb(0x2060D0))
        c.rect(11, 12, 12, 15, rgb(0x2060D0))
    elif kind == "row_down":
        grid(c)
        c.polygon([(12, 16), (8, 11), (16, 11)], rgb(0x2060D0))
        c.rect(11, 7, 12, 11, rgb(0x2060D0))
    elif kind == "copy":
        c.rect(2, 2, 10, 11, WHITE)
        c.frame(2, 2, 10, 11, ink)
        c.rect(5, 5, 13, 14, WHITE)
        c.frame(5, 5, 13, 14, ink)
    elif kind == "paste":
        c.rect(2, 3, 11, 14, rgb(0xB08040))
        c.rect(5, 1, 8, 4, ink)
        c.rect(7, 6, 14, 15, WHITE)
        c.frame(7, 6, 14, 15, ink)
    elif kind == "export":
        c.rect(1, 1, 12, 14, rgb(0x1E7B45))
        c.line(3, 4, 9, 11, WHITE, 2)
        c.line(9, 4, 3, 11, WHITE, 2)
        c.polygon([(11, 8), (15.5, 11.5), (11, 15)], rgb(0x2060D0))
    elif kind == "import":
        c.rect(4, 1, 14, 14, WHITE)
        c.frame(4, 1, 14, 14, ink)
        for y in (4, 7, 10):
            c.line(6, y, 12, y, rgb(0x808080))
        c.polygon([(0, 8), (4.5, 4.5), (4.5, 11.5)], rgb(0x2060D0))
    return c


def comm_glyph(kind):
    """16 x 16 pictures of the communication editors: data ports, packets and their fields."""
    c = Canvas(16, 16)
    ink = rgb(0x303030)
    port = rgb(0x2060D0)
    if kind == "data_input":  # a signal arrow entering the block's edge
        c.rect(8, 2, 14, 13, WHITE)
        c.frame(8, 2, 14, 13, ink)
        c.rect(1, 7, 5, 8, rgb(0x20A020))
        c.polygon([(5, 4.5), (8.5, 7.5), (5, 10.5)], rgb(0x20A020))
    elif kind == "data_output":  # a signal arrow leaving it
        c.rect(1, 2, 7, 13, WHITE)
        c.frame(1, 2, 7, 13, ink)
        c.rect(8, 7, 11, 8, rgb(0xD07020))
        c.polygon([(11, 4.5), (14.5, 7.5), (11, 10.5)], rgb(0xD07020))
    elif kind == "insert":
        grid(c)
        c.rect(0, 9, 15, 10, rgb(0x20A020))
        c.polygon([(0, 5.5), (4.5, 9.5), (0, 13.5)], rgb(0x20A020))
    elif kind == "packet":
        c.rect(0, 4, 15, 11, WHITE)
        c.frame(0, 4, 15, 11, ink)
        for x in (4, 8, 12):
            c.line(x, 4, x, 11, ink)
        c.rect(1, 5, 3, 10, port)
        c.rect(13, 5, 14, 10, rgb(0xD02020))
    elif kind == "packet_field":
        c.rect(3, 3, 12, 12, WHITE)
        c.frame(3, 3, 12, 12, ink)
        c.rect(5, 5, 10, 10, port)
        c.line(0, 7, 2, 7, ink)
        c.line(13, 7, 15, 7, ink)
    return c


def magnifier(c, sign):
    ink = rgb(0x303030)
    c.ring(6.5, 6.5, 5, ink, 1.5)
    c.disc(6.5, 6.5, 4, WHITE)
    c.line(10, 10, 14, 14, ink, 3)
    if sign in ("+", "-"):
        c.line(4, 6, 9, 6, rgb(0x2060D0), 2)
    if sign == "+":
        c.line(6, 4, 6, 9, rgb(0x2060D0), 2)
    if sign == "undo":
        c.polygon([(3, 7), (6.5, 3.5), (10, 7)], rgb(0x2060D0))


def analysis_glyph(kind):
    """16 x 16 pictures of the analysis windows' toolbars, menus and setup grids."""
    c = Canvas(16, 16)
    ink = rgb(0x303030)
    if kind in ("unchecked", "checked"):
        c.rect(1, 1, 14, 14, WHITE)
        c.frame(1, 1, 14, 14, rgb(0x707070))
        if kind == "checked":
            c.line(4, 8, 7, 11, rgb(0x20A020), 2)
            c.line(7, 11, 12, 4, rgb(0x20A020), 2)
    elif kind == "stop":
        c.rect(3, 3, 12, 12, rgb(0xD02020))
    elif kind == "run":
        c.polygon([(4, 2), (13.5, 8), (4, 14)], rgb(0x20A020))
    elif kind in ("zoom_in", "zoom_out", "zoom_undo"):
        magnifier(c, {"zoom_in": "+", "zoom_out": "-", "zoom_undo": "undo"}[kind])
    elif kind == "properties":
        c.rect(2, 1, 13, 14, WHITE)
        c.frame(2, 1, 13, 14, ink)
        for y in (4, 7, 10):
            c.line(4, y, 11, y, rgb(0x808080))
    elif kind == "picture":
        c.rect(1, 2, 14, 13, WHITE)
        c.frame(1, 2, 14, 13, ink)
        c.line(2, 11, 6, 6, rgb(0x2060D0), 2)
        c.line(6, 6, 13, 9, rgb(0x2060D0), 2)
    elif kind == "bands":
        c.rect(1, 1, 14, 7, rgb(0xFFFFFF))
        c.rect(1, 8, 14, 14, rgb(0xEEFFEE))
        c.frame(1, 1, 14, 14, ink)
        c.line(2, 6, 13, 3, rgb(0x2060D0))
        c.line(2, 13, 13, 10, rgb(0xD02020))
    return c



class Scaled:
    """Draws on a canvas in a 16-unit square scaled to the canvas: one picture, two sizes."""

    def __init__(self, canvas):
        self.c, self.f = canvas, canvas.w / 16.0

    def _p(self, v):
        return int(round(v * self.f))

    def line(self, x1, y1, x2, y2, c, width=1):
        self.c.line(self._p(x1), self._p(y1), self._p(x2), self._p(y2), c, max(1, int(round(width * self.f))))

    def polyline(self, points, c, width=1):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    def rect(self, x1, y1, x2, y2, c):
        self.c.rect(self._p(x1), self._p(y1), self._p(x2 + 1) - 1, self._p(y2 + 1) - 1, c)

    def frame(self, x1, y1, x2, y2, c):
        self.c.frame(self._p(x1), self._p(y1), self._p(x2 + 1) - 1, self._p(y2 + 1) - 1, c)

    def polygon(self, points, c):
        self.c.polygon([(x * self.f, y * self.f) for x, y in points], c)

    def disc(self, cx, cy, r, c):
        self.c.disc(cx * self.f, cy * self.f, r * self.f, c)

    def ring(self, cx, cy, r, c, thickness=1.0):
        self.c.ring(cx * self.f, cy * self.f, r * self.f, c, thickness * self.f)


def command_axes(d, ink):
    d.line(2, 14, 15, 14, ink)
    d.line(2, 1, 2, 14, ink)


def curved_arrow(d, c, mirrored):
    """Undo (a hook ending in an arrow to the left) or redo (mirrored, to the right)."""
    fx = (lambda x: 16 - x) if mirrored else (lambda x: x)
    hook = [(9 + 5 * math.cos(a), 9 - 5 * math.sin(a)) for a in [i * math.pi / 12 for i in range(-6, 7)]]
    d.polyline([(fx(x), y) for x, y in hook] + [(fx(4.5), 4)], c, 1.6)
    d.polygon([(fx(0.5), 4), (fx(5), 0.5), (fx(5), 7.5)], c)


def command_picture(kind, size):
    """Pictures of the main window's commands: 16 x 16 for small buttons and the quick-access
    bar, 32 x 32 for large buttons and the application menu."""
    c = Canvas(size, size)
    d = Scaled(c)
    ink, blue, red, green = rgb(0x303030), rgb(0x2060D0), rgb(0xD02020), rgb(0x20A020)
    paper, metal = WHITE, rgb(0x4A6FA5)
    if kind in ("cut", "cut_link"):
        if kind == "cut_link":
            d.line(0, 4, 16, 4, blue, 1.5)
        d.line(5, 1, 10, 10, ink, 1.2)
        d.line(11, 1, 6, 10, ink, 1.2)
        d.ring(5, 12.5, 2.2, red, 1.2)
        d.ring(11, 12.5, 2.2, red, 1.2)
    elif kind in ("new", "open", "save", "save_as"):
        if kind == "new":
            d.polygon([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)], paper)
            d.polyline([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15), (3, 1)], ink)
            d.polyline([(10, 1), (10, 4), (13, 4)], ink)
        elif kind == "open":
            d.polygon([(1, 3), (6, 3), (7, 5), (14, 5), (14, 14), (1, 14)], rgb(0xE8C060))
            d.polygon([(3, 8), (16, 8), (14, 14), (1, 14)], rgb(0xF5D880))
            d.polyline([(1, 3), (6, 3), (7, 5), (14, 5), (14, 8)], ink)
            d.polyline([(3, 8), (15.5, 8), (14, 14), (1, 14), (1, 3)], ink)
        else:
            d.rect(1, 1, 14, 14, metal)
            d.rect(4, 1, 11, 5, paper)
            d.rect(9, 2, 10, 4, metal)
            d.rect(3, 8, 12, 14, rgb(0xE0E0E0))
            d.frame(1, 1, 14, 14, ink)
            if kind == "save_as":
                d.line(8, 15, 15, 8, rgb(0xE0A020), 2.5)
                d.line(8, 15, 9, 14, ink, 1.5)
    elif kind in ("undo", "redo"):
        curved_arrow(d, blue, kind == "redo")
    elif kind == "exit":
        d.rect(2, 1, 9, 15, rgb(0xB08040))
        d.frame(2, 1, 9, 15, ink)
        d.line(6, 8, 14, 8, red, 2)
        d.polygon([(16, 8), (12, 4.5), (12, 11.5)], red)
    elif kind == "paste":
        d.rect(2, 3, 11, 15, rgb(0xB08040))
        d.rect(5, 1, 8, 4, ink)
        d.rect(7, 6, 15, 15, paper)
        d.frame(7, 6, 15, 15, ink)
        for y in (9, 11, 13):
            d.line(9, y, 13, y, rgb(0x808080))
    elif kind == "windows":
        for x, y in ((1, 1), (5, 5)):
            d.rect(x, y, x + 9, y + 9, paper)
            d.frame(x, y, x + 9, y + 9, ink)
            d.rect(x, y, x + 9, y + 2, blue)
    elif kind == "hodograph":
        d.line(1, 5, 15, 5, ink)
        d.line(4, 1, 4, 15, ink)
        pts = []
        for i in range(0, 60):
            w = (1 + 1j * (i * 0.05)) ** -3
            pts.append((4 + 10.5 * w.real, 5 - 10.5 * w.imag))
        d.polyline(pts, blue, 1.2)
    elif kind == "transient":
        command_axes(d, ink)
        d.line(2, 6, 15, 6, rgb(0xA0A0A0))
        pts = [(2 + t, 13 - 7 * (1 - math.exp(-0.45 * t) * math.cos(0.9 * t))) for t in [i * 0.5 for i in range(0, 27)]]
        d.polyline(pts, blue, 1.2)
    elif kind == "frequency":
        command_axes(d, ink)
        d.polyline([(2, 4), (8, 4), (15, 11)], blue, 1.2)
        d.polyline([(2, 7), (7, 8), (10, 11), (15, 13)], red)
    elif kind == "transfer":
        d.rect(1, 2, 14, 13, paper)
        d.frame(1, 2, 14, 13, ink)
        d.polyline([(4, 5), (6, 5)], blue, 1.2)
        d.line(3, 7.5, 12, 7.5, ink, 1)
        d.polyline([(4, 10), (11, 10)], blue, 1.2)
    elif kind == "optimisation":
        command_axes(d, ink)
        pts = [(x, 2 + 0.27 * (x - 9) ** 2) for x in [3 + i * 0.5 for i in range(0, 24)]]
        d.polyline(pts, blue, 1.2)
        d.disc(9, 2, 1.6, red)
    elif kind == "simplify":
        for y in (1, 6, 11):
            d.rect(1, y, 5, y + 3, rgb(0xFFFFC0))
            d.frame(1, y, 5, y + 3, ink)
        d.line(6, 8, 9, 8, green, 1.5)
        d.polygon([(11, 8), (8.5, 5.5), (8.5, 10.5)], green)
        d.rect(11, 5, 15, 11, rgb(0xFFFFC0))
        d.frame(11, 5, 15, 11, ink)
    elif kind == "structure":
        d.rect(1, 5, 5, 10, rgb(0xFFFFC0))
        d.frame(1, 5, 5, 10, ink)
        d.line(5, 7.5, 8, 7.5, green)
        for x in (8, 12):
            d.rect(x, 5, x + 3, 10, rgb(0xC8F0C8))
            d.frame(x, 5, x + 3, 10, ink)
    elif kind == "controller":
        d.rect(2, 2, 7, 7, rgb(0xC8F0C8))
        d.frame(2, 2, 7, 7, ink)
        d.rect(9, 2, 14, 7, rgb(0xFFFFC0))
        d.frame(9, 2, 14, 7, ink)
        d.line(7, 4.5, 9, 4.5, ink)
        d.polyline([(14, 4.5), (15, 4.5), (15, 12), (0.5, 12), (0.5, 4.5), (2, 4.5)], blue)
    elif kind == "phase":
        command_axes(d, ink)
        pts = [(8.5 + 6 * math.exp(-t / 6) * math.cos(t), 7.5 - 5.5 * math.exp(-t / 6) * math.sin(t))
               for t in [i * 0.3 for i in range(0, 50)]]
        d.polyline(pts, blue)
    elif kind == "popov":
        command_axes(d, ink)
        d.line(3, 13, 14, 2, red, 1.2)
        pts = [(2 + 12 * math.exp(-t) , 14 - 6 * math.sin(t * 1.5) * math.exp(-t / 2)) for t in [i * 0.2 for i in range(0, 20)]]
        d.polyline(pts, blue, 1.2)
    elif kind in ("help", "about", "help_group"):
        d.disc(8, 8, 7, blue if kind != "about" else green)
        if kind == "about":
            d.rect(7, 7, 8.9, 12.9, WHITE)
            d.rect(7, 3.5, 8.9, 5, WHITE)
        else:
            d.polyline([(5.5, 6), (6.5, 4), (9.5, 4), (10.5, 6), (8, 8.5), (8, 10)], WHITE, 1.8)
            d.rect(7.3, 11.5, 8.7, 12.9, WHITE)
    elif kind == "find_point":  # a view point under a magnifier
        d.line(0, 6.5, 13, 6.5, ink)
        d.disc(6.5, 6.5, 5.5, paper)
        d.disc(6.5, 6.5, 2.6, rgb(0xC03020))
        d.ring(6.5, 6.5, 5.5, ink, 1.3)
        d.line(10.5, 10.5, 15, 15, ink, 2.4)
    elif kind in ("delete_points", "delete_nested_points"):  # view points struck out
        if kind == "delete_nested_points":  # ... inside a macro block
            d.rect(1, 1, 12, 12, rgb(0xC8F0C8))
            d.frame(1, 1, 12, 12, ink)
            spots = [(4.5, 5)]
        else:
            d.line(0, 4, 10, 4, ink)
            d.line(0, 10, 6, 10, ink)
            spots = [(4, 4), (3, 10), (9, 4)]
        for x, y in spots:
            d.disc(x, y, 2.3, rgb(0xC03020))
            d.disc(x, y, 0.9, paper)
        d.line(8.5, 8.5, 15, 15, red, 2)
        d.line(15, 8.5, 8.5, 15, red, 2)
    elif kind == "code":
        d.polyline([(6, 2), (4, 3), (4, 7), (2, 8), (4, 9), (4, 13), (6, 14)], blue, 1.3)
        d.polyline([(10, 2), (12, 3), (12, 7), (14, 8), (12, 9), (12, 13), (10, 14)], blue, 1.3)
    return c

def grid(c):
    c.rect(0, 1, 10, 9, WHITE)
    c.frame(0, 1, 10, 9, rgb(0x707070))
    for y in (4, 6):
        c.line(0, y, 10, y, rgb(0x707070))
    c.line(5, 1, 5, 9, rgb(0x707070))


def app_button(state):
    """40 x 40 round application button in three states."""
    c = Canvas(40, 40)
    tops = {"normal": 0x4F8FE0, "hot": 0x6FB0FF, "pressed": 0x2F5FA0}
    bottoms = {"normal": 0x1F4E9A, "hot": 0x2F6FC0, "pressed": 0x17386E}
    top, bottom = rgb(tops[state]), rgb(bottoms[state])
    for y in range(40):
        t = y / 39.0
        col = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)]
        for x in range(40):
            d = ((x - 19.5) ** 2 + (y - 19.5) ** 2) ** 0.5
            if d <= 19:
                c.set(x, y, col)
            elif d <= 19.8:
                c.set(x, y, rgb(0x0F2850, 180))
    c.ring(19.5, 19.5, 18, rgb(0xFFFFFF, 90), 1.0)
    return c


def image_button_picture():
    """The picture of the image button: a small plot of a step response."""
    c = Canvas(24, 24, rgb(0xFFFFFF))
    c.frame(0, 0, 23, 23, rgb(0x808080))
    c.line(3, 20, 21, 20, rgb(0x404040))
    c.line(3, 3, 3, 20, rgb(0x404040))
    prev = None
    for x in range(4, 22):
        y = int(round(20 - 14 * (1 - 2.718281828 ** (-(x - 4) / 4.0))))
        if prev:
            c.line(prev[0], prev[1], x, y, rgb(0x2060D0))
        prev = (x, y)
    return c


def block_picture(kind):
    """32 x 32 pictures drawn inside blocks; the switches' on the grey of their box."""
    c = Canvas(32, 32, rgb(0xCCCCCC) if kind in ("mux", "demux") else CLEAR)
    ink = rgb(0x202020)
    if kind == "friction":
        c.rect(2, 22, 29, 23, ink)
        for x in range(3, 30, 4):
            c.line(x, 24, x - 3, 28, ink)
        c.rect(8, 12, 22, 21, rgb(0x8080C0))
        c.frame(8, 12, 22, 21, ink)
        c.line(22, 16, 29, 16, ink)
        c.polygon([(31, 16.5), (27, 13), (27, 20)], ink)
        c.line(8, 16, 2, 16, rgb(0xC03020))
        c.polygon([(0, 16.5), (4, 13), (4, 20)], rgb(0xC03020))
    elif kind in ("mux", "demux"):
        # Change-over switch: two contacts on one side, the lever to the other, on the upper contact.
        contacts_x, lever_x = (5, 26) if kind == "mux" else (26, 5)
        for y in (10, 22):
            c.disc(contacts_x, y, 2.2, ink)
            c.line(0 if kind == "mux" else 31, y, contacts_x, y, ink)
        c.disc(lever_x, 16, 2.2, ink)
        c.line(lever_x, 16, 31 if kind == "mux" else 0, 16, ink)
        c.line(lever_x, 16, contacts_x + (3 if kind == "mux" else -3), 10, ink, 2)
    elif kind == "encoder":
        c.disc(16, 16, 13, rgb(0xD0D0D0))
        c.ring(16, 16, 13, ink, 1.2)
        for i in range(8):
            a = i * math.pi / 4
            c.line(16, 16, int(16 + 12 * math.cos(a)), int(16 + 12 * math.sin(a)), rgb(0x707070))
        c.disc(16, 16, 4, WHITE)
        c.text(3, 3, "A", rgb(0xC03020), 2)
        c.text(23, 20, "B", rgb(0x2060D0), 2)
    elif kind == "decoder":
        c.text(2, 3, "A", rgb(0xC03020), 2)
        c.text(2, 19, "B", rgb(0x2060D0), 2)
        c.ring(22, 16, 8, ink, 1.4)
        c.line(17, 16, 27, 16, ink, 2)
        c.line(22, 11, 22, 21, ink, 2)
        c.line(10, 8, 15, 13, ink)
        c.line(10, 24, 15, 19, ink)
    return c


# ---------------------------------------------------------------- palette pictures
# Each palette entry's button shows its block as on the scheme: the block's fill and frame, and its
# formula, sketch or symbol in the block's colours (blue for s and curves, black for numbers).
GLYPHS = {
    "a": ["...", "##.", ".##", "#.#", "###"], "c": ["...", "###", "#..", "#..", "###"],
    "e": ["###", "#.#", "###", "#..", "###"], "g": ["###", "#.#", "###", "..#", "##."],
    "i": [".#.", "...", ".#.", ".#.", ".#."], "k": ["#..", "#.#", "##.", "#.#", "#.#"],
    "l": [".#.", ".#.", ".#.", ".#.", ".##"], "n": ["...", "##.", "#.#", "#.#", "#.#"],
    "o": ["...", "###", "#.#", "#.#", "###"], "p": ["###", "#.#", "###", "#..", "#.."],
    "r": ["...", "#.#", "##.", "#..", "#.."], "s": ["###", "#..", "###", "..#", "###"],
    "t": [".#.", "###", ".#.", ".#.", ".##"], "x": ["...", "#.#", ".#.", "#.#", "#.#"],
    "y": ["#.#", "#.#", "###", "..#", "##."], "v": ["...", "#.#", "#.#", "#.#", ".#."],
    "C": ["###", "#..", "#..", "#..", "###"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "J": ["..#", "..#", "..#", "#.#", "###"], "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "L": ["#..", "#..", "#..", "#..", "###"], "M": ["#.#", "###", "###", "#.#", "#.#"],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"], "N": ["#.#", "###", "###", "###", "#.#"],
    "&": [".##..", "#..#.", ".##..", "#..##", ".##.#"], "π": ["#####", ".#.#.", ".#.#.", ".#.#.", ".#..#"], "=": ["...", "###", "...", "###", "..."],
    "-": ["...", "...", "###", "...", "..."], "/": ["..#", "..#", ".#.", "#..", "#.."],
    "|": [".#.", ".#.", ".#.", ".#.", ".#."], "(": [".#", "#.", "#.", "#.", ".#"],
    ")": ["#.", ".#", ".#", ".#", "#."], "{": [".##", ".#.", "#..", ".#.", ".##"],
    "}": ["##.", ".#.", "..#", ".#.", "##."], ".": [".", ".", ".", ".", "#"],
}
for _ch, _rows in GLYPHS.items():
    FONT.setdefault(_ch, _rows)

BLUE = rgb(0x0000FF)
RED = rgb(0xCC0000)
GREEN = rgb(0x00CC00)


def colorref(value):
    """A Windows colour value 0x00BBGGRR as RGBA, as the blocks' Draw gives them."""
    return (value & 255, (value >> 8) & 255, (value >> 16) & 255, 255)


def text_width(s, scale=1):
    return sum((len(FONT.get(ch, ["..."])[0]) + 1) * scale for ch in s) - scale


def centred_text(c, y, s, colour, scale=1, cx=16):
    c.text(cx - text_width(s, scale) // 2, y, s, colour, scale)


def block(fill, white=False):
    """The block's box with its frame and the two connector triangles."""
    c = Canvas(32, 32)
    c.rect(3, 4, 28, 27, BLACK)
    c.rect(4, 5, 27, 26, WHITE if white else colorref(fill))
    c.polygon([(0, 12), (3, 15.5), (0, 19)], BLACK)
    c.polygon([(28, 12), (31, 15.5), (28, 19)], BLACK)
    return c


def ellipse_block():
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            d = ((x - 15.5) / 14.5) ** 2 + ((y - 15.5) / 14.5) ** 2
            if d <= 1.0:
                c.set(x, y, BLACK if d > 0.86 else colorref(0xCCFFFF))
    return c


def axes(c):
    c.line(16, 25, 16, 7, BLACK)
    c.line(16, 7, 14, 9, BLACK)
    c.line(16, 7, 18, 9, BLACK)
    c.line(6, 16, 26, 16, BLACK)
    c.line(26, 16, 24, 14, BLACK)
    c.line(26, 16, 24, 18, BLACK)


def polyline(c, points, colour, width=1):
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        c.line(x1, y1, x2, y2, colour, width)


def fraction(c, top, bottom, line_colour=BLACK):
    """A numerator over a denominator; an "s" in either is blue."""
    def coloured(y, s):
        x = 16 - text_width(s) // 2
        for ch in s:
            c.text(x, y, ch, BLUE if ch == "s" else BLACK)
            x += len(FONT.get(ch, ["..."])[0]) + 1
    coloured(8, top)
    c.line(16 - max(text_width(top), text_width(bottom)) // 2 - 1, 15,
           16 + max(text_width(top), text_width(bottom)) // 2 + 1, 15, line_colour)
    coloured(18, bottom)


def characteristic(kind):
    c = block(0xCCFFCC)
    axes(c)
    lines = {
        "relay2": [[(7, 22), (16, 22), (16, 10), (26, 10)]],
        "relay3": [[(7, 22), (12, 22), (12, 16), (20, 16), (20, 10), (26, 10)]],
        "hist2": [[(7, 22), (19, 22), (19, 10), (26, 10)], [(19, 10), (13, 10), (13, 22)]],
        "hist3": [[(6, 22), (11, 22), (11, 16)], [(8, 22), (8, 16), (24, 16)],
                  [(21, 16), (21, 10), (26, 10)], [(24, 10), (24, 16)]],
        "deadzone": [[(6, 24), (12, 16), (20, 16), (26, 8)]],
        "limit": [[(6, 22), (11, 22), (21, 10), (26, 10)]],
        "luft": [[(9, 23), (21, 9)], [(12, 23), (24, 9)]],
        "inrange": [[(6, 20), (11, 20), (11, 10), (21, 10), (21, 20), (26, 20)]],
    }
    if kind == "quant":
        for i in range(-9, 10):
            level = 4 * math.floor(i / 4 + 0.5)
            c.rect(16 + i, 16 - level - 1, 16 + i, 16 - level, BLUE)
        for i in range(-8, 9, 4):
            c.line(16 + i + 2, 16 - 4 * math.floor(i / 4 + 0.5) - 1, 16 + i + 2,
                   16 - 4 * math.floor(i / 4 + 1.5), BLUE)
        return c
    for points in lines[kind]:
        polyline(c, points, BLUE, 2)
    return c


def table_icon(c, x, y, size=9):
    c.rect(x, y, x + size, y + size, WHITE)
    c.frame(x, y, x + size, y + size, colorref(0x009900))
    for row in range(2, size, 2):
        c.line(x, y + row, x + size, y + row, colorref(0x009900))
    c.line(x + 3, y, x + 3, y + size, colorref(0x009900))


def sketch(kind):
    """The signal sources' sketches in their ellipse."""
    c = ellipse_block()
    if kind == "step":
        polyline(c, [(6, 21), (13, 21), (13, 10), (26, 10)], BLUE, 2)
    elif kind == "sine":
        polyline(c, [(4 + i, int(round(16 - 8 * math.sin(i * 2 * math.pi / 24)))) for i in range(25)], BLUE)
    elif kind == "meander":
        polyline(c, [(5, 21), (9, 21), (9, 10), (14, 10), (14, 21), (19, 21), (19, 10), (24, 10), (24, 21),
                     (27, 21)], BLUE)
    elif kind == "triangle":
        polyline(c, [(4, 21), (10, 10), (16, 21), (22, 10), (28, 21)], BLUE)
    elif kind == "noise":
        state, points = 0, []
        for x in range(5, 28):  # the same sequence the block's sketch draws
            state = (state * 214013 + 2531011) & 0xFFFFFFFF
            points.append((x, 10 + ((state >> 16) & 0x7FFF) * 12 // 32767))
        polyline(c, points, BLUE)
    elif kind == "table":
        polyline(c, [(6 + 3 * i, 24 - d) for i, d in enumerate([0, 8, 4, 10, 12, 0, 6, 0])], BLUE)
        table_icon(c, 8, 6)
    return c


def pulses(kind):
    c = block(0xFFCC99)
    if kind == "pam":
        tops = [20, 14, 9, 14]
        for i, top in enumerate(tops):
            c.rect(6 + 5 * i, top, 8 + 5 * i, 22, BLUE)
    elif kind == "pwm":
        for i, w in enumerate([1, 3, 4, 2]):
            c.rect(6 + 5 * i, 11, 6 + 5 * i + w, 22, BLUE)
    else:
        for x in (6, 10, 13, 15, 17, 20, 24):
            c.line(x, 11, x, 22, BLUE)
    c.line(5, 22, 26, 22, BLACK)
    return c


def labelled(fill, label, colour=BLACK, white=False, scale=1):
    c = block(fill, white)
    centred_text(c, 16 - 5 * scale // 2, label, colour, scale)
    return c


def logic(label, inverted=False, columns=False, reset_line=False):
    c = block(0xFFFFFF, True)
    if columns:
        c.line(9, 5, 9, 26, BLACK)
        c.line(22, 5, 22, 26, BLACK)
        if reset_line:
            c.line(4, 21, 9, 21, BLACK)
        centred_text(c, 7, label, BLACK)
        return c
    centred_text(c, 11, label, BLACK, 2, 14)
    if inverted:
        c.ring(25, 16, 2, BLACK, 1.2)
    return c


def palette_icon(ident):
    """32 x 32 button picture of a palette entry."""
    P = {
        159: lambda: (lambda c: (fraction(c, "k", "Ts+1"), c)[1])(block(0xCCFFFF)),
        161: lambda: (lambda c: (c.text(7, 15, "e", BLACK, 2), c.text(15, 8, "-s", BLUE), c)[2])(block(0xCCFFFF)),
        162: lambda: (lambda c: (c.text(9, 13, "k", BLACK), c.text(16, 13, "s", BLUE), c)[2])(block(0xCCFFFF)),
        164: lambda: (lambda c: (c.text(7, 13, "T", BLACK), c.text(11, 13, "s", BLUE), c.text(15, 13, "+1", BLACK),
                                 c)[3])(block(0xCCFFFF)),
        166: lambda: (lambda c: (fraction(c, "k", "s"), c)[1])(block(0xCCFFFF)),
        168: lambda: (lambda c: (polyline(c, [(5 + i, int(round(18 - 8 * (1 - math.exp(-i / 6.0) *
                                                                      math.cos(i / 2.2))))) for i in range(22)],
                                          BLUE), c)[1])(block(0xCCFFFF)),
        169: lambda: labelled(0xCCFFFF, "k", BLACK, scale=2),
        163: lambda: labelled(0, "x/y", BLACK, white=True),
        167: lambda: (lambda c: (polyline(c, [(21, 22), (21, 9), (11, 9), (11, 22)], BLACK), c)[1])(
            block(0xFFFFFF, True)),
        170: lambda: (lambda c: (polyline(c, [(21, 8), (12, 8), (17, 15), (12, 22), (22, 22)], BLACK),
                                 c.text(5, 7, "+", BLACK), c.text(5, 19, "-", BLACK), c)[3])(block(0xFFFFFF, True)),
        171: lambda: (lambda c: (polyline(c, [(21, 8), (12, 8), (17, 15), (12, 22), (22, 22)], BLACK), c)[1])(
            block(0xFFFFFF, True)),
        160: lambda: (lambda c: (c.disc(8, 16, 5, colorref(0xCC0000)), c.text(16, 11, "A", BLACK, 2), c)[2])(
            Canvas(32, 32)),
        207: lambda: (lambda c: (c.line(0, 16, 31, 16, BLACK), c.disc(16, 16, 3.5, BLACK), c)[2])(Canvas(32, 32)),
        208: lambda: (lambda c: ([c.line(4, y, 27 - (y % 7), y, rgb(0x999999)) for y in (9, 14, 19, 24)], c)[1])(
            Canvas(32, 32)),
        199: lambda: (lambda c: (c.frame(8, 10, 14, 15, BLACK), c.frame(17, 17, 23, 22, BLACK),
                                 c.line(14, 12, 17, 19, BLACK), c)[3])(block(0xCCCCFF)),
        200: lambda: (lambda c: (polyline(c, [(10, 9), (19, 16), (10, 23)], BLACK, 2), c.line(19, 16, 31, 16, BLACK),
                                 c)[2])(Canvas(32, 32)),
        201: lambda: (lambda c: (c.line(0, 16, 12, 16, BLACK), polyline(c, [(12, 8), (22, 16), (12, 24)], BLACK, 2),
                                 c)[2])(Canvas(32, 32)),
        165: lambda: sketch("step"), 177: lambda: sketch("sine"), 175: lambda: sketch("meander"),
        179: lambda: sketch("triangle"), 180: lambda: sketch("noise"), 203: lambda: sketch("table"),
        185: lambda: characteristic("relay2"), 187: lambda: characteristic("relay3"),
        184: lambda: characteristic("hist2"), 186: lambda: characteristic("hist3"),
        188: lambda: characteristic("deadzone"), 189: lambda: characteristic("limit"),
        190: lambda: characteristic("luft"), 191: lambda: characteristic("quant"),
        237: lambda: characteristic("inrange"),
        193: lambda: (lambda c: (axes(c), polyline(c, [(8, 22), (12, 22), (12, 18), (20, 12), (26, 12)], BLUE, 2),
                                 table_icon(c, 5, 6), c)[3])(block(0xCCFFCC)),
        204: lambda: pulses("pam"), 206: lambda: pulses("pwm"), 205: lambda: pulses("pfm"),
        209: lambda: labelled(0x99CC99, "|x|", BLUE, scale=2),
        210: lambda: labelled(0x99CC99, "acos", BLUE), 211: lambda: labelled(0x99CC99, "asin", BLUE),
        212: lambda: labelled(0x99CC99, "atg", BLUE), 213: lambda: labelled(0x99CC99, "atg2", BLUE),
        214: lambda: labelled(0x99CC99, "cos", BLUE), 215: lambda: labelled(0x99CC99, "ctg", BLUE),
        216: lambda: labelled(0x99CC99, "exp", BLUE), 217: lambda: labelled(0x99CC99, "-π+π", BLUE),
        218: lambda: labelled(0x99CC99, "|v|", BLUE, scale=2), 219: lambda: labelled(0x99CC99, "ln", BLUE, scale=2),
        220: lambda: (lambda c: (c.text(9, 14, "x", BLUE, 2), c.text(17, 8, "y", colorref(0xFF0099)), c)[2])(
            block(0x99CC99)),
        221: lambda: labelled(0x99CC99, "rot", BLUE), 222: lambda: labelled(0x99CC99, "sin", BLUE),
        223: lambda: (lambda c: (c.text(9, 14, "x", BLUE, 2), c.text(17, 8, "2", BLUE), c)[2])(block(0x99CC99)),
        224: lambda: (lambda c: (polyline(c, [(7, 17), (9, 21), (12, 9), (25, 9)], BLACK), c.text(15, 13, "x", BLUE),
                                 c)[2])(block(0x99CC99)),
        225: lambda: labelled(0x99CC99, "tg", BLUE, scale=2), 226: lambda: labelled(0x99CC99, "sgn", BLUE),
        235: lambda: (lambda c: (centred_text(c, 8, "k", BLACK, 2), c.line(8, 23, 23, 23, RED), c)[2])(
            block(0xCCFFCC)),
        234: lambda: (lambda c: (fraction(c, "k", "Ts"), c.line(8, 25, 23, 25, RED), c)[2])(block(0xCCFFCC)),
        233: lambda: (lambda c: (centred_text(c, 10, "kTs", BLACK), c.text(18, 10, "s", BLUE),
                                 c.line(8, 23, 23, 23, RED), c)[3])(block(0xCCFFCC)),
        232: lambda: (lambda c: (fraction(c, "k", "Ns+1"), c.line(8, 25, 23, 25, RED), c)[2])(block(0xCCFFCC)),
        236: lambda: labelled(0xCCFFCC, "MA", BLUE, scale=2),
        264: lambda: logic("&"), 265: lambda: logic("&", True), 269: lambda: logic("1"),
        270: lambda: logic("1", True), 272: lambda: logic("=1"), 268: lambda: logic("1", True),
        271: lambda: logic("RS", columns=True), 266: lambda: logic("DT", columns=True, reset_line=True),
        267: lambda: logic("JK", columns=True, reset_line=True),
        273: lambda: logic("CT", columns=True, reset_line=True), 274: lambda: logic("CD", columns=True),
        275: lambda: logic("DC", columns=True),
        277: lambda: (lambda c: (polyline(c, [(5, 21), (10, 21), (10, 10), (20, 10), (20, 21), (26, 21)], GREEN, 2),
                                 c)[1])(block(0xFFFFFF, True)),
        253: lambda: labelled(0xDDEEFF, "{}", BLUE, scale=2),
        294: lambda: (lambda c: (polyline(c, [(5, 22), (10, 10), (16, 22)], BLUE),
                                 polyline(c, [(11, 22), (17, 10), (23, 22)], RED),
                                 polyline(c, [(17, 22), (22, 10), (27, 22)], GREEN), c)[3])(block(0xEEEEEE)),
        295: lambda: labelled(0xDDDDDD, "DLL", BLACK, scale=1),
        247: lambda: (lambda c: ([c.line(x, 3, x, 28, rgb(0x808080)) for x in range(8, 25, 4)],
                                 c.rect(6, 6, 25, 25, rgb(0x303030)), c.text(10, 13, "AVR", WHITE), c)[3])(
            Canvas(32, 32)),
        241: lambda: (lambda c: (centred_text(c, 8, "TX", BLACK, 2), c.line(8, 23, 23, 23, BLUE),
                                 polyline(c, [(20, 20), (23, 23), (20, 26)], BLUE), c)[3])(block(0xDDEEFF)),
        240: lambda: (lambda c: (centred_text(c, 8, "RX", BLACK, 2), c.line(8, 23, 23, 23, BLUE),
                                 polyline(c, [(11, 20), (8, 23), (11, 26)], BLUE), c)[3])(block(0xDDEEFF)),
    }
    return P[ident]()


# ---------------------------------------------------------------- panel and about pictures
def variables_picture(kind):
    """16 x 16 pictures of the variables panel, the reference window and the point list."""
    c = Canvas(16, 16)
    ink = rgb(0x303030)
    if kind == "variable":  # a box holding x
        c.rect(1, 2, 14, 13, rgb(0xFFF4C0))
        c.frame(1, 2, 14, 13, rgb(0xA07820))
        c.line(4, 5, 10, 11, rgb(0x1F4E9A), 2)
        c.line(10, 5, 4, 11, rgb(0x1F4E9A), 2)
    elif kind == "edit":  # a pencil over a line
        c.line(3, 12, 12, 3, rgb(0xD09020), 3)
        c.polygon([(1, 15), (1.5, 11.5), (4.5, 14.5)], ink)
        c.line(12, 3, 13, 2, rgb(0xD04040), 3)
    elif kind == "refresh":  # a round arrow
        c.ring(8, 8, 5.5, rgb(0x2F9040), 2.0)
        c.rect(8, 0, 15, 7, CLEAR)
        c.polygon([(8, 0), (13, 3), (8, 6.5)], rgb(0x2F9040))
    elif kind == "show":  # a magnifier
        c.ring(6, 6, 4, ink, 1.6)
        c.disc(6, 6, 3, rgb(0xBFE0FF))
        c.line(9, 9, 14, 14, ink, 2)
    elif kind == "point":  # a view point: a probe ring on a wire
        c.line(0, 8, 15, 8, ink)
        c.disc(8, 8, 4.5, rgb(0xC03020))
        c.disc(8, 8, 2, rgb(0xFFFFFF))
    elif kind == "derivative":  # dX/dt: a step response and its tangent at a probe point
        curve = lambda x: 14 - 12 * (1 - math.exp(-x / 4.0))
        for x in range(15):
            c.line(x, round(curve(x)), x + 1, round(curve(x + 1)), ink, 2)
        x0 = 3
        slope = -3 * math.exp(-x0 / 4.0)
        c.line(0, round(curve(x0) - slope * x0), 9, round(curve(x0) + slope * (9 - x0)), rgb(0x2060D0), 2)
        c.disc(x0, round(curve(x0)), 2.2, rgb(0xC03020))
    return c


def loop_point_picture(kind):
    """40 x 40 pictures of the optimisation dialog's point groups: a plant block with the view
    point (the red probe ring of the point list) where the control input, the output or the load
    enters or leaves it."""
    c = Canvas(40, 40, CLEAR)
    ink = rgb(0x303030)
    red = rgb(0xC03020)

    def probe(x, y):
        c.disc(x, y, 4.5, red)
        c.disc(x, y, 2, rgb(0xFFFFFF))

    def arrow_right(x1, x2, y):
        c.line(x1, y, x2 - 3, y, ink)
        c.polygon([(x2, y + 0.5), (x2 - 4, y - 3), (x2 - 4, y + 4)], ink)

    c.rect(13, 16, 27, 31, rgb(0xCCE0FF))
    c.frame(13, 16, 27, 31, rgb(0x1F4E9A))
    letter = [(16, 20), (18, 27), (20, 22), (22, 27), (24, 20)]  # W
    for (x1, y1), (x2, y2) in zip(letter, letter[1:]):
        c.line(x1, y1, x2, y2, rgb(0x1F4E9A))
    arrow_right(0, 13, 23)
    arrow_right(27, 39, 23)
    green = rgb(0x2F9040)
    if kind == "input":  # a step entering the block
        for (x1, y1), (x2, y2) in (((1, 10), (5, 10)), ((5, 10), (5, 4)), ((5, 4), (11, 4))):
            c.line(x1, y1, x2, y2, green, 2)
        probe(5, 23)
    elif kind == "output":  # the block's output with its step response above
        points = [(28, 11), (30, 6), (33, 4), (36, 5), (39, 5)]
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            c.line(x1, y1, x2, y2, green, 2)
        probe(32, 23)
    else:  # the load: a disturbance coming down into the block from above
        points = [(4, 6), (6, 2), (8, 8), (10, 3), (12, 6), (14, 4)]
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            c.line(x1, y1, x2, y2, rgb(0xD09020))
        c.line(14, 4, 20, 4, ink)
        c.line(20, 4, 20, 12, ink)
        c.polygon([(20.5, 16), (17, 11), (24, 11)], ink)
        probe(20, 6)
    return c


def about_picture():
    """128 x 128 picture of the about box: the program's control loop, large."""
    c = Canvas(128, 128)
    c.rect(4, 12, 123, 115, rgb(0x1F4E9A))
    c.gradient(8, 16, 119, 111, rgb(0xFFFFFF), rgb(0xDCE8F8))
    c.rect(44, 36, 84, 68, rgb(0x2F7FD8))
    c.frame(44, 36, 84, 68, rgb(0x17386E))
    c.line(14, 52, 44, 52, rgb(0x202020), 3)
    c.line(84, 52, 114, 52, rgb(0x202020), 3)
    c.polygon([(38, 46), (44, 52), (38, 58)], rgb(0x202020))
    c.line(100, 52, 100, 92, rgb(0xC03020), 4)
    c.line(100, 92, 28, 92, rgb(0xC03020), 4)
    c.line(28, 92, 28, 60, rgb(0xC03020), 4)
    c.polygon([(20, 64), (36, 64), (28, 52)], rgb(0xC03020))
    c.ring(28, 52, 6, rgb(0x202020), 2.0)
    return c


# ---------------------------------------------------------------- AVR register-tree pictures
# Five 16 x 16 24-bit bitmaps in resources/AVR, beside the part descriptions: the group rows
# (register.bmp), the processor, the registers r0-r15 and r16-r31, and the processor's own
# registers (Proc_gren.bmp).
def avr_chip(body, pins):
    c = Canvas(16, 16, WHITE)
    for i in range(4):
        y = 3 + i * 3
        c.rect(1, y, 2, y, pins)
        c.rect(13, y, 14, y, pins)
    c.rect(3, 2, 12, 13, body)
    c.frame(3, 2, 12, 13, BLACK)
    c.disc(5, 4, 0.8, WHITE)
    return c


def avr_register_cell(fill, label):
    c = Canvas(16, 16, WHITE)
    c.rect(1, 3, 14, 12, fill)
    c.frame(1, 3, 14, 12, rgb(0x202040))
    c.text(8 - (len(label) * 4 - 1) // 2, 5, label, WHITE)
    return c


def avr_pictures():
    group = Canvas(16, 16, WHITE)
    for i, colour in enumerate((0x3366CC, 0x4F7FDD, 0x6A99EE)):
        y = 2 + i * 4
        group.rect(2 + i, y, 13 + i - 2, y + 3, rgb(colour))
        group.frame(2 + i, y, 13 + i - 2, y + 3, rgb(0x1A2F66))
    return {
        "register.bmp": group,
        "processor.bmp": avr_chip(rgb(0x404048), rgb(0x909098)),
        "io_cpu.bmp": avr_register_cell(rgb(0x2E8B57), "0"),
        "io_cpu16.bmp": avr_register_cell(rgb(0x3366CC), "16"),
        "Proc_gren.bmp": avr_chip(rgb(0x2E9E3E), rgb(0x606060)),
    }


# ---------------------------------------------------------------- fuzzy pictures
# The fuzzy dialog's commands (16 x 16) and one picture per membership-function kind (160 x 100):
# the kind's curve over -1..1 on a white plot with its axes.
def smf(x, a, b):
    if x <= a:
        return 0.0
    if x >= b:
        return 1.0
    m = (a + b) / 2
    return 2 * ((x - a) / (b - a)) ** 2 if x <= m else 1 - 2 * ((x - b) / (b - a)) ** 2


def sig(x, a, c):
    return 1 / (1 + math.exp(-a * (x - c)))


FUZZY_KINDS = {
    278: lambda x: max(0.0, sig(x, 12, -0.5) - sig(x, 12, 0.5)),
    279: lambda x: (math.exp(-((x + 0.3) / 0.25) ** 2 / 2) if x < -0.3 else 1.0) *
                   (math.exp(-((x - 0.3) / 0.25) ** 2 / 2) if x > 0.3 else 1.0),
    280: lambda x: math.exp(-(x / 0.3) ** 2 / 2),
    281: lambda x: 1 / (1 + abs(x / 0.5) ** 4),
    282: lambda x: min(1.0, max(0.0, (x + 0.5) / 1.0)),
    283: lambda x: min(1.0, max(0.0, (0.5 - x) / 1.0)),
    284: lambda x: smf(x, -0.8, -0.2) * (1 - smf(x, 0.2, 0.8)),
    285: lambda x: sig(x, 12, -0.4) * sig(x, -12, 0.4),
    286: lambda x: sig(x, 8, 0.0),
    287: lambda x: smf(x, -0.6, 0.6),
    288: lambda x: min(1.0, max(0.0, min((x + 0.8) / 0.5, (0.8 - x) / 0.5))),
    289: lambda x: max(0.0, min((x + 0.7) / 0.7, (0.7 - x) / 0.7)),
    290: lambda x: 1 - smf(x, -0.6, 0.6),
}


def fuzzy_kind_picture(ident):
    c = Canvas(160, 100, WHITE)
    c.frame(0, 0, 159, 99, rgb(0x999999))
    left, right, top, bottom = 12, 150, 12, 88
    for mu in (0.5, 1.0):
        y = int(bottom - (bottom - top) * mu)
        c.line(left, y, right, y, rgb(0xCCCCCC))
    c.line(left, bottom, right, bottom, BLACK)
    c.line((left + right) // 2, bottom, (left + right) // 2, top - 4, BLACK)
    c.polygon([(right + 6, bottom), (right, bottom - 3), (right, bottom + 4)], BLACK)
    c.text(2, top - 2, "1", BLACK)
    c.text(2, bottom - 4, "0", BLACK)
    mu = FUZZY_KINDS[ident]
    previous = None
    for x in range(left, right + 1):
        v = -1 + 2 * (x - left) / (right - left)
        y = int(round(bottom - (bottom - top) * mu(v)))
        if previous:
            c.line(previous[0], previous[1], x, y, rgb(0x0000FF), 2)
        previous = (x, y)
    return c


def fuzzy_command_picture(ident):
    c = Canvas(16, 16, CLEAR)
    green, red, blue = rgb(0x00AA00), rgb(0xDD0000), rgb(0x0044CC)
    if ident == 251:  # run
        c.polygon([(4, 2), (13, 8), (4, 14)], green)
    elif ident == 249:  # step: an arrow onto a line
        c.line(3, 3, 3, 12, blue)
        c.polygon([(6, 3), (12, 8), (6, 13)], green)
    elif ident == 248:  # cycle: a circular arrow
        c.ring(8, 8, 5, green, 2)
        c.rect(9, 1, 15, 7, CLEAR)
        c.polygon([(9, 1), (14, 4), (9, 7)], green)
    elif ident == 250:  # pause
        c.rect(4, 3, 6, 12, blue)
        c.rect(9, 3, 11, 12, blue)
    elif ident == 252:  # continue to the end of the cycle
        c.polygon([(2, 3), (8, 8), (2, 13)], green)
        c.polygon([(8, 3), (14, 8), (8, 13)], green)
    elif ident == 260:  # stop
        c.rect(3, 3, 12, 12, red)
        c.frame(3, 3, 12, 12, rgb(0x880000))
    elif ident == 291:  # a membership function
        c.line(1, 14, 14, 14, BLACK)
        c.line(2, 13, 7, 3, blue, 2)
        c.line(7, 3, 12, 13, blue, 2)
    elif ident == 292:  # its mirror copy
        c.line(8, 1, 8, 15, rgb(0x999999))
        c.line(1, 13, 6, 3, blue, 2)
        c.line(10, 3, 15, 13, red, 2)
    elif ident == 293:  # compile: a tick
        c.line(2, 8, 6, 12, green, 2)
        c.line(6, 12, 14, 3, green, 2)
    return c


FUZZY_COMMANDS = [248, 249, 250, 251, 252, 260, 291, 292, 293]


# The hodograph window's toggles: the linear part's curve, and the nonlinear part's -1/Wнч(A).
HODOGRAPH_TOGGLES = {182: "hodograph", 183: "ekku"}


def hodograph_toggle_picture(kind):
    """16 x 16: the complex plane's axes with a Nyquist curve spiralling in, or the -1/Wнч(A) ray
    along the negative real axis from its start at (-1; j0)."""
    c = Canvas(16, 16, CLEAR)
    axis = rgb(0x808080)
    c.line(1, 8, 15, 8, axis)
    c.line(10, 1, 10, 15, axis)
    if kind == "hodograph":
        brown = rgb(0x8B4513)
        points = [(14, 8), (13, 11), (10, 13), (7, 12), (6, 9), (7, 6), (9, 6), (10, 8)]
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            c.line(x1, y1, x2, y2, brown, 2)
    else:
        c.line(1, 8, 7, 8, rgb(0xF00033), 3)
        c.polygon([(0, 8), (3, 5), (3, 11)], rgb(0xF00033))
        c.disc(7, 8, 2, rgb(0x00CC00))
    return c


# ---------------------------------------------------------------- the script dialog
def script_picture(ident):
    """16 x 16 pictures of the script dialog: the completion kinds and the editor's own buttons."""
    c = Canvas(16, 16, CLEAR)
    ink = rgb(0x303030)
    blue = rgb(0x0044CC)
    if ident == 254:  # built-in function: f(x) on a pale card
        c.rect(1, 2, 14, 13, rgb(0xE8F0FF))
        c.frame(1, 2, 14, 13, blue)
        c.text(2, 6, "f(x)", blue)
    elif ident == 255:  # keyword: a bold blue bar of text
        c.rect(1, 4, 14, 11, rgb(0xDDE6FF))
        c.frame(1, 4, 14, 11, blue)
        c.text(4, 6, "if", blue)
    elif ident == 256:  # constant: pi in a box
        c.rect(2, 2, 13, 13, rgb(0xFFF4D0))
        c.frame(2, 2, 13, 13, rgb(0xC08000))
        c.text(5, 5, "\u03c0", rgb(0x804000))
    elif ident in (257, 258):  # indent / unindent: text lines and an arrow
        for y in (2, 6, 10, 14):
            c.line(7, y, 15, y, ink)
        arrow = rgb(0x00AA00) if ident == 257 else rgb(0xCC4400)
        c.line(1, 8, 5, 8, arrow, 2)
        if ident == 257:
            c.polygon([(4, 5), (7, 8.5), (4, 12)], arrow)
        else:
            c.polygon([(3, 5), (0, 8.5), (3, 12)], arrow)
    elif ident == 259:  # console: a black screen with a silver prompt
        c.rect(0, 1, 15, 14, rgb(0x000000))
        c.frame(0, 1, 15, 14, rgb(0x606060))
        c.line(2, 4, 4, 6, rgb(0xC0C0C0))
        c.line(4, 6, 2, 8, rgb(0xC0C0C0))
        c.line(6, 9, 10, 9, rgb(0xC0C0C0))
    return c


SCRIPT_PICTURES = [254, 255, 256, 257, 258, 259]
FONT.setdefault("f", [".##", "#..", "###", "#..", "#.."])


# ---------------------------------------------------------------- the resource set
SMALL = {
    102: "close", 112: "maximize", 113: "minimize", 119: "restore",
    158: "row_insert", 105: "row_delete", 195: "row_up", 194: "row_down",
    103: "copy", 117: "paste", 152: "export", 198: "import",
}
ANALYSIS = {
    118: "properties", 142: "unchecked", 143: "checked", 144: "stop", 145: "run", 146: "zoom_undo",
    147: "zoom_out", 148: "zoom_in", 151: "picture", 153: "zoom_undo", 276: "bands",
}
# The main window's commands: picture and size (the ribbon's large buttons and the application
# menu 32, small buttons and the quick-access bar 16).
COMMAND_PICTURES = {
    104: ("cut", 16), 106: ("new", 16), 107: ("redo", 16), 108: ("undo", 16), 114: ("new", 32),
    116: ("open", 32), 120: ("save_as", 32), 121: ("save", 32), 122: ("save", 16), 123: ("exit", 32),
    124: ("paste", 32), 125: ("cut_link", 16), 127: ("windows", 16), 128: ("delete_points", 16),
    129: ("delete_nested_points", 16), 130: ("find_point", 16), 132: ("hodograph", 32),
    133: ("transient", 32), 134: ("frequency", 16), 135: ("transfer", 32), 136: ("optimisation", 32),
    137: ("simplify", 16), 138: ("structure", 16), 139: ("controller", 32), 140: ("phase", 16),
    172: ("about", 32), 173: ("help_group", 32), 174: ("help", 32), 181: ("popov", 16), 261: ("code", 16),
}
BLOCK_PICTURES = {192: "friction", 230: "demux", 231: "mux", 238: "encoder", 239: "decoder"}
APP_BUTTON = {109: "normal", 110: "pressed", 111: "hot"}
# The communication editors: data input, data output, insert, packet and packet field.
COMM_PICTURES = {242: "data_input", 243: "data_output", 244: "insert", 245: "packet", 246: "packet_field"}
VARIABLES_PICTURES = {126: "variable", 154: "edit", 155: "refresh", 156: "show", 157: "point", 196: "derivative"}
# The optimisation dialog's groups: output, control input and load points.
LOOP_POINT_PICTURES = {227: "output", 228: "input", 229: "load"}
PALETTE = [159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 175, 177, 179, 180, 184, 185, 186,
           187, 188, 189, 190, 191, 193, 199, 200, 201, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213,
           214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 232, 233, 234, 235, 236, 237, 240,
           241, 247, 253, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 277, 294, 295]

MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Dalv2023" version="1.0.0.0" processorArchitecture="*"/>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
</assembly>
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


def main():
    lines = ["// The program's resources, written by tools/gen_resources.py (do not edit by hand).", ""]
    write(os.path.join(OUT, "app.ico"), ico_bytes([app_icon(16), app_icon(24), app_icon(32), app_icon(48)]))
    lines += ["101 ICON \"app.ico\"", ""]
    for ident, (ink, hot) in sorted(cursors().items()):
        name = "cursor_%d.cur" % ident
        write(os.path.join(OUT, "cursors", name), cur_bytes(ink, hot))
        lines.append("%d CURSOR \"cursors/%s\"" % (ident, name))
    lines.append("")
    images = {}
    for ident, kind in SMALL.items():
        images[ident] = small_glyph(kind)
    images[150] = small_glyph("export")
    for ident, kind in ANALYSIS.items():
        images[ident] = analysis_glyph(kind)
    for ident, (kind, size) in COMMAND_PICTURES.items():
        images[ident] = command_picture(kind, size)
    for ident, kind in BLOCK_PICTURES.items():
        images[ident] = block_picture(kind)
    for ident, state in APP_BUTTON.items():
        images[ident] = app_button(state)
    images[115] = image_button_picture()
    for ident, kind in VARIABLES_PICTURES.items():
        images[ident] = variables_picture(kind)
    for ident, kind in LOOP_POINT_PICTURES.items():
        images[ident] = loop_point_picture(kind)
    images[202] = about_picture()
    for ident, kind in COMM_PICTURES.items():
        images[ident] = comm_glyph(kind)
    for ident in PALETTE:
        images[ident] = palette_icon(ident)
    for ident in FUZZY_COMMANDS:
        images[ident] = fuzzy_command_picture(ident)
    for ident in FUZZY_KINDS:
        images[ident] = fuzzy_kind_picture(ident)
    for ident, kind in HODOGRAPH_TOGGLES.items():
        images[ident] = hodograph_toggle_picture(kind)
    for ident in SCRIPT_PICTURES:
        images[ident] = script_picture(ident)
    for ident in sorted(images):
        name = "image_%d.png" % ident
        write(os.path.join(OUT, "images", name), png_bytes(images[ident]))
        lines.append("%d PNG \"images/%s\"" % (ident, name))
    write(os.path.join(OUT, "dalv2023.manifest"), MANIFEST)
    lines += ["", "1 24 \"dalv2023.manifest\"", ""]
    write(os.path.join(OUT, "dalv2023.rc"), "\n".join(lines))
    for name, picture in avr_pictures().items():
        write(os.path.join(OUT, "AVR", name), bmp_bytes(picture, 24))

    # Test bitmaps: a 24-bit picture keyed by its magenta corner, a 32-bit one with real alpha,
    # and a 16 x 16 PNG with a half-transparent blue pixel.
    keyed = Canvas(16, 16, rgb(0xFF00FF))
    keyed.rect(4, 4, 11, 11, rgb(0x0000FF))
    alpha = Canvas(16, 16, rgb(0x0000FF, 128))
    alpha.rect(0, 0, 7, 15, rgb(0xFF0000, 255))
    write(os.path.join(TEST_OUT, "keyed24.bmp"), bmp_bytes(keyed, 24))
    write(os.path.join(TEST_OUT, "alpha32.bmp"), bmp_bytes(alpha, 32))
    write(os.path.join(TEST_OUT, "alpha.png"), png_bytes(alpha))
    write(os.path.join(TEST_OUT, "broken.jpg"), b"\xff\xd8\xff\xe0 this is no picture at all" * 4)
    write(os.path.join(TEST_OUT, "gui_test_resources.rc"), "\n".join([
        "// Pictures the GUI tests load, written by tools/gen_resources.py (do not edit by hand).",
        "9001 BITMAP \"keyed24.bmp\"",
        "9002 BITMAP \"alpha32.bmp\"",
        "9003 PNG \"alpha.png\"",
        "9004 JPG \"broken.jpg\"",
        ""]))


if __name__ == "__main__":
    main()
