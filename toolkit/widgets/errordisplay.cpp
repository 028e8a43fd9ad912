#include "errordisplay.h"

#include "errorbox.h"
#include "errortext.h"
#include "platform.h"
#include "programtitle.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

// The program's own error display: one modal error box, answered by the user.
class ErrorBoxPresenter : public ErrorPresenter
{
public:
    bool present(const QString &title, const QString &text, QWidget *parent) override
    {
        ErrorBox box(title, text, parent);
        return box.exec() == QDialog::Accepted;
    }
};

} // namespace

QString ErrorDisplay::title()
{
    return QString::fromStdString(vz::programTitle(Platform::current().programFilePath().toStdString(),
                                                   Platform::current().folderSeparators()));
}

void ErrorDisplay::show(const std::optional<std::string> &message)
{
    // A drag in progress, such as a selection with the button held, ends.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (!message)
        return;
    if (m_cancelled || m_handlersStopped || !m_ready || m_showing)
        return;

    bool ok = false;
    {
        const QScopedValueRollback showing(m_showing, true);
        ErrorBoxPresenter box;
        ErrorPresenter &presenter = m_presenter ? *m_presenter : box;
        const QString boxTitle = title();
        const QString text = QString::fromStdString(vz::errorBoxText(*message));
        Platform::current().errorShown(boxTitle, text);
        // The owner may go while the box is open.
        const QPointer<QWidget> owner = QApplication::activeWindow();
        ok = presenter.present(boxTitle, text, owner);
        Platform::current().errorBoxClosed(owner);
    }
    if (ok)
        return;

    // Cancel ends the program at once through the ordinary shutdown; no handler of the program runs any more.
    m_cancelled = true;
    QCoreApplication::exit(0);
    Platform::current().programEnded(0);
}
