#include "webpage.h"

#include <QCoreApplication>

// Desktop window systems place, title and end the program themselves.

void prepareMainWindowOnPage(QWidget &, QSize) {}

void noteErrorOnPage(const QString &, const QString &) {}

void announceProgramEnd(int) {}

QString programFilePath() { return QCoreApplication::applicationFilePath(); }
