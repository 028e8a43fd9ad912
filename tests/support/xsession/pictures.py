"""Pictures: the screen's pixels as 24-bit RGB rows, cropped and written as PNG."""

import re
import struct
import zlib

from .timing import E2EError

class Image:
    """A picture as 24-bit RGB rows; read from the screen or a binary PPM, written as PNG."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    @classmethod
    def from_ppm(cls, data):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or int(match.group(3)) != 255:
            raise E2EError("the picture is not an 8-bit binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        rgb = data[match.end():match.end() + width * height * 3]
        if len(rgb) != width * height * 3:
            raise E2EError("the picture is truncated")
        return cls(width, height, rgb)

    @classmethod
    def from_zpixmap(cls, width, height, data, bytes_per_line, bits_per_pixel, byte_order, masks):
        """Reads the pixels of a true-colour X image in ZPixmap format (24 or 32 bits a pixel);
        `byte_order` is 0 for least significant byte first, `masks` the red, green and blue masks."""
        if bits_per_pixel not in (24, 32):
            raise E2EError(f"screen images of {bits_per_pixel} bits a pixel are not handled")
        step = bits_per_pixel // 8
        if len(data) < bytes_per_line * height:
            raise E2EError("the screen image is truncated")
        order = "little" if byte_order == 0 else "big"
        shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
        # Which byte of a pixel holds each channel, for masks that are whole bytes (every usual screen).
        whole_bytes = all(mask >> shift == 0xFF and shift % 8 == 0 for mask, shift in zip(masks, shifts))
        channel_bytes = [shift // 8 if order == "little" else step - 1 - shift // 8 for shift in shifts]
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = data[row * bytes_per_line:row * bytes_per_line + width * step]
            out = row * width * 3
            if whole_bytes:
                for channel, offset in enumerate(channel_bytes):
                    rgb[out + channel:out + width * 3:3] = line[offset::step]
                continue
            for x in range(width):
                pixel = int.from_bytes(line[x * step:(x + 1) * step], order)
                for channel, (mask, shift) in enumerate(zip(masks, shifts)):
                    rgb[out + 3 * x + channel] = ((pixel & mask) >> shift) & 0xFF
        return cls(width, height, rgb)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise E2EError(f"pixel ({x}, {y}) is outside the {self.width}x{self.height} picture")
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def crop(self, x, y, width, height):
        """The part of the picture at (x, y) of the given size, clipped to the picture."""
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + width, self.width), min(y + height, self.height)
        rows = [self.rgb[(row * self.width + x0) * 3:(row * self.width + x1) * 3] for row in range(y0, y1)]
        return Image(max(x1 - x0, 0), max(y1 - y0, 0), b"".join(rows))

    def save_png(self, path):
        def chunk(kind, payload):
            return (struct.pack(">I", len(payload)) + kind + payload +
                    struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.rgb[row * stride:(row + 1) * stride] for row in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)  # 8-bit RGB
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Screenshots:
    """A session's pixels: the screen's, as the user sees them, and a window's own, read through its
    connection."""

    def __init__(self, connection, screen):
        """`connection` gives the session's XConnection; `screen` is the screen's (width, height)."""
        self._connection = connection
        self._screen = screen

    def screenshot(self, region=None):
        """The screen as an Image: all of it, or the part `region` = (x, y, width, height) covers, clipped
        to the screen (so its top-left pixel is at max(x, 0), max(y, 0))."""
        width, height = self._screen
        x, y, w, h = region or (0, 0, width, height)
        x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, width), min(y + h, height)
        if x1 <= x0 or y1 <= y0:
            raise E2EError(f"the region {region} lies off the {width}x{height} screen")
        return self._connection().image(x0, y0, x1 - x0, y1 - y0)

    def window_image(self, window, region):
        """What `window` itself holds in `region` = (x, y, width, height) of it, in its own coordinates:
        under a compositor this can differ from the screen when the compositor did not show a paint."""
        return self._connection().image(*region, window=window)
