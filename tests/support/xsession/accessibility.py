"""What a screen reader hears on the accessibility bus, through Debian's pyatspi.

pyatspi finds its bus when it is imported, so it is imported here only at first use, once the caller has put
the session's DISPLAY and bus addresses into os.environ.
"""

import warnings


def atspi():
    """The pyatspi module and GLib, imported on first use."""
    # The client library's own deprecations are not the program's news.
    warnings.filterwarnings("ignore", category=ImportWarning)
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    import pyatspi
    from gi.repository import GLib
    return pyatspi, GLib


def pump_events():
    """Delivers the accessibility events that have arrived, without a main loop of the client's own."""
    _, glib = atspi()
    context = glib.MainContext.default()
    while context.pending():
        context.iteration(False)


class AccessibilityEvents:
    """The names of the objects that events of one kind named, and the objects, in order, while registered
    (as a context). `heard(event)` says which events count."""

    def __init__(self, kind, heard=lambda event: True):
        self._kind = kind
        self._heard = heard
        self._names = []
        self._sources = []

    def __enter__(self):
        atspi()[0].Registry.registerEventListener(self._record, self._kind)
        return self

    def __exit__(self, *_exc):
        atspi()[0].Registry.deregisterEventListener(self._record, self._kind)
        return False

    def _record(self, event):
        if self._heard(event):
            self._names.append(event.source.name)
            self._sources.append(event.source)

    def names(self):
        pump_events()
        return list(self._names)

    def sources(self):
        """The objects the events named, in the same order as names()."""
        pump_events()
        return list(self._sources)
