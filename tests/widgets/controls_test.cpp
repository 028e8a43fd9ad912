// The edit and shape controls on their own, outside any window built from a layout: what they emit, and
// how an edit takes the answer of whoever received its editingDone().

#include "windowfixture.h"

#include <QSignalSpy>

#include <memory>

namespace {

// What the receivers of editingDone() do with one commit.
enum class Receivers {
    None,
    Accepting,
    Rejecting,
    AcceptingAfterARejectedInnerCommit,  // commits again from inside, and that inner commit is rejected
};

} // namespace

Q_DECLARE_METATYPE(Receivers)

class ControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commitTellsWhetherItWasRejected_data();
    void commitTellsWhetherItWasRejected();
    void enterSelectsTheTextOnlyWhenDone_data();
    void enterSelectsTheTextOnlyWhenDone();
    void shapeEmitsPressedForEveryButton();

private:
    void receive(Receivers receivers);

    std::unique_ptr<QWidget> m_window;
    EditControl *m_edit = nullptr;
    int m_depth = 0;
    bool m_innerDone = true;  // what the last commit from inside a receiver returned
};

void ControlsTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 100);
    m_edit = new EditControl(m_window.get());
    m_edit->setGeometry(0, 0, 80, 30);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), windowDeadlineMs()));
}

void ControlsTest::cleanup()
{
    m_window.reset();
    m_depth = 0;
    m_innerDone = true;
}

void ControlsTest::commitTellsWhetherItWasRejected_data()
{
    QTest::addColumn<Receivers>("receivers");
    QTest::addColumn<bool>("done");
    QTest::newRow("nobody listens") << Receivers::None << true;
    QTest::newRow("accepted") << Receivers::Accepting << true;
    QTest::newRow("rejected") << Receivers::Rejecting << false;
    QTest::newRow("a rejected inner commit leaves the outer one accepted")
        << Receivers::AcceptingAfterARejectedInnerCommit << true;
}

// Answers each commit of m_edit as `receivers` says.
void ControlsTest::receive(Receivers receivers)
{
    if (receivers == Receivers::None)
        return;
    connect(m_edit, &EditControl::editingDone, m_window.get(), [this, receivers] {
        ++m_depth;
        if (receivers == Receivers::Rejecting || m_depth == 2)
            m_edit->rejectEditing();
        else if (receivers == Receivers::AcceptingAfterARejectedInnerCommit)
            m_innerDone = m_edit->commit();
        --m_depth;
    });
}

void ControlsTest::commitTellsWhetherItWasRejected()
{
    QFETCH(Receivers, receivers);
    QFETCH(bool, done);
    receive(receivers);
    QCOMPARE(m_edit->commit(), done);
    QCOMPARE(m_innerDone, receivers != Receivers::AcceptingAfterARejectedInnerCommit);
    // The answer of one commit does not stick to the next.
    m_innerDone = true;
    QCOMPARE(m_edit->commit(), done);
}

void ControlsTest::enterSelectsTheTextOnlyWhenDone_data() { commitTellsWhetherItWasRejected_data(); }

void ControlsTest::enterSelectsTheTextOnlyWhenDone()
{
    QFETCH(Receivers, receivers);
    QFETCH(bool, done);
    typeInto(m_edit, QStringLiteral("123"));
    m_edit->setSelection(1, 1);
    receive(receivers);

    QSignalSpy committed(m_edit, &EditControl::editingDone);
    pressAndReleaseEnter(m_edit);
    QCOMPARE(committed.count(), receivers == Receivers::AcceptingAfterARejectedInnerCommit ? 2 : 1);
    QCOMPARE(m_edit->selectedText(), done ? QStringLiteral("123") : QStringLiteral("2"));
    QCOMPARE(m_edit->text(), QStringLiteral("123"));  // Enter never enters the text
}

void ControlsTest::shapeEmitsPressedForEveryButton()
{
    ShapeControl shape(m_window.get());
    shape.setGeometry(0, 40, 50, 50);
    shape.show();
    QSignalSpy pressed(&shape, &ShapeControl::pressed);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(&shape, button, {}, QPoint(25, 25));
    QCOMPARE(pressed.count(), 3);
    QCOMPARE(shape.focusPolicy(), Qt::NoFocus);
}

VZ_TEST_MAIN(ControlsTest)

#include "controls_test.moc"
