#include "toolkit/widgets/errordisplay.h"

#include "toolkit/core/errortext.h"
#include "toolkit/core/programtitle.h"
#include "toolkit/widgets/errorbox.h"
#include "toolkit/widgets/windowsystem.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace vz::toolkit {

namespace {

// The program's own error display: one modal error box, answered by the user.
class ErrorBoxPresenter : public ErrorPresenter
{
public:
    ErrorBoxPresenter(const WindowSystem &windowSystem, bool block) : m_windowSystem(windowSystem), m_block(block) {}

    void present(const QString &title, const QString &text, QWidget *parent, Answered answered) override
    {
        if (m_block) {
            ErrorBox box(m_windowSystem, title, text, parent);
            answered(box.exec() == QDialog::Accepted);
            return;
        }
        auto *box = new ErrorBox(m_windowSystem, title, text, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QDialog::finished, box,
                         [answered = std::move(answered)](int result) { answered(result == QDialog::Accepted); });
        m_windowSystem.openModal(*box);
    }

private:
    const WindowSystem &m_windowSystem;
    bool m_block;
};

} // namespace

ErrorDisplay::ErrorDisplay(const WindowSystem &windowSystem)
    : m_windowSystem(windowSystem), m_boxesBlock(windowSystem.runsNestedEventLoops())
{
}

QString ErrorDisplay::title() const
{
    return QString::fromStdString(
        programTitle(m_windowSystem.programFilePath().toStdString(), m_windowSystem.folderSeparators()));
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

    m_showing = true;
    ErrorBoxPresenter box(m_windowSystem, m_boxesBlock);
    ErrorPresenter &presenter = m_presenter ? *m_presenter : box;
    const QString boxTitle = title();
    const QString text = QString::fromStdString(errorBoxText(*message));
    m_windowSystem.errorShown(boxTitle, text);
    // The owner may go while the box is open.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    presenter.present(boxTitle, text, owner, [this, owner](bool ok) { answered(owner, ok); });
}

void ErrorDisplay::answered(const QPointer<QWidget> &owner, bool ok)
{
    m_showing = false;
    m_windowSystem.modalBoxClosed(owner);
    if (!ok) {
        // Cancel ends the program at once through the ordinary shutdown; no handler of the program runs any
        // more. The end is announced first: on a web page Qt 6.8 may end the runtime within exit().
        m_cancelled = true;
        m_windowSystem.programEnded(0);
        QCoreApplication::exit(0);
    }
    emit boxClosed();
}

} // namespace vz::toolkit
