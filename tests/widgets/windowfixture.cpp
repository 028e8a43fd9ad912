/*
 * Supports the widget tests: it scales deadlines, drives the main window and answers error boxes
 * through simulated keys. The accessors read from the one Application instance, so that must exist
 * before they or an OpenWindow are used. An OpenWindow loads, shows and activates its window while
 * it is constructed. A BoxAnswerer watches the whole application for as long as it lives, noting
 * each new box at its show event and sending the keys later from the event queue.
 */
#include "windowfixture.h"

#include "toolkit/widgets/errorbox.h"
#include "toolkit/widgets/windowsystem.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <cmath>

using namespace vz::toolkit;

namespace {

constexpr auto kAnsweredProperty = "answeredByTest";
// Qt's own default for a window to become exposed or active.
constexpr int kWindowDeadlineMs = 5000;
// Posted events that keep posting more (a zero timer restarting itself) must not hang a test.
constexpr int kMostDrainRounds = 1000;

} // namespace

double testTimeScale()
{
    // Read once, so later changes to the variable have no effect. Unset, unreadable, zero or
    // negative values give 1.
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("VZ_TEST_TIME_SCALE").toDouble(&ok);
        return ok && value > 0 ? value : 1.0;
    }();
    return scale;
}

// Rounds up, so a small deadline never shrinks to zero: 5 ms at a scale of 0.5 gives 3.
int scaledMs(int ms) { return int(std::ceil(ms * testTimeScale())); }

int windowDeadlineMs() { return scaledMs(kWindowDeadlineMs); }

ErrorDisplay &errorDisplay() { return Application::instance()->errorDisplay(); }

const WindowSystem &windowSystem() { return Application::instance()->platform().windowSystem; }

FormContext formContext() { return Application::instance()->formContext(); }

void drainEvents()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < kMostDrainRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletes are asked for by type, since the plain call can leave them queued until
        // control returns to an outer event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // True while the dispatcher still found something to deliver: posted events, due timers, input.
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

BoxAnswerer::BoxAnswerer(Answer answer) : m_answer(answer) { qApp->installEventFilter(this); }

BoxAnswerer::~BoxAnswerer() { qApp->removeEventFilter(this); }

bool BoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *box = qobject_cast<ErrorBox *>(watched);
    if (!box || box->property(kAnsweredProperty).toBool())
        return false;
    // The mark stays on the box, so showing it again, or a second answerer, neither records nor
    // answers it twice.
    box->setProperty(kAnsweredProperty, true);
    m_titles.append(box->windowTitle());
    m_texts.append(box->text());
    // Shown is not yet open: the answer goes in once the box's own modal loop runs.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<QWidget>(box)] { if (guard) answer(guard); }, Qt::QueuedConnection);
    return false;
}

void BoxAnswerer::answer(QWidget *box) const
{
    // QTest sends keys straight to the widget it is given, so the focused child is chosen where
    // there is one.
    QWidget *keys = box->focusWidget() ? box->focusWidget() : box;
    switch (m_answer) {
    case Answer::Ok:
        QTest::keyClick(keys, Qt::Key_Return);
        break;
    case Answer::OkByPress:
        // As the window system delivers it: to the box's window, which hands it to the default button.
        QTest::keyPress(box->windowHandle(), Qt::Key_Return);
        break;
    case Answer::Cancel:
        QTest::keyClick(keys, Qt::Key_Escape);
        break;
    }
}

char *vz::toolkit::toString(const Colour &colour)
{
    // Pads to six digits, so a packed value of 0xff reads $0000FF. QTest frees the returned copy
    // with delete[], which matches qstrdup.
    return qstrdup(QStringLiteral("$%1").arg(colour.packed(), 6, 16, QLatin1Char('0')).toUpper().toLatin1());
}

OpenWindow::OpenWindow(const UserFiles *files)
    : m_platform{windowSystem(), files ? *files : Application::instance()->platform().userFiles},
      m_window(std::make_unique<TVedurazaravaza>(FormContext{errorDisplay(), m_platform}))
{
    m_window->load(true);
    m_window->showAsMain();
    reactivate();
}

OpenWindow::~OpenWindow() = default;

EditControl *OpenWindow::focusedCell() const { return qobject_cast<EditControl *>(m_window->focusWidget()); }

void OpenWindow::reactivate() const
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), windowDeadlineMs()));
}

void OpenWindow::deactivate()
{
    // Created on first use, then reused by later calls.
    if (!m_other) {
        m_other = std::make_unique<QWidget>();
        m_other->setWindowTitle(QStringLiteral("another window"));
        m_other->resize(100, 100);
    }
    m_other->show();
    m_other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_other.get(), windowDeadlineMs()));
    QVERIFY(!m_window->isActiveWindow());
}

void typeInto(EditControl *cell, const QString &text)
{
    cell->setFocus(Qt::TabFocusReason);
    // With the old text selected, the first typed character replaces it.
    cell->selectAll();
    QTest::keyClicks(cell, text);
    QCOMPARE(cell->text(), text);
}

void pressAndReleaseEnter(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Both halves go to the same target, even if the press moves the focus.
    QTest::keyPress(target, key, modifiers);
    QTest::keyRelease(target, key, modifiers);
}
