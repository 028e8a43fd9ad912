#include "windowicon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

QIcon programWindowIcon()
{
    QIcon icon;
    for (const int size : kWindowIconSizes) {
        // The format is named, so nothing guesses it: no type lookup by content and no image plugin loaded.
        QImageReader reader(QStringLiteral(":/icons/vedurazaravaza-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}
