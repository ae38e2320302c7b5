#!/usr/bin/env python3
"""Draws the payment application icons: a 64x64 PNG per application of pay_apps.json, a
coloured disc (the colour follows from the name) with the name's first two letters in white."""
import hashlib, json, os, struct, zlib

FONT = {  # 5x7 capitals and digits, one row of five bits per line
    'A': "01110 10001 10001 11111 10001 10001 10001", 'B': "11110 10001 10001 11110 10001 10001 11110",
    'C': "01110 10001 10000 10000 10000 10001 01110", 'D': "11110 10001 10001 10001 10001 10001 11110",
    'E': "11111 10000 10000 11110 10000 10000 11111", 'F': "11111 10000 10000 11110 10000 10000 10000",
    'G': "01110 10001 10000 10111 10001 10001 01111", 'H': "10001 10001 10001 11111 10001 10001 10001",
    'I': "01110 00100 00100 00100 00100 00100 01110", 'J': "00111 00010 00010 00010 00010 10010 01100",
    'K': "10001 10010 10100 11000 10100 10010 10001", 'L': "10000 10000 10000 10000 10000 10000 11111",
    'M': "10001 11011 10101 10101 10001 10001 10001", 'N': "10001 10001 11001 10101 10011 10001 10001",
    'O': "01110 10001 10001 10001 10001 10001 01110", 'P': "11110 10001 10001 11110 10000 10000 10000",
    'Q': "01110 10001 10001 10001 10101 10010 01101", 'R': "11110 10001 10001 11110 10100 10010 10001",
    'S': "01111 10000 10000 01110 00001 00001 11110", 'T': "11111 00100 00100 00100 00100 00100 00100",
    'U': "10001 10001 10001 10001 10001 10001 01110", 'V': "10001 10001 10001 10001 10001 01010 00100",
    'W': "10001 10001 10001 10101 10101 10101 01010", 'X': "10001 10001 01010 00100 01010 10001 10001",
    'Y': "10001 10001 01010 00100 00100 00100 00100", 'Z': "11111 00001 00010 00100 01000 10000 11111",
    '8': "01110 10001 10001 01110 10001 10001 01110",
}
SIZE, SCALE = 64, 4

def pixels(name):
    digest = hashlib.sha256(name.encode()).digest()
    # Dark enough for white letters: every channel at most 120 of 255.
    bg = tuple(30 + digest[i] % 90 for i in range(3))
    letters = [c for c in name.upper() if c in FONT][:2]
    width = len(letters) * 5 * SCALE + (len(letters) - 1) * SCALE
    x0, y0 = (SIZE - width) // 2, (SIZE - 7 * SCALE) // 2
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            inside = (x - 31.5) ** 2 + (y - 31.5) ** 2 <= 31.5 ** 2
            colour = bg + (255,) if inside else (0, 0, 0, 0)
            lx, ly = x - x0, y - y0
            if inside and 0 <= ly < 7 * SCALE and lx >= 0:
                index, col = divmod(lx, 6 * SCALE)
                if index < len(letters) and col < 5 * SCALE:
                    if FONT[letters[index]].split()[ly // SCALE][col // SCALE] == '1':
                        colour = (255, 255, 255, 255)
            row += bytes(colour)
        rows.append(bytes(row))
    return b"".join(rows)

def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "pay_apps.json")) as f:
    apps = json.load(f)["apps"]
for name in apps:
    with open(os.path.join(here, name + ".png"), "wb") as out:
        out.write(png(pixels(name)))
