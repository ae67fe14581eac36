#!/usr/bin/env python3
"""Writes the image fixtures into Tests/Fuzz/corpus/FuzzImage/: one small file of every format and
depth the texture loader reads, all of one known picture (Tests/Engine/ImageFileTests.cpp holds
the same picture and checks the decoded pixels), and hostile files that must be refused at once.
PNG, BMP and TGA are written byte by byte here; JPEG goes through cjpeg and jpegtran (Debian
libjpeg-turbo-progs), and the CMYK files through a small libjpeg program this script compiles;
only this script needs them. Run it from anywhere; it rewrites the files."""
import os
import struct
import subprocess
import tempfile
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Tests", "Fuzz", "corpus", "FuzzImage")

# The picture: 5 x 3, rows from the top, (R, G, B, A). Runs of equal pixels (one across a row
# end) give the run-length encoders something to do; nine colours fit every palette but 1-bit.
W, H = 5, 3
RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (255, 255, 255, 255)
PICTURE = [
    RED, RED, RED, GREEN, BLUE,
    BLUE, WHITE, WHITE, (10, 20, 30, 200), (128, 64, 32, 255),
    (200, 100, 50, 64), (1, 2, 3, 4), (250, 240, 230, 255), (250, 240, 230, 255), (17, 34, 51, 255),
]


def grey(p):
    return (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8


def mono(p):
    return 255 if p[0] + p[1] + p[2] >= 384 else 0


def rows(pixels, top_down=True):
    out = [pixels[y * W:(y + 1) * W] for y in range(H)]
    return out if top_down else out[::-1]


def palette():
    colours = []
    for p in PICTURE:
        if p not in colours:
            colours.append(p)
    return colours


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# ---- PNG ----

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, colour_type, rows_bytes, extra=b"", interlace=0, idats=None, trailing=0):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows_bytes)
    body = zlib.compress(raw + bytes(trailing), 9)
    idat = b"".join(chunk(b"IDAT", part) for part in (idats(body) if idats else [body]))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + idat + chunk(b"IEND", b"")


