#pragma once

class QWidget;

// Gives a shown top-level window an empty title in its window system. Qt never leaves a title empty: it
// shows the application's name instead, which is not what an empty title says.
void clearNativeTitle(QWidget &window);
