// Checks the program icon as Qt reads it:
// - the icon file resources/mainicon.ico (the executable's MAINICON on Windows): Qt's ico image plugin reads
//   every image of it, and the pictures it decodes are the committed hicolor PNGs of the same sizes;
// - the window icon as the program builds it (programWindowIcon(), from the pictures compiled in from
//   resources/resources.qrc): it offers exactly the sizes kWindowIconSizes, each picture the committed
//   hicolor PNG of its size.
//
// Usage: qt_icon_check ICO_FILE HICOLOR_DIR   (run with QT_QPA_PLATFORM=offscreen)
// Exit status 0 when everything holds, 1 otherwise; each failure is printed.

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "toolkit/widgets/windowicon.h"

#include <algorithm>
#include <cstdlib>

using namespace vz::toolkit;

namespace {

QTextStream out(stdout);
int failures = 0;

void fail(const QString &what)
{
    out << "FAIL: " << what << Qt::endl;
    ++failures;
}

// Largest difference of any channel between two images of the same size,
// compared with premultiplied alpha: that is how Qt keeps decoded icons and
// how they are drawn, and it makes the colour of transparent pixels moot.
int maxDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qAlpha(p[col]) - qAlpha(q[col])),
                              std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        out << "usage: qt_icon_check ICO_FILE HICOLOR_DIR" << Qt::endl;
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString hicolor = QString::fromLocal8Bit(argv[2]);
    const QList<int> expected{256, 128, 64, 48, 32, 16};

    if (!QFile::exists(path))
        fail(path + " does not exist");

    QImageReader reader(path);
    const QByteArray format = reader.format();
    out << "format '" << format << "', " << reader.imageCount() << " images"
        << Qt::endl;
    if (format != "ico")
        fail("Qt does not read " + path + " as an ico file (format '"
             + QString::fromLatin1(format) + "'); is the ico image "
             "plugin (libqico.so) installed?");
    if (reader.imageCount() != expected.size())
        fail(QStringLiteral("Qt sees %1 images, expected %2")
                 .arg(reader.imageCount()).arg(expected.size()));

    QList<int> seen;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) {
            fail(QStringLiteral("cannot move to image %1").arg(i + 1));
            continue;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            fail(QStringLiteral("image %1 does not decode: %2")
                     .arg(i + 1).arg(reader.errorString()));
            continue;
        }
        const int n = image.width();
        seen.append(n);
        out << "image " << i + 1 << ": " << n << "x" << image.height()
            << ", alpha " << (image.hasAlphaChannel() ? "yes" : "no");
        if (image.height() != n)
            fail(QStringLiteral("image %1 is not square").arg(i + 1));
        if (!image.hasAlphaChannel())
            fail(QStringLiteral("image %1 (%2 px) lost its alpha channel")
                     .arg(i + 1).arg(n));

        const QString pngPath =
            QStringLiteral("%1/%2x%2/apps/vedurazaravaza.png").arg(hicolor).arg(n);
        const QImage png(pngPath);
        if (png.isNull()) {
            out << Qt::endl;
            fail("cannot read " + pngPath);
            continue;
        }
        if (png.size() != image.size()) {
            out << Qt::endl;
            fail(QStringLiteral("%1 is %2x%3").arg(pngPath)
                     .arg(png.width()).arg(png.height()));
            continue;
        }
        const int diff = maxDifference(image, png);
        out << ", largest channel difference to the hicolor PNG " << diff
            << Qt::endl;
        if (diff != 0)
            fail(QStringLiteral("the %1 px image Qt decodes differs from %2 "
                                "by %3").arg(n).arg(pngPath).arg(diff));
    }
    if (seen != expected) {
        QStringList s;
        for (int n : seen)
            s << QString::number(n);
        fail("Qt decoded sizes " + s.join(u' ') + ", expected 256 128 64 48 32 16");
    }

    // What the program does: its window icon, from the pictures compiled into it.
    QList<int> carried(kWindowIconSizes.begin(), kWindowIconSizes.end());
    std::sort(carried.begin(), carried.end(), std::greater<int>());
    for (int n : carried) {
        const QString resource = QStringLiteral(":/MAINICON-%1.png").arg(n);
        if (!QFile::exists(resource))
            fail(resource + " is not in the compiled-in resources");
    }
    const QIcon icon = programWindowIcon();
    QList<int> available;
    for (const QSize &s : icon.availableSizes())
        available.append(s.width());
    std::sort(available.begin(), available.end(), std::greater<int>());
    {
        QStringList s;
        for (int n : available)
            s << QString::number(n);
        out << "window icon sizes: " << s.join(u' ') << Qt::endl;
    }
    if (icon.isNull())
        fail("the window icon is null");
    if (available != carried)
        fail("the window icon does not offer exactly the sizes it is meant to carry");
    for (int n : carried) {
        const QPixmap pm = icon.pixmap(QSize(n, n));
        if (pm.size() != QSize(n, n)) {
            fail(QStringLiteral("the window icon gives a %1x%2 pixmap for %3 px")
                     .arg(pm.width()).arg(pm.height()).arg(n));
            continue;
        }
        const QString pngPath =
            QStringLiteral("%1/%2x%2/apps/vedurazaravaza.png").arg(hicolor).arg(n);
        const int diff = maxDifference(pm.toImage(), QImage(pngPath));
        out << "window icon " << n << " px: largest channel difference to the hicolor PNG " << diff
            << Qt::endl;
        if (diff != 0)
            fail(QStringLiteral("the %1 px window icon differs from %2 by %3").arg(n).arg(pngPath).arg(diff));
    }

    if (failures == 0)
        out << "OK: Qt reads all six images of the icon file, and the window icon's "
               "pictures; all match the hicolor PNGs" << Qt::endl;
    return failures == 0 ? 0 : 1;
}