def samples(values, depth):
    """Packs samples of 1, 2, 4, 8 or 16 bits into a row; 16-bit samples take the 8-bit value as
    their high byte and 0xA5 as their low one, so a reader that rounds instead of keeping the high
    byte shows."""
    if depth == 16:
        return b"".join(struct.pack(">H", v * 256 + 0xA5) for v in values)
    if depth == 8:
        return bytes(values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def adam7(pixel_rows, pack):
    """Rows of the seven interlace passes, each pass's rows packed by pack(list of pixels)."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = []
    for x0, y0, dx, dy in passes:
        for y in range(y0, H, dy):
            line = [pixel_rows[y][x] for x in range(x0, W, dx)]
            if line:
                out.append(pack(line))
    return out


def write_pngs():
    r = rows(PICTURE)
    flat = lambda line, n: [c for p in line for c in p[:n]]
    for depth in (8, 16):
        write(f"png_gray{depth}.png", png(W, H, depth, 0, [samples([grey(p) for p in line], depth) for line in r]))
        write(f"png_gray_alpha{depth}.png", png(W, H, depth, 4, [samples([c for p in line for c in (grey(p), p[3])], depth) for line in r]))
        write(f"png_rgb{depth}.png", png(W, H, depth, 2, [samples(flat(line, 3), depth) for line in r]))
        write(f"png_rgba{depth}.png", png(W, H, depth, 6, [samples(flat(line, 4), depth) for line in r]))
    write("png_gray1.png", png(W, H, 1, 0, [samples([mono(p) // 255 for p in line], 1) for line in r]))
    pal = palette()
    plte = chunk(b"PLTE", bytes(c for p in pal for c in p[:3]))
    trns = chunk(b"tRNS", bytes(p[3] for p in pal))
    for depth in (4, 8):
        write(f"png_palette{depth}.png", png(W, H, depth, 3, [samples([pal.index(p) for p in line], depth) for line in r], plte + trns))
    write("png_rgba8_interlaced.png", png(W, H, 8, 6, adam7(r, lambda line: samples(flat(line, 4), 8)), interlace=1))
    # Ancillary chunks a texture has no use for, and the image data split with an empty first part.
    text = chunk(b"tEXt", b"Comment\0fixture") + chunk(b"gAMA", struct.pack(">I", 45455))
    # The compressed image data goes on for 16 MiB past the last row.
    write("png_rgba8_trailing_data.png", png(W, H, 8, 6, [samples(flat(line, 4), 8) for line in r], trailing=1 << 24))
    write("png_rgba8_empty_first_idat.png", png(W, H, 8, 6, [samples(flat(line, 4), 8) for line in r], text, idats=lambda body: [b"", body[:7], body[7:]]))


# ---- BMP ----

def bmp(info, pixel_rows, bpp, palette_bytes=b"", masks=b""):
    stride = (W * bpp + 31) // 32 * 4
    data = b"".join(row + b"\0" * (stride - len(row)) for row in pixel_rows)
    offset = 14 + len(info) + len(masks) + len(palette_bytes)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    return header + info + masks + palette_bytes + data


def info40(height, bpp, compression=0, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, W, height, 1, bpp, compression, 0, 2835, 2835, colours, 0)


def pack_bits(indices, bpp):
    return samples(indices, bpp) if bpp < 8 else bytes(indices)


def write_bmps():
    bottom_up = rows(PICTURE, top_down=False)
    pal = palette()
    bgr0 = lambda colours: bytes(c for p in colours for c in (p[2], p[1], p[0], 0))
    mono_pal = bgr0([(0, 0, 0), (255, 255, 255)])
    write("bmp_1bit.bmp", bmp(info40(H, 1, colours=2), [pack_bits([mono(p) // 255 for p in line], 1) for line in bottom_up], 1, mono_pal))
    for bpp in (4, 8):
        write(f"bmp_{bpp}bit.bmp", bmp(info40(H, bpp, colours=len(pal)), [pack_bits([pal.index(p) for p in line], bpp) for line in bottom_up], bpp, bgr0(pal)))
    rgb555 = lambda p: struct.pack("<H", ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3))
    rgb565 = lambda p: struct.pack("<H", ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3))
    write("bmp_16bit_555.bmp", bmp(info40(H, 16), [b"".join(rgb555(p) for p in line) for line in bottom_up], 16))
    write("bmp_16bit_565.bmp", bmp(info40(H, 16, compression=3), [b"".join(rgb565(p) for p in line) for line in bottom_up], 16,
                                   masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
    bgr = lambda line: bytes(c for p in line for c in (p[2], p[1], p[0]))
    bgra = lambda line: bytes(c for p in line for c in (p[2], p[1], p[0], p[3]))
    write("bmp_24bit.bmp", bmp(info40(H, 24), [bgr(line) for line in bottom_up], 24))
    write("bmp_24bit_top_down.bmp", bmp(info40(-H, 24), [bgr(line) for line in rows(PICTURE)], 24))
    write("bmp_32bit_alpha.bmp", bmp(info40(H, 32), [bgra(line) for line in bottom_up], 32))
    write("bmp_32bit_zero_alpha.bmp", bmp(info40(H, 32), [bytes(c for p in line for c in (p[2], p[1], p[0], 0)) for line in bottom_up], 32))
    # Windows 98 header with channel masks for alpha in the top byte, red in the low one.
    v5 = struct.pack("<IiiHHIIiiII", 124, W, H, 1, 32, 3, 0, 2835, 2835, 0, 0) + struct.pack("<IIII", 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
    v5 += b"BGRs" + b"\0" * 36 + b"\0" * 12 + struct.pack("<IIII", 4, 0, 0, 0)
    write("bmp_32bit_v5_masks.bmp", bmp(v5, [bytes(c for p in line for c in (p[0], p[1], p[2], p[3])) for line in bottom_up], 32))
    os2 = lambda bpp: struct.pack("<IHHHH", 12, W, H, 1, bpp)
    bgr3 = bytes(c for p in pal for c in (p[2], p[1], p[0]))
    write("bmp_os2_8bit.bmp", bmp(os2(8), [bytes(pal.index(p) for p in line) for line in bottom_up], 8, bgr3))
    write("bmp_os2_24bit.bmp", bmp(os2(24), [bgr(line) for line in bottom_up], 24))


# ---- TGA ----

def tga(image_type, bpp, descriptor, pixel_bytes, colour_map=b"", map_entries=0, map_bits=0):
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if map_entries else 0, image_type, 0, map_entries, map_bits, 0, 0, W, H, bpp, descriptor)
    return header + colour_map + pixel_bytes


def rle(pixels):
    """Run-length packets over stored pixels (each a bytes object): runs of two or more repeat."""
    out, i = bytearray(), 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
            run += 1
        if run > 1:
            out += bytes([0x80 | (run - 1)]) + pixels[i]
            i += run
            continue
        raw = 1
        while i + raw < len(pixels) and raw < 128 and (i + raw + 1 >= len(pixels) or pixels[i + raw] != pixels[i + raw + 1]):
            raw += 1
        out += bytes([raw - 1]) + b"".join(pixels[i:i + raw])
        i += raw
    return bytes(out)


def write_tgas():
    top = [p for line in rows(PICTURE) for p in line]
    bottom = [p for line in rows(PICTURE, top_down=False) for p in line]
    bgra = lambda p: bytes((p[2], p[1], p[0], p[3]))
    bgr = lambda p: bytes((p[2], p[1], p[0]))
    rgb555 = lambda p: struct.pack("<H", ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3))
    g = lambda p: bytes((grey(p),))
    ga = lambda p: bytes((grey(p), p[3]))
    pal = palette()
    cmap = b"".join(bgr(p) for p in pal)
    index = lambda p: bytes((pal.index(p),))
    top_left, alpha8 = 0x20, 0x08
    write("tga_32bit_top_left.tga", tga(2, 32, top_left | alpha8, b"".join(bgra(p) for p in top)))
    write("tga_24bit.tga", tga(2, 24, 0, b"".join(bgr(p) for p in bottom)))
    write("tga_16bit.tga", tga(2, 16, 0, b"".join(rgb555(p) for p in bottom)))
    write("tga_grey8.tga", tga(3, 8, 0, b"".join(g(p) for p in bottom)))
    write("tga_grey_alpha16.tga", tga(3, 16, alpha8, b"".join(ga(p) for p in bottom)))
    write("tga_colour_mapped.tga", tga(1, 8, 0, b"".join(index(p) for p in bottom), cmap, len(pal), 24))
    write("tga_32bit_rle.tga", tga(10, 32, top_left | alpha8, rle([bgra(p) for p in top])))
    write("tga_24bit_rle.tga", tga(10, 24, 0, rle([bgr(p) for p in bottom])))
    write("tga_grey8_rle.tga", tga(11, 8, 0, rle([g(p) for p in bottom])))
    write("tga_colour_mapped_rle.tga", tga(9, 8, 0, rle([index(p) for p in bottom]), cmap, len(pal), 24))
    # Stored right to left: each row's first pixel is its last.
    mirrored = [p for line in rows(PICTURE) for p in line[::-1]]
    write("tga_32bit_right_to_left.tga", tga(2, 32, top_left | 0x10 | alpha8, b"".join(bgra(p) for p in mirrored)))


# ---- JPEG: a 16 x 16 picture of four flat 8 x 8 quadrants, so every block decodes near exactly ----

QUADRANTS = [(200, 30, 40), (30, 180, 60), (40, 60, 200), (230, 230, 230)]


def quadrant_pixels():
    return [QUADRANTS[(y // 8) * 2 + x // 8] for y in range(16) for x in range(16)]


def write_jpegs():
    pixels = quadrant_pixels()
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "q.ppm")
        pgm = os.path.join(tmp, "q.pgm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n16 16\n255\n" + bytes(c for p in pixels for c in p))
        with open(pgm, "wb") as f:
            f.write(b"P5\n16 16\n255\n" + bytes(grey(p) for p in pixels))
        jobs = [
            ("jpeg_gray.jpg", ["-quality", "95", "-grayscale"], pgm),
            ("jpeg_colour_420.jpg", ["-quality", "95", "-sample", "2x2"], ppm),
            ("jpeg_colour_444.jpg", ["-quality", "95", "-sample", "1x1"], ppm),
            ("jpeg_colour_progressive.jpg", ["-quality", "95", "-progressive"], ppm),
            ("jpeg_gray_progressive.jpg", ["-quality", "95", "-progressive", "-grayscale"], pgm),
            ("jpeg_colour_restarts.jpg", ["-quality", "95", "-restart", "1B"], ppm),
        ]
        for name, options, source in jobs:
            data = subprocess.run(["cjpeg", *options, source], check=True, capture_output=True).stdout
            write(name, data)
        # Adobe's inverted CMYK, stored as CMYK and as YCCK: C, M, Y carry red, green and blue and
        # K is 255 (no black), but for the last quadrant, white times a K of 230.
        cmyk = bytes(c for p in pixels for c in ((*p, 255) if p != QUADRANTS[3] else (255, 255, 255, 230)))
        source = os.path.join(tmp, "cmyk.c")
        with open(source, "w") as f:
            f.write(CMYK_WRITER)
        program = os.path.join(tmp, "cmyk")
        subprocess.run(["cc", source, "-o", program, "-ljpeg"], check=True)
        for name, space in (("jpeg_cmyk.jpg", "cmyk"), ("jpeg_ycck.jpg", "ycck")):
            write(name, subprocess.run([program, space], input=cmyk, check=True, capture_output=True).stdout)


CMYK_WRITER = r"""
#include <stdio.h>
#include <string.h>
#include <jpeglib.h>
int main(int argc, char** argv) {
  unsigned char pixels[16 * 16 * 4];
  if (fread(pixels, 1, sizeof pixels, stdin) != sizeof pixels) return 1;
  struct jpeg_compress_struct c; struct jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, stdout);
  c.image_width = 16; c.image_height = 16; c.input_components = 4; c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, strcmp(argv[1], "ycck") == 0 ? JCS_YCCK : JCS_CMYK);
  jpeg_set_quality(&c, 95, TRUE);
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < 16) { JSAMPROW row = pixels + c.next_scanline * 64; jpeg_write_scanlines(&c, &row, 1); }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return 0;
}
"""


# ---- hostile files: each must give a warning and no texture, at once ----

def write_hostile():
    # A 16-bit PGM header with no pixels, and a 2 x 2 16-bit PGM: not a format the loader reads.
    write("hostile_pgm16_header_only.pgm", b"P5\n4096 4096\n65535\n")
    write("hostile_pgm16_2x2.pgm", b"P5\n2 2\n65535\n" + bytes([0x12, 0x34, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00]))
    write("hostile_pgm_huge_size.pgm", b"P5\n99999999999 99999999999\n255\n\0")
    # A 59-byte 1-bit BMP declaring 4 x 16,777,216 rows: one palette entry and one byte of pixels.
    info = struct.pack("<IiiHHIIiiII", 40, 4, 16777216, 1, 1, 0, 0, 0, 0, 1, 0)
    body = info + b"\xff\xff\xff\0" + b"\x80"
    write("hostile_bmp_1bit_16777216_rows.bmp", b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 58) + body)
    # A top-down 24-bit BMP of 16 x 16,777,200, far past the pixel limit.
    info = struct.pack("<IiiHHIIiiII", 40, 16, -16777200, 1, 24, 0, 0, 0, 0, 0, 0)
    write("hostile_bmp_top_down_16x16777200.bmp", b"BM" + struct.pack("<IHHI", 54 + 48, 0, 0, 54) + info + bytes(48))
    # A 325-byte baseline JPEG whose huffman table declares 300 codes in a segment that holds 206.
    dqt = b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 8, 8, 1) + b"\x01\x11\x00"
    bits = [0] * 16
    bits[7], bits[8] = 150, 150
    dht = b"\xff\xc4" + struct.pack(">H", 2 + 1 + 16 + 206) + b"\x00" + bytes(bits) + bytes(range(206))
    sos = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00" + b"\x00\x3f\x00"
    jpeg = b"\xff\xd8" + dqt + sof + dht + sos + b"\x12\x34" + b"\xff\xd9"
    assert len(jpeg) == 325 and sum(bits) == 300, (len(jpeg), sum(bits))
    write("hostile_jpeg_huffman_300_codes.jpg", jpeg)
    # A PNG whose only image data chunk is empty.
    ihdr = struct.pack(">IIBBBBB", 4, 4, 8, 6, 0, 0, 0)
    write("hostile_png_empty_idat.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", b"") + chunk(b"IEND", b""))
    # Sizes past the limit, or files too short for the pixels their headers declare.
    ihdr = struct.pack(">IIBBBBB", 65535, 65535, 16, 6, 0, 0, 0)
    write("hostile_png_65535_square.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))
    ihdr = struct.pack(">IIBBBBB", 8192, 8192, 8, 6, 0, 0, 0)
    write("hostile_png_8192_square_short.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 4096)) + chunk(b"IEND", b""))
    # The grey fixture with its frame header saying 8192 x 8192.
    with open(os.path.join(OUT, "jpeg_gray.jpg"), "rb") as f:
        big = bytearray(f.read())
    frame = big.index(b"\xff\xc0")
    big[frame + 5:frame + 9] = struct.pack(">HH", 8192, 8192)
    write("hostile_jpeg_8192_square_short.jpg", bytes(big))
    tga_rle = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 4096, 4096, 24, 0x20) + b"\xff\x01\x02\x03"
    write("hostile_tga_rle_short.tga", tga_rle)
    info = struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 8, 1, 0, 0, 0, 0, 0)
    write("hostile_bmp_rle8.bmp", b"BM" + struct.pack("<IHHI", 62 + 4, 0, 0, 62) + info + b"\0\0\0\0\xff\xff\xff\0" + b"\x00\x01\x00\x01")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_pngs()
    write_bmps()
    write_tgas()
    write_jpegs()
    write_hostile()
    print(f"wrote {len(os.listdir(OUT))} files to {os.path.normpath(OUT)}")
