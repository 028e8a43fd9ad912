"""The desktop's scale in a session, set the ways desktops set it: the X resource Xft.dpi (GNOME, Xfce and KDE
write 192 at 200 %, 144 at 150 %), Qt's QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS in the program's
environment (KDE's X11 session sets the last one), or Windows' LogPixels in a Wine prefix (which the Wine
session writes, tests/windows/winsession.py).

VZ_TEST_SCALE names one setting and its value as the desktop writes it, e.g. "Xft.dpi:192",
"QT_SCALE_FACTOR:2", "QT_SCREEN_SCALE_FACTORS:1.5" or "LogPixels:192"; unset or empty, the session is at
100 % and sets nothing. The window's design is in logical pixels: at a scale s, a logical length l covers
about l·s of the screen's device pixels (layout.device_pixel and layout.device_edge say which ones)."""

import os
from typing import NamedTuple

from .timing import E2EError

SCALE_VARIABLE = "VZ_TEST_SCALE"
# The DPI of 100 %: Xft.dpi divided by it is the scale.
BASE_DPI = 96
XFT_DPI = "Xft.dpi"
LOG_PIXELS = "LogPixels"
# The settings a session knows, each with what turns its value into the scale factor.
_SETTINGS = {
    XFT_DPI: lambda value: float(value) / BASE_DPI,
    "QT_SCALE_FACTOR": float,
    # One factor for every screen; the session has one screen.
    "QT_SCREEN_SCALE_FACTORS": float,
    LOG_PIXELS: lambda value: float(value) / BASE_DPI,
}


class DesktopScale(NamedTuple):
    """How the desktop announces its scale: `setting` ("" for none) with its `value`."""
    setting: str = ""
    value: str = ""

    @property
    def factor(self):
        return _SETTINGS[self.setting](self.value) if self.setting else 1.0

    @property
    def environment(self):
        """What the setting puts into the program's environment."""
        return {self.setting: self.value} if self.setting.startswith("QT_") else {}

    @property
    def resources(self):
        """The X resources the setting writes (as xrdb -merge would)."""
        return {XFT_DPI: self.value} if self.setting == XFT_DPI else {}

    def __str__(self):
        return f"{self.setting}:{self.value}" if self.setting else "100 %"


def parse_scale(text):
    """A DesktopScale from "setting:value" (see VZ_TEST_SCALE); "" is 100 %."""
    text = (text or "").strip()
    if not text:
        return DesktopScale()
    setting, _, value = text.partition(":")
    if setting not in _SETTINGS:
        raise E2EError(f"{SCALE_VARIABLE}={text!r}: the setting is one of {', '.join(_SETTINGS)}")
    try:
        factor = _SETTINGS[setting](value)
    except ValueError:
        factor = 0.0
    if factor < 1:
        raise E2EError(f"{SCALE_VARIABLE}={text!r}: expected a scale of at least 100 %")
    return DesktopScale(setting, value)


def chosen_scale():
    """The scale the environment names, 100 % when it names none."""
    return parse_scale(os.environ.get(SCALE_VARIABLE))
