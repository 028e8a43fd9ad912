// Reports which fonts the program's text is drawn in, beside the system's message font: the value cells of
// the real main window, built from its stored layout, and the text of an error box. The Wine test compares
// them; nothing is shown.
//
// Prints "key=family,pixel height" lines: message (what the system reports), cells (each distinct font of
// the 100 cells, as resolved for drawing), box.

#include "toolkit/widgets/application.h"
#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/errorbox.h"
#include "unit1/tvedurazaravaza.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QSet>

#include <windows.h>

#include <cstdio>

using namespace vz::toolkit;

namespace {

QString describe(const QFont &font)
{
    const QFontInfo drawn(font);
    return QStringLiteral("%1,%2").arg(drawn.family()).arg(drawn.pixelSize());
}

} // namespace

int main(int argc, char *argv[])
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    app.setRequireStoredLayout(true);
    app.initialize();
    auto *window = app.createForm<TVedurazaravaza>();

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return 1;
    std::printf("message=%ls,%ld\n", metrics.lfMessageFont.lfFaceName, -metrics.lfMessageFont.lfHeight);

    QSet<QString> cells;
    for (int n = 1; n <= TVedurazaravaza::kCellCount; ++n)
        cells.insert(describe(window->cell(n)->font()));
    for (const QString &font : cells)
        std::printf("cells=%s\n", qPrintable(font));

    const ErrorBox box(app.platform().windowSystem, QStringLiteral("fontcheck"), QStringLiteral("text"));
    std::printf("box=%s\n", qPrintable(describe(box.findChild<QPlainTextEdit *>(QStringLiteral("message"))->font())));
    std::fflush(stdout);
    return 0;
}
