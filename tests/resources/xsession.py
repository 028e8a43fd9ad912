"""Starts a private Xvfb, runs the program on it until its window shows, and
reads the icon the window advertises (_NET_WM_ICON).

Needs Xvfb (package xvfb), xdotool and xprop (x11-utils). Only processes
started here are stopped here, each by its own process id.
"""

import os
import select
import signal
import struct
import subprocess
import time
import zlib

WINDOW_TITLE = "Vedurazaravaza"


class XError(Exception):
    pass


def stop_children_on_sigterm():
    """Turns SIGTERM into SystemExit, so the cleanup code of a check stops
    the X server, window manager and program it started before it ends."""
    def handler(signum, _frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, handler)


class Xvfb:
    """A private X server on a free display, no TCP listening."""

    def __init__(self, size="1400x900x24"):
        read_fd, write_fd = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp",
                 "-screen", "0", size],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        except FileNotFoundError:
            os.close(read_fd)
            os.close(write_fd)
            raise XError("Xvfb not found (Debian package xvfb)")
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                os.close(read_fd)
                self.stop()
                raise XError("Xvfb did not start")
            ready, _, _ = select.select([read_fd], [], [], left)
            if ready:
                chunk = os.read(read_fd, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_fd)
        if not number.strip():
            self.stop()
            raise XError("Xvfb did not report its display")
        self.display = ":" + number.decode().strip()

    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra or {})
        return env

    def stop(self):
        stop_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def stop_process(proc, grace=5.0):
    """Ends one process that this module started, by its id."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode


def wait_for_window(xvfb, proc, timeout=30.0, title=WINDOW_TITLE):
    """Id of the visible top-level window titled exactly `title`, or an
    XError if none shows before the timeout or the program exits first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise XError(f"the program exited with {proc.returncode} before "
                         "its window showed")
        try:
            found = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name",
                 f"^{title}$"],
                env=xvfb.env(), capture_output=True, text=True)
        except FileNotFoundError:
            raise XError("xdotool not found (Debian package xdotool)")
        ids = found.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.2)
    raise XError(f"no visible window titled {title!r} within {timeout} s")


def window_icons(xvfb, window):
    """The images of the window's _NET_WM_ICON as {size: rows of (r,g,b,a)}."""
    try:
        out = subprocess.run(
            ["xprop", "-len", "16000000", "-id", str(window), "-notype",
             "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
            env=xvfb.env(), capture_output=True, text=True, check=True).stdout
    except FileNotFoundError:
        raise XError("xprop not found (Debian package x11-utils)")
    if "=" not in out:
        return {}
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    icons = {}
    pos = 0
    while pos + 2 <= len(values):
        w, h = values[pos], values[pos + 1]
        pixels = values[pos + 2:pos + 2 + w * h]
        if len(pixels) != w * h:
            raise XError(f"_NET_WM_ICON is cut short in its {w}x{h} image")
        rows = []
        for y in range(h):
            row = []
            for argb in pixels[y * w:(y + 1) * w]:
                row.append(((argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
                            argb & 0xFF, (argb >> 24) & 0xFF))
            rows.append(row)
        if w != h:
            raise XError(f"_NET_WM_ICON holds a non-square {w}x{h} image")
        icons[w] = rows
        pos += 2 + w * h
    return icons


def premultiplied_difference(rows_a, rows_b):
    """Largest channel difference with colours premultiplied by alpha, so the
    colour of (nearly) transparent pixels, which nobody sees, does not
    count more than it shows."""
    worst = 0
    for ra, rb in zip(rows_a, rows_b):
        for pa, pb in zip(ra, rb):
            worst = max(worst, abs(pa[3] - pb[3]))
            for ca, cb in zip(pa[:3], pb[:3]):
                worst = max(worst, abs(ca * pa[3] - cb * pb[3]) // 255)
    return worst


def wait_for_wm(xvfb, timeout=20.0):
    """Waits until an EWMH window manager has announced itself on the root."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             env=xvfb.env(), capture_output=True, text=True)
        if "window id #" in out.stdout:
            return
        time.sleep(0.2)
    raise XError("the window manager did not start")


def frame_extents(xvfb, window):
    """(left, right, top, bottom) of the frame the window manager drew around
    the window, or None while it has not framed it."""
    out = subprocess.run(["xprop", "-id", str(window), "-notype",
                          "_NET_FRAME_EXTENTS"],
                         env=xvfb.env(), capture_output=True, text=True)
    if "=" not in out.stdout:
        return None
    values = [int(v) for v in
              out.stdout.split("=", 1)[1].replace(",", " ").split()]
    return tuple(values) if len(values) == 4 else None


def window_geometry(xvfb, window):
    """(absolute x, absolute y, width, height) of a window's inside."""
    out = subprocess.run(["xwininfo", "-id", str(window)], env=xvfb.env(),
                         capture_output=True, text=True, check=True).stdout
    fields = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
    return (int(fields["Absolute upper-left X"]),
            int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def screenshot(xvfb):
    """The whole screen as rows of (r, g, b), read from `xwd -root`."""
    try:
        blob = subprocess.run(["xwd", "-root", "-silent"], env=xvfb.env(),
                              capture_output=True, check=True).stdout
    except FileNotFoundError:
        raise XError("xwd not found (Debian package x11-apps)")
    return parse_xwd(blob)


def parse_xwd(blob):
    (header_size, version, fmt, depth, width, height, _xoff, byte_order,
     _unit, _bit_order, _pad, bpp, bytes_per_line, _vclass, red_mask,
     green_mask, blue_mask, _bits_rgb, _cmap_entries, ncolors) = \
        struct.unpack_from(">20I", blob, 0)
    if version != 7 or fmt != 2 or bpp not in (24, 32):
        raise XError(f"xwd image kind not handled: version {version}, "
                     f"format {fmt}, {bpp} bits per pixel")
    pos = header_size + 12 * ncolors
    order = "little" if byte_order == 0 else "big"
    step = bpp // 8

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        start = pos + y * bytes_per_line
        line = blob[start:start + width * step]
        if len(line) != width * step:
            raise XError("xwd image is cut short")
        row = []
        for x in range(0, width * step, step):
            p = int.from_bytes(line[x:x + step], order)
            row.append(((p & red_mask) >> rs, (p & green_mask) >> gs,
                        (p & blue_mask) >> bs))
        rows.append(row)
    return rows


def write_png(path, rows):
    """Writes rows of (r, g, b) as an 8-bit RGB PNG."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                           0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))
