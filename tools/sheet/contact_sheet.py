#!/usr/bin/env python3
"""Tiles snapshots into one small contact sheet for the README.

usage: contact_sheet.py OUT.png SCALE COLUMNS IN.png...

Each picture (8-bit RGB or RGBA PNG, as the player's snapshots are) is shrunk
by the whole factor SCALE (box average) and laid out left to right, COLUMNS to
a row, with a 4-pixel gap. Uses only the standard library.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB/RGBA, non-interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def shrink(width, height, channels, rows, k):
    w, h = width // k, height // k
    out = []
    for y in range(h):
        line = bytearray(w * 3)
        for x in range(w):
            for ch in range(3):
                s = 0
                for dy in range(k):
                    row = rows[y * k + dy]
                    for dx in range(k):
                        s += row[(x * k + dx) * channels + ch]
                line[x * 3 + ch] = s // (k * k)
        out.append(line)
    return w, h, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    out, k, columns, inputs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    tiles = [shrink(*read_png(p), k) for p in inputs]
    tw, th = tiles[0][0], tiles[0][1]
    gap = 4
    cols = min(columns, len(tiles))
    nrows = (len(tiles) + cols - 1) // cols
    W, H = cols * tw + (cols - 1) * gap, nrows * th + (nrows - 1) * gap
    sheet = [bytearray(W * 3) for _ in range(H)]
    for i, (w, h, rows) in enumerate(tiles):
        ox, oy = (i % cols) * (tw + gap), (i // cols) * (th + gap)
        for y in range(min(h, th)):
            sheet[oy + y][ox * 3:(ox + min(w, tw)) * 3] = rows[y][:min(w, tw) * 3]
    write_png(out, W, H, sheet)


if __name__ == "__main__":
    main()
