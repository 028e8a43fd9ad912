#pragma once

#include <QSize>
#include <QString>

class QWidget;

// The program on a web page, where the browser is its window system: one canvas is the screen, and there
// is no process that exits. Elsewhere these do nothing.

// Before the main window is first shown: the page takes its caption as its title, and the screen is at
// least `designSize`, so a smaller page scrolls rather than cuts the window; the keyboard goes to it.
void prepareMainWindowOnPage(QWidget &window, QSize designSize);

// An error box is about to show `text` under `title`: the page's console gets them too, where the
// browser keeps what a page reports.
void noteErrorOnPage(const QString &title, const QString &text);

// The program has ended with `exitCode`: the page shows that it has ended and offers to start again, and
// writes the code to its console.
void announceProgramEnd(int exitCode);

// The running program's file, whose name titles the error box: the executable's, or on a web page the
// .wasm file the page loaded.
QString programFilePath();
