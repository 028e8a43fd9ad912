// The one central error display: what its box shows, how it is answered, and how the process ends.

#include "recordingpresenter.h"
#include "windowfixture.h"

#include "toolkit/widgets/errorbox.h"
#include "windowdesign.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

#include <stdexcept>

using namespace vz::toolkit;

namespace {

const QString kSentences = QString::fromStdString(vz::design::boxSentences());

struct ProbeRun
{
    int exitCode = -1;
    QString output;
};

// How long the probe process may take, and how long an unanswered box stays open, before scaling.
constexpr int kProbeDeadlineMs = 60000;
constexpr int kUnansweredBoxDeadlineMs = 5000;

ProbeRun runProbe(const QString &situation, const QString &answer, const QString &box)
{
    QProcess probe;
    probe.start(QStringLiteral(VZ_SHELL_PROBE), {situation, answer, box});
    const bool finished = probe.waitForFinished(scaledMs(kProbeDeadlineMs));
    return {finished && probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromUtf8(probe.readAllStandardOutput())};
}

} // namespace

class ErrorDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void escapedErrorShowsOneBox_data();
    void escapedErrorShowsOneBox();
    void presenterPutInPlaceShowsTheErrorsInstead();
    void boxHasItsTitleIconAndButtons();
    void boxIsAnsweredByKeyboardAndFrame_data();
    void boxIsAnsweredByKeyboardAndFrame();
    void longMessagesWrapAndFitTheScreen_data();
    void longMessagesWrapAndFitTheScreen();
    void errorWhileABoxIsOpenOpensNoSecond();
    void okLetsTheProgramGoOn();
    void boxThatDoesNotBlock();
    void processEnds_data();
    void processEnds();
};

void ErrorDisplayTest::escapedErrorShowsOneBox_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The full-stop rule itself is the error text's (errortext_test); here, that the box shows its result.
    const QString conversionError = QString::fromStdString(vz::design::invalidInteger("x"));
    QTest::newRow("conversion error") << conversionError << conversionError + QLatin1Char('.');
    QTest::newRow("empty stays empty") << "" << "";
}

void ErrorDisplayTest::escapedErrorShowsOneBox()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    BoxAnswerer boxes;
    const bool ran = errorDisplay().guard([&] { throw std::runtime_error(message.toStdString()); });
    QVERIFY(!ran);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.titles().first(), QStringLiteral("errordisplay_test"));
    QCOMPARE(boxes.titles().first(), errorDisplay().title());
    QCOMPARE(boxes.texts().first(), shown + kSentences);

    // Something thrown that carries no message shows nothing.
    QVERIFY(!errorDisplay().guard([] { throw 42; }));
    QCOMPARE(boxes.count(), 1);
}

void ErrorDisplayTest::presenterPutInPlaceShowsTheErrorsInstead()
{
    OpenWindow open;
    BoxAnswerer boxes;
    {
        RecordingPresenter recorded;
        QVERIFY(!errorDisplay().guard([] { throw std::runtime_error("recorded failure"); }));
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(recorded.titles().first(), errorDisplay().title());
        QCOMPARE(recorded.texts().first(), QStringLiteral("recorded failure.") + kSentences);
        QCOMPARE(recorded.parents().first().data(), static_cast<QWidget *>(open.window()));  // over the window
        QVERIFY(!errorDisplay().guard([] { throw 42; }));  // no message, nothing presented
        QCOMPARE(recorded.count(), 1);
        QVERIFY(errorDisplay().handlersRunning());
        drainEvents();
        QCOMPARE(boxes.count(), 0);
    }
    // Without a presenter of its own the application shows the box again.
    QVERIFY(!errorDisplay().guard([] { throw std::runtime_error("boxed failure"); }));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.texts().first(), QStringLiteral("boxed failure.") + kSentences);
}

void ErrorDisplayTest::boxHasItsTitleIconAndButtons()
{
    ErrorBox box(windowSystem(), QStringLiteral("grid.view"), QStringLiteral("Message.") + kSentences);
    QCOMPARE(box.windowTitle(), QStringLiteral("grid.view"));
    QCOMPARE(box.okButton()->text(), QStringLiteral("&OK"));
    QCOMPARE(box.cancelButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(box.okButton()->isDefault());
    const auto labels = box.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return !l->pixmap().isNull(); }));
    // The box shows the message, an empty line, and the two sentences on lines of their own.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box, windowDeadlineMs()));
    QCOMPARE(box.findChild<QPlainTextEdit *>()->verticalScrollBar()->maximum(), 0);  // all of it in sight
    const QString shown = box.findChild<QPlainTextEdit *>()->toPlainText();
    QCOMPARE(shown.split(QLatin1Char('\n')),
             QStringList({"Message.", "", "Press OK to ignore and risk data corruption.",
                          "Press Cancel to kill the program."}));
}

