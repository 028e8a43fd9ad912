#include "windowfixture.h"

#include "errorbox.h"

#include <QApplication>
#include <QPushButton>

namespace {

constexpr int kPollIntervalMs = 5;
constexpr auto kAnsweredProperty = "answeredByTest";

} // namespace

BoxAnswerer::BoxAnswerer(Answer answer) : m_answer(answer)
{
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    m_timer.start(kPollIntervalMs);
}

void BoxAnswerer::poll()
{
    auto *box = qobject_cast<ErrorBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property(kAnsweredProperty).toBool())
        return;
    box->setProperty(kAnsweredProperty, true);
    m_titles.append(box->windowTitle());
    m_texts.append(box->text());
    QWidget *keys = box->focusWidget() ? box->focusWidget() : box;
    switch (m_answer) {
    case Answer::Ok:
        QTest::keyClick(keys, Qt::Key_Return);
        break;
    case Answer::OkByPress:
        QTest::keyPress(keys, Qt::Key_Return);
        break;
    case Answer::Cancel:
        QTest::keyClick(keys, Qt::Key_Escape);
        break;
    }
}

char *vz::toString(const Colour &colour)
{
    return qstrdup(QStringLiteral("$%1").arg(colour.packed(), 6, 16, QLatin1Char('0')).toUpper().toLatin1());
}

OpenWindow::OpenWindow() : m_window(std::make_unique<TVedurazaravaza>())
{
    m_window->load(true);
    m_window->showAsMain();
    reactivate();
}

OpenWindow::~OpenWindow() = default;

ValueCell *OpenWindow::focusedCell() const { return qobject_cast<ValueCell *>(m_window->focusWidget()); }

void OpenWindow::reactivate() const
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void OpenWindow::deactivate()
{
    if (!m_other) {
        m_other = std::make_unique<QWidget>();
        m_other->setWindowTitle(QStringLiteral("another window"));
        m_other->resize(100, 100);
    }
    m_other->show();
    m_other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_other.get()));
    QVERIFY(!m_window->isActiveWindow());
}

void typeInto(ValueCell *cell, const QString &text)
{
    cell->setFocus(Qt::TabFocusReason);
    cell->selectAll();
    QTest::keyClicks(cell, text);
    QCOMPARE(cell->text(), text);
}

void pressAndReleaseEnter(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyPress(target, key, modifiers);
    QTest::keyRelease(target, key, modifiers);
}
