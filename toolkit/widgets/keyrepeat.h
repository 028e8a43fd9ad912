#pragma once

// Asks the window system to report a held key as repeated presses and one release at the end. On X11 a
// held key otherwise arrives as release/press pairs that Qt does not always mark as repeats, and a value
// cell commits on every Enter release. Elsewhere repeats already come as presses, and this does nothing.
void requestPressOnlyKeyRepeat();
