"""Small readers for the icon files of Vedurazaravaza, standard library only.

- read_ico(): the ICONDIR header and its entries, with each image's bytes.
- decode_png(): 8-bit RGBA / RGB / grey PNG to a list of (r, g, b, a) rows.
- decode_dib(): a 32-bit BI_RGB icon DIB (XOR bitmap + AND mask) to the same.
- describe_image(): width, height, bits per pixel and storage of one image.
"""

import struct
import zlib

PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


class IcoError(Exception):
    pass


class IcoEntry:
    def __init__(self, index, width, height, colors, reserved, planes,
                 bitcount, size, offset, data):
        self.index = index
        self.width = width
        self.height = height
        self.colors = colors
        self.reserved = reserved
        self.planes = planes
        self.bitcount = bitcount
        self.size = size
        self.offset = offset
        self.data = data

    @property
    def is_png(self):
        return self.data.startswith(PNG_MAGIC)


def read_ico(blob):
    """Parses an .ico file; raises IcoError on a malformed directory."""
    if len(blob) < 6:
        raise IcoError("file shorter than the 6-byte ICONDIR header")
    reserved, kind, count = struct.unpack_from("<HHH", blob, 0)
    if reserved != 0:
        raise IcoError(f"ICONDIR reserved field is {reserved}, not 0")
    if kind != 1:
        raise IcoError(f"ICONDIR type is {kind}, not 1 (icon)")
    if len(blob) < 6 + 16 * count:
        raise IcoError(f"file too short for {count} directory entries")
    entries = []
    for i in range(count):
        w, h, colors, res, planes, bits, size, offset = struct.unpack_from(
            "<BBBBHHII", blob, 6 + 16 * i)
        if offset + size > len(blob) or offset < 6 + 16 * count:
            raise IcoError(f"entry {i + 1}: data at {offset}+{size} lies "
                           f"outside the file ({len(blob)} bytes)")
        entries.append(IcoEntry(i + 1, w or 256, h or 256, colors, res,
                                planes, bits, size, offset,
                                blob[offset:offset + size]))
    spans = sorted((e.offset, e.offset + e.size, e.index) for e in entries)
    for (a0, a1, ai), (b0, b1, bi) in zip(spans, spans[1:]):
        if b0 < a1:
            raise IcoError(f"images {ai} and {bi} overlap in the file")
    return entries


def _png_chunks(data):
    if not data.startswith(PNG_MAGIC):
        raise IcoError("not a PNG stream")
    pos = len(PNG_MAGIC)
    while pos + 8 <= len(data):
        length, ctype = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack_from(">I", data, pos + 8 + length)
        if zlib.crc32(ctype + body) & 0xFFFFFFFF != crc:
            raise IcoError(f"PNG chunk {ctype!r} has a bad CRC")
        yield ctype, body
        pos += 12 + length
        if ctype == b"IEND":
            return
    raise IcoError("PNG stream ends without IEND")


def png_header(data):
    """(width, height, bit depth, colour type, interlace) from IHDR."""
    for ctype, body in _png_chunks(data):
        if ctype != b"IHDR":
            raise IcoError("PNG does not start with IHDR")
        w, h, depth, ctype_, _comp, _filt, interlace = struct.unpack(
            ">IIBBBBB", body)
        return w, h, depth, ctype_, interlace
    raise IcoError("PNG without IHDR")


# Channels per colour type, for 8-bit samples.
_PNG_CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def png_bits_per_pixel(data):
    w, h, depth, ctype, _ = png_header(data)
    if ctype not in _PNG_CHANNELS:
        return depth  # palette images: bits per index
    return depth * _PNG_CHANNELS[ctype]


def decode_png(data):
    """Decodes a non-interlaced 8-bit PNG to rows of (r, g, b, a)."""
    w, h, depth, ctype, interlace = png_header(data)
    if depth != 8 or ctype not in _PNG_CHANNELS or interlace != 0:
        raise IcoError(f"PNG kind not handled here: depth {depth}, "
                       f"colour type {ctype}, interlace {interlace}")
    raw = zlib.decompress(b"".join(b for t, b in _png_chunks(data)
                                   if t == b"IDAT"))
    bpp = _PNG_CHANNELS[ctype]
    stride = w * bpp
    if len(raw) != h * (stride + 1):
        raise IcoError("PNG image data has the wrong length")
    prev = bytearray(stride)
    rows = []
    for y in range(h):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ftype == 0:
                pred = 0
            elif ftype == 1:
                pred = a
            elif ftype == 2:
                pred = b
            elif ftype == 3:
                pred = (a + b) // 2
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            else:
                raise IcoError(f"PNG filter type {ftype} unknown")
            line[x] = (line[x] + pred) & 0xFF
        row = []
        for x in range(w):
            px = line[x * bpp:(x + 1) * bpp]
            if ctype == 6:
                row.append(tuple(px))
            elif ctype == 2:
                row.append((px[0], px[1], px[2], 255))
            elif ctype == 4:
                row.append((px[0], px[0], px[0], px[1]))
            else:
                row.append((px[0], px[0], px[0], 255))
        rows.append(row)
        prev = line
    return rows


def dib_header(data):
    """(header size, width, height, planes, bit count, compression)."""
    if len(data) < 40:
        raise IcoError("DIB shorter than a BITMAPINFOHEADER")
    size, w, h, planes, bits, comp = struct.unpack_from("<IiiHHI", data, 0)
    return size, w, h, planes, bits, comp


def decode_dib(data, width, height):
    """Decodes a 32-bit BI_RGB icon DIB to top-down rows of (r, g, b, a)."""
    size, w, h, planes, bits, comp = dib_header(data)
    if size != 40 or w != width or h != 2 * height or bits != 32 or comp != 0:
        raise IcoError(f"DIB kind not handled here: header {size}, "
                       f"{w}x{h}, {bits} bpp, compression {comp}")
    xor_len = width * height * 4
    and_stride = ((width + 31) // 32) * 4
    need = 40 + xor_len + and_stride * height
    if len(data) < need:
        raise IcoError(f"DIB holds {len(data)} bytes, needs {need}")
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        start = 40 + y * width * 4
        row = []
        for x in range(width):
            b, g, r, a = data[start + 4 * x:start + 4 * x + 4]
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def describe_image(entry):
    """(width, height, bits per pixel, 'PNG' or 'BMP') read from the image
    data itself, not from the directory entry."""
    if entry.is_png:
        w, h, _, _, _ = png_header(entry.data)
        return w, h, png_bits_per_pixel(entry.data), "PNG"
    _, w, h, _, bits, _ = dib_header(entry.data)
    return w, h // 2, bits, "BMP"


def decode_entry(entry):
    if entry.is_png:
        return decode_png(entry.data)
    return decode_dib(entry.data, entry.width, entry.height)


def max_channel_difference(rows_a, rows_b, ignore_colour_below_alpha=0):
    """Largest per-channel difference of two same-sized images. Colour of
    pixels whose alpha is below the threshold in both images is not
    compared (it is invisible)."""
    if len(rows_a) != len(rows_b) or any(len(a) != len(b)
                                         for a, b in zip(rows_a, rows_b)):
        raise IcoError("images differ in size")
    worst = 0
    for ra, rb in zip(rows_a, rows_b):
        for pa, pb in zip(ra, rb):
            worst = max(worst, abs(pa[3] - pb[3]))
            if pa[3] < ignore_colour_below_alpha and \
                    pb[3] < ignore_colour_below_alpha:
                continue
            worst = max(worst, *(abs(x - y) for x, y in zip(pa[:3], pb[:3])))
    return worst
