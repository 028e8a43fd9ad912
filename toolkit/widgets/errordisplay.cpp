#include "toolkit/widgets/errordisplay.h"

#include "toolkit/core/errortext.h"
#include "toolkit/core/programtitle.h"
#include "toolkit/widgets/errorbox.h"
#include "toolkit/widgets/modalbox.h"
#include "toolkit/widgets/windowsystem.h"

#include <QApplication>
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
        openModalBox(m_windowSystem, new ErrorBox(m_windowSystem, title, text, parent), m_block,
                     [answered = std::move(answered)](int result) { answered(result == QDialog::Accepted); });
    }

private:
    const WindowSystem &m_windowSystem;
    bool m_block;
};

} // namespace

ErrorDisplay::ErrorDisplay(const WindowSystem &windowSystem, ProgramEnd &end)
    : m_windowSystem(windowSystem), m_end(end), m_boxesBlock(windowSystem.runsNestedEventLoops())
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
    if (m_end.hasEnded() || !m_ready || m_showing)
        return;

    m_showing = true;
    ErrorBoxPresenter box(m_windowSystem, m_boxesBlock);
    ErrorPresenter &presenter = m_presenter ? *m_presenter : box;
    const QString boxTitle = title();
    const QString text = QString::fromStdString(errorBoxText(*message));
    m_windowSystem.errorShown(boxTitle, text);
    presenter.present(boxTitle, text, QApplication::activeWindow(), [this](bool ok) { answered(ok); });
}

void ErrorDisplay::answered(bool ok)
{
    m_showing = false;
    // Cancel ends the program at once through the ordinary shutdown; no handler of the program runs any
    // more.
    if (!ok)
        m_end.end(0);
    emit boxClosed();
}

} // namespace vz::toolkit
