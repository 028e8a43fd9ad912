#include "toolkit/widgets/windowicon.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace vz::toolkit {

QIcon programWindowIcon()
{
    QIcon icon;
    for (const int size : kWindowIconSizes) {
        QFile file(QStringLiteral(":/MAINICON-%1.png").arg(size));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The format is named, so nothing guesses it: no type lookup by content and no image plugin loaded.
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace vz::toolkit