void ErrorDisplayTest::boxIsAnsweredByKeyboardAndFrame_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter chooses OK") << "enter" << int(QDialog::Accepted);
    QTest::newRow("keypad Enter chooses OK") << "keypad" << int(QDialog::Accepted);
    QTest::newRow("Alt+O chooses OK") << "alt-o" << int(QDialog::Accepted);
    QTest::newRow("Esc is Cancel") << "escape" << int(QDialog::Rejected);
    QTest::newRow("closing the box is Cancel") << "close" << int(QDialog::Rejected);
    QTest::newRow("Tab to Cancel, then Enter") << "tab-enter" << int(QDialog::Rejected);
}

void ErrorDisplayTest::boxIsAnsweredByKeyboardAndFrame()
{
    QFETCH(QString, way);
    QFETCH(int, result);
    ErrorBox box(windowSystem(), QStringLiteral("t"), QStringLiteral("m"));
    constexpr int kUnanswered = -1;
    QTimer::singleShot(scaledMs(kUnansweredBoxDeadlineMs), &box, [&] { box.done(kUnanswered); });
    QTimer::singleShot(0, &box, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&box, windowDeadlineMs()));
        QWidget *keys = box.focusWidget();
        QVERIFY(keys);
        if (way == QLatin1String("enter"))
            QTest::keyClick(keys, Qt::Key_Return);
        else if (way == QLatin1String("keypad"))
            QTest::keyClick(keys, Qt::Key_Enter, Qt::KeypadModifier);
        else if (way == QLatin1String("alt-o"))
            QTest::keyClick(&box, Qt::Key_O, Qt::AltModifier);
        else if (way == QLatin1String("escape"))
            QTest::keyClick(keys, Qt::Key_Escape);
        else if (way == QLatin1String("close"))
            box.close();
        else {
            QTest::keyClick(keys, Qt::Key_Tab);
            QTest::keyClick(box.focusWidget(), Qt::Key_Return);
        }
    });
    QCOMPARE(box.exec(), result);
}

void ErrorDisplayTest::longMessagesWrapAndFitTheScreen_data()
{
    QTest::addColumn<int>("length");
    // Long enough for many lines: the lines inside the run are checked to be full.
    QTest::addColumn<bool>("manyLines");
    QTest::newRow("300 characters") << 300 << false;
    QTest::newRow("5,000 characters") << 5000 << true;
    QTest::newRow("1,000,000 characters") << 1000000 << true;
}

void ErrorDisplayTest::longMessagesWrapAndFitTheScreen()
{
    QFETCH(int, length);
    QFETCH(bool, manyLines);
    const QString message = QLatin1Char('"') + QString(length - 2, QLatin1Char('7')) + QLatin1Char('"');
    const QString text = message + kSentences;
    ErrorBox box(windowSystem(), QStringLiteral("t"), text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box, windowDeadlineMs()));
    const QRect screen = box.screen()->availableGeometry();
    QVERIFY2(screen.contains(box.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(
        box.frameGeometry().x()).arg(box.frameGeometry().y()).arg(box.width()).arg(box.height())));
    auto *view = box.findChild<QPlainTextEdit *>();
    // Every character is there; a long run may be shown over several lines.
    QCOMPARE(view->toPlainText().remove(QLatin1Char('\n')), QString(text).remove(QStringLiteral("\r\n")));
    QCOMPARE(box.text(), text);
    // Wrapped, not clipped: nothing to scroll sideways.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    constexpr int kFitsWithoutScrolling = 1000;
    if (length < kFitsWithoutScrolling)
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    QVERIFY(box.okButton()->isVisible());

    // Copied from the box, the text is exactly the message: no line break is added anywhere.
    view->selectAll();
    view->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    if (manyLines) {
        // The first lines of the run as the view lays them out are full lines: a piece of the run that the
        // view shows on its own ends where a line ends anyway, so no short line shows inside the run.
        QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
        QList<int> lineLengths;
        for (QTextBlock block = view->document()->begin(); block.isValid() && lineLengths.size() < 60;
             block = block.next()) {
            layout->blockBoundingRect(block);  // lays the block out
            const QTextLayout *lines = block.layout();
            for (int i = 0; i < lines->lineCount(); ++i)
                lineLengths.append(lines->lineAt(i).textLength());
        }
        QVERIFY(lineLengths.size() > 20);
        const int full = lineLengths.at(1);  // the first line also holds the opening quotation mark
        QVERIFY(full > 1);
        for (int i = 2; i + 1 < lineLengths.size(); ++i)
            QVERIFY2(lineLengths.at(i) == full,
                     qPrintable(QStringLiteral("line %1 holds %2 characters, a full line %3").arg(i).arg(lineLengths.at(i)).arg(full)));
    }
    box.close();
}

void ErrorDisplayTest::errorWhileABoxIsOpenOpensNoSecond()
{
    BoxAnswerer boxes;
    int nestedRan = 0;
    QTimer nested;
    nested.setSingleShot(true);
    connect(&nested, &QTimer::timeout, this, [&] {
        ++nestedRan;
        errorDisplay().show(std::string("second failure"));
    });
    errorDisplay().guard([&] {
        nested.start(0);
        // The nested failure comes while this handler's box would open: it must neither open a second box
        // nor end the program.
        throw std::runtime_error("first failure");
    });
    QTRY_COMPARE_WITH_TIMEOUT(nestedRan, 1, scaledMs(kUnansweredBoxDeadlineMs));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.texts().first(), QStringLiteral("first failure.") + kSentences);
    QVERIFY(errorDisplay().handlersRunning());
}

void ErrorDisplayTest::okLetsTheProgramGoOn()
{
    OpenWindow open;
    BoxAnswerer boxes;
    QVERIFY(!errorDisplay().guard([] { throw std::runtime_error("failure"); }));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(errorDisplay().handlersRunning());
    open.reactivate();
    QCOMPARE(open.focusedCell(), open.cell(1));
    QVERIFY(open.window()->isEnabled());
}

// Where a box cannot run a loop of its own, it opens and the program's loop goes on: the handler has
// failed by then, the window under the box takes no input until it is answered, and a second failure
// meanwhile opens no second box. (What Cancel ends is seen in a process of its own: processEnds.)
void ErrorDisplayTest::boxThatDoesNotBlock()
{
    OpenWindow open;
    ErrorDisplay &display = errorDisplay();
    display.setBoxesBlock(false);
    const auto blockAgain = qScopeGuard([&display] { display.setBoxesBlock(true); });
    QSignalSpy closed(&display, &ErrorDisplay::boxClosed);
    QPointer<ErrorBox> box;
    QVERIFY(!display.guard([] { throw std::runtime_error("first failure"); }));
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<ErrorBox *>(widget); shown && shown->isVisible())
            box = shown;
    }
    QVERIFY(box);
    QVERIFY(display.isShowing());
    QCOMPARE(box->text(), QStringLiteral("first failure.") + kSentences);
    QVERIFY(box->isModal());
    QVERIFY(QTest::qWaitForWindowActive(box, windowDeadlineMs()));

    // What the user types at the main window while the box is open goes nowhere.
    EditControl *cell = open.cell(1);
    const QString text = cell->text();
    QTest::keyClick(open.window()->windowHandle(), Qt::Key_7);
    QCOMPARE(cell->text(), text);
    QVERIFY(!display.guard([] { throw std::runtime_error("second failure"); }));
    QCOMPARE(closed.count(), 0);

    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, windowDeadlineMs());
    QVERIFY(!display.isShowing());
    QVERIFY(display.handlersRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!box, windowDeadlineMs());  // gone once answered
    open.reactivate();
    QCOMPARE(open.focusedCell(), cell);
    // The next failure opens a box again.
    BoxAnswerer boxes;
    QVERIFY(!display.guard([] { throw std::runtime_error("third failure"); }));
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 2, windowDeadlineMs());
    QCOMPARE(boxes.count(), 1);
}

void ErrorDisplayTest::processEnds_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("shown");
    const QString blocking = QStringLiteral("blocking");
    QTest::newRow("start-up fails, OK") << "missing-layout" << "ok" << blocking << 217 << 1
                                        << "The stored layout of window class TMissingLayout was not found.";
    QTest::newRow("start-up fails, Cancel") << "missing-layout" << "cancel" << blocking << 0 << 1 << "TMissingLayout";
    QTest::newRow("fails before initialising: no box") << "before-initialise" << "ok" << blocking << 217 << 0 << "";
    QTest::newRow("commit fails, OK, then closed") << "commit-abc" << "ok" << blocking << 0 << 1
                                                   << QString::fromStdString(vz::design::invalidInteger("abc") + ".");
    QTest::newRow("commit fails, Cancel ends at once") << "commit-abc" << "cancel" << blocking << 0 << 1 << "\"abc\"";
    QTest::newRow("closed while a cell holds abc") << "close-with-abc" << "ok" << blocking << 0 << 0 << "";
    // A box that does not block: the program still ends only once it is answered, with the same codes.
    const QString open = QStringLiteral("open");
    QTest::newRow("open box: start-up fails, OK") << "missing-layout" << "ok" << open << 217 << 1 << "TMissingLayout";
    QTest::newRow("open box: start-up fails, Cancel") << "missing-layout" << "cancel" << open << 0 << 1
                                                      << "TMissingLayout";
    QTest::newRow("open box: commit fails, OK, then closed") << "commit-abc" << "ok" << open << 0 << 1
                                                             << QString::fromStdString(vz::design::invalidInteger("abc") + ".");
    QTest::newRow("open box: commit fails, Cancel") << "commit-abc" << "cancel" << open << 0 << 1 << "\"abc\"";
}

void ErrorDisplayTest::processEnds()
{
    QFETCH(QString, situation);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(int, exitCode);
    QFETCH(int, boxes);
    QFETCH(QString, shown);
    const ProbeRun run = runProbe(situation, answer, box);
    QVERIFY2(run.output.contains(QStringLiteral("boxes=%1\n").arg(boxes)), qPrintable(run.output));
    QVERIFY2(run.output.contains(shown), qPrintable(run.output));
    if (boxes > 0)
        QVERIFY2(run.output.contains(QStringLiteral("title=shellprobe\n")), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
}

VZ_TEST_MAIN(ErrorDisplayTest)
#include "errordisplay_test.moc"
