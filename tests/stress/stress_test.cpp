// Stress: tens of thousands of random commits through every commit occasion, run inside the program's own
// start-up and event loop, each checked against the commit rule; then a huge text; then closing the window
// while the focused cell holds a bad text.
//
// The run is reproducible: the seed is printed, and VZ_STRESS_SEED=<seed> repeats it. VZ_STRESS_COMMITS
// changes the number of commits (default kDefaultCommits).

#include "windowfixture.h"

#include "commitrule.h"
#include "errorbox.h"
#include "errortext.h"
#include "intparse.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr int kDefaultCommits = 20000;
constexpr int kProgressEvery = 5000;
constexpr int kHugeTextLength = 1000000;
// Room for the window system to deliver what a close would still show.
constexpr int kSettleMs = 200;
constexpr QPoint kInsideCell(20, 10);
constexpr QPoint kInsideSquare(25, 25);

std::uint64_t seedFromEnvironment()
{
    bool ok = false;
    const std::uint64_t seed = qEnvironmentVariable("VZ_STRESS_SEED").toULongLong(&ok);
    return ok ? seed : QRandomGenerator::system()->generate64();
}

int commitsFromEnvironment()
{
    bool ok = false;
    const int commits = qEnvironmentVariableIntValue("VZ_STRESS_COMMITS", &ok);
    return ok && commits > 0 ? commits : kDefaultCommits;
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// ---- Texts --------------------------------------------------------------------------------------------

// Cell texts of every kind a user can type or paste, drawn from one seeded engine.
class TextGenerator
{
public:
    enum class Kind { Level, OutOfRange, Malformed, BlankPadded, NonAscii, VeryLong, Count };

    explicit TextGenerator(std::mt19937_64 &random) : m_random(random) {}

    // Weights of the kinds, in the order of Kind: a third of the texts fail.
    static constexpr std::array<int, int(Kind::Count)> kWeights = {40, 20, 14, 12, 9, 5};

    std::pair<Kind, QString> next()
    {
        std::discrete_distribution<int> kind(kWeights.begin(), kWeights.end());
        const auto k = Kind(kind(m_random));
        switch (k) {
        case Kind::Level:
            return {k, written(number(0, 255))};
        case Kind::OutOfRange:
            return {k, written(coin() ? number(256, INT32_MAX) : number(INT32_MIN, -1))};
        case Kind::Malformed:
            return {k, malformed()};
        case Kind::BlankPadded:
            return {k, blankPadded()};
        case Kind::NonAscii:
            return {k, nonAscii()};
        case Kind::VeryLong:
            return {k, veryLong()};
        case Kind::Count:
            break;
        }
        return {k, QString()};
    }

private:
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(m_random) == 1; }
    int upTo(int most) { return std::uniform_int_distribution<int>(0, most)(m_random); }
    std::int32_t number(std::int32_t low, std::int32_t high)
    {
        return std::uniform_int_distribution<std::int32_t>(low, high)(m_random);
    }
    QChar pick(QStringView from) { return from.at(upTo(int(from.size()) - 1)); }

    // A number in one of the forms the parse knows: decimal, or its 32-bit pattern behind a prefix.
    QString written(std::int32_t value)
    {
        static const QStringList prefixes = {QString(), QStringLiteral("$"), QStringLiteral("0x"),
                                             QStringLiteral("X"), QStringLiteral("%"), QStringLiteral("&")};
        const QString &prefix = prefixes.at(upTo(int(prefixes.size()) - 1));
        const int radix = prefix.isEmpty() ? 10 : prefix == QLatin1String("%") ? 2 : prefix == QLatin1String("&") ? 8 : 16;
        QString digits = radix == 10 ? QString::number(std::abs(std::int64_t(value)))
                                     : QString::number(std::uint32_t(value), radix);
        if (coin())
            digits = digits.toUpper();
        const QString sign = radix == 10 && value < 0 ? QStringLiteral("-") : coin() ? QStringLiteral("+") : QString();
        return sign + prefix + QString(upTo(3), QLatin1Char('0')) + digits;
    }

    QString malformed()
    {
        static const QString alphabet = QStringLiteral("0123456789abcdefxX$%&+-., eE_\t");
        QString text;
        const int length = upTo(12);
        for (int i = 0; i < length; ++i)
            text += pick(alphabet);
        return text;
    }

    // Blanks before a number are allowed; blanks after it are not.
    QString blankPadded()
    {
        static const QString blanks = QStringLiteral(" \t");
        QString before, after;
        for (int i = upTo(6); i > 0; --i)
            before += pick(blanks);
        if (coin())
            for (int i = 1 + upTo(3); i > 0; --i)
                after += pick(blanks);
        return before + written(number(-300, 300)) + after;
    }

    QString nonAscii()
    {
        // Full-width and Arabic-Indic digits, a no-break space, accented letters, a CJK sign and an emoji.
        static const QStringList pieces = {QStringLiteral(u"\uFF11\uFF12"), QStringLiteral(u"\u0663\u0664"),
                                           QStringLiteral(u"\u00A07"), QStringLiteral(u"\u00E912"),
                                           QStringLiteral(u"\u6570"), QStringLiteral(u"\U0001F600"),
                                           QStringLiteral(u"1\u0301"), QStringLiteral(u"\u2212" "5")};
        QString text = written(number(0, 255));
        text.insert(upTo(int(text.size())), pieces.at(upTo(int(pieces.size()) - 1)));
        return text;
    }

    // Around the 255-character limit and far past it.
    QString veryLong()
    {
        const int zeros = coin() ? 250 + upTo(10) : 256 + upTo(4000);
        return QString(zeros, QLatin1Char('0')) + QString::number(upTo(255));
    }

    std::mt19937_64 &m_random;
};

// ---- Occasions ----------------------------------------------------------------------------------------

enum class Occasion { Enter, KeypadEnter, Tab, Backtab, ClickCell, PressSquare, Count };

const char *occasionName(Occasion occasion)
{
    static constexpr std::array<const char *, int(Occasion::Count)> kNames = {
        "Enter", "keypad Enter", "Tab", "Shift+Tab", "click into another cell", "press on a square"};
    return kNames[std::size_t(occasion)];
}

// Records the error box shown: when it opened and its size and place, against the screen's free area.
class BoxWitness : public QObject
{
public:
    BoxWitness() { qApp->installEventFilter(this); }
    ~BoxWitness() override { qApp->removeEventFilter(this); }

    void startClock() { m_clock.start(); }
    qint64 openedAfterMs() const { return m_openedAfterMs; }
    bool fitted() const { return m_fitted; }
    QRect geometry() const { return m_geometry; }
    QRect screen() const { return m_screen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<ErrorBox *>(watched)) {
                m_openedAfterMs = m_clock.isValid() ? m_clock.elapsed() : -1;
                m_geometry = box->frameGeometry();
                m_screen = box->screen()->availableGeometry();
                // Where the box goes is the window manager's choice (offscreen has none); its size is the box's.
                m_fitted = m_geometry.width() <= m_screen.width() && m_geometry.height() <= m_screen.height();
            }
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_openedAfterMs = -1;
    bool m_fitted = false;
    QRect m_geometry;
    QRect m_screen;
};

} // namespace

class StressTest : public QObject
{
    Q_OBJECT

public:
    explicit StressTest(TVedurazaravaza *window) : m_window(window) {}

private slots:
    void initTestCase();
    void randomCommitsFollowTheRule();
    void hugeTextGivesOneBoxThatFits();
    void closingWithABadTextShowsNoBox();  // last: it ends the program

private:
    struct Picture
    {
        std::array<vz::Colour, TVedurazaravaza::kCellCount + 1> cells;
        std::array<vz::Colour, TVedurazaravaza::kCellCount + 1> squares;
    };

    Picture currentPicture() const;
    ValueCell *focusedCell() const { return qobject_cast<ValueCell *>(m_window->focusWidget()); }
    int cellNumber(const ValueCell *cell) const;
    void reactivate() const;
    void putText(ValueCell *cell, const QString &text, bool byInsert) const;
    void commitBy(Occasion occasion, ValueCell *cell, std::mt19937_64 &random);

    TVedurazaravaza *m_window = nullptr;
};

void StressTest::initTestCase()
{
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    reactivate();
    QVERIFY(focusedCell());
}

StressTest::Picture StressTest::currentPicture() const
{
    Picture picture;
    for (int n = 1; n <= TVedurazaravaza::kCellCount; ++n) {
        picture.cells[std::size_t(n)] = m_window->cell(n)->colour();
        picture.squares[std::size_t(n)] = m_window->square(n)->brushColour();
    }
    return picture;
}

int StressTest::cellNumber(const ValueCell *cell) const
{
    for (int n = 1; n <= TVedurazaravaza::kCellCount; ++n) {
        if (m_window->cell(n) == cell)
            return n;
    }
    return 0;
}

void StressTest::reactivate() const
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void StressTest::putText(ValueCell *cell, const QString &text, bool byInsert) const
{
    // Both as the program sets a text and as the user's paste over a selection does.
    if (byInsert) {
        cell->selectAll();
        cell->insert(text);
    } else {
        cell->setText(text);
    }
}

void StressTest::commitBy(Occasion occasion, ValueCell *cell, std::mt19937_64 &random)
{
    const auto anyCell = [&] { return std::uniform_int_distribution<int>(1, TVedurazaravaza::kCellCount)(random); };
    switch (occasion) {
    case Occasion::Enter:
        QTest::keyPress(cell, Qt::Key_Return);
        QTest::keyRelease(cell, Qt::Key_Return);
        break;
    case Occasion::KeypadEnter:
        QTest::keyPress(cell, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyRelease(cell, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Occasion::Tab:
        QTest::keyClick(cell, Qt::Key_Tab);
        break;
    case Occasion::Backtab:
        QTest::keyClick(cell, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Occasion::ClickCell: {
        ValueCell *target = cell;
        while (target == cell)
            target = m_window->cell(anyCell());
        QTest::mouseClick(target, Qt::LeftButton, {}, kInsideCell);
        break;
    }
    case Occasion::PressSquare: {
        static constexpr std::array<Qt::MouseButton, 3> kButtons = {Qt::LeftButton, Qt::RightButton,
                                                                    Qt::MiddleButton};
        const Qt::MouseButton button = kButtons[std::uniform_int_distribution<std::size_t>(0, 2)(random)];
        BitSquare *square = m_window->square(anyCell());
        QTest::mousePress(square, button, {}, kInsideSquare);
        QTest::mouseRelease(square, button, {}, kInsideSquare);
        break;
    }
    case Occasion::Count:
        break;
    }
}

void StressTest::randomCommitsFollowTheRule()
{
    const std::uint64_t seed = seedFromEnvironment();
    const int commits = commitsFromEnvironment();
    std::printf("stress seed: %llu (repeat with VZ_STRESS_SEED=%llu), commits: %d\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), commits);
    std::fflush(stdout);

    std::mt19937_64 random(seed);
    TextGenerator texts(random);
    BoxAnswerer boxes;
    std::array<int, int(Occasion::Count)> perOccasion{};
    std::array<int, int(TextGenerator::Kind::Count)> perKind{};
    int failed = 0;
    QElapsedTimer clock;
    clock.start();

    Picture expected = currentPicture();
    for (int step = 1; step <= commits; ++step) {
        ValueCell *cell = focusedCell();
        QVERIFY2(cell, qPrintable(QStringLiteral("step %1: no cell holds the focus").arg(step)));
        const int n = cellNumber(cell);

        const auto [kind, text] = texts.next();
        const bool byInsert = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        putText(cell, text, byInsert);
        QCOMPARE(cell->text(), text);
        const auto occasion = Occasion(std::uniform_int_distribution<int>(0, int(Occasion::Count) - 1)(random));
        ++perOccasion[std::size_t(occasion)];
        ++perKind[std::size_t(kind)];

        // The rule, for the text exactly as the cell holds it.
        const std::string bytes = utf8(cell->text());
        std::optional<vz::CommitOutcome> outcome;
        try {
            outcome = vz::commitOutcome(bytes);
        } catch (const vz::ConvertError &) {
        }
        const QString where = QStringLiteral("step %1 (seed %2), Edit%3 by %4, text \"%5\"")
                                  .arg(step)
                                  .arg(seed)
                                  .arg(n)
                                  .arg(QLatin1String(occasionName(occasion)))
                                  .arg(text.size() > 80 ? text.left(80) + QStringLiteral("...") : text);

        const int boxesBefore = boxes.count();
        commitBy(occasion, cell, random);

        if (outcome) {
            QVERIFY2(boxes.count() == boxesBefore, qPrintable(where + QStringLiteral(": a box for a good text")));
            expected.cells[std::size_t(n)] = outcome->cell;
            if (outcome->square)
                expected.squares[std::size_t(n)] = *outcome->square;
        } else {
            ++failed;
            QVERIFY2(boxes.count() == boxesBefore + 1,
                     qPrintable(where + QStringLiteral(": %1 boxes for one failed commit")
                                            .arg(boxes.count() - boxesBefore)));
            const QString shown = QString::fromUtf8(vz::errorBoxText(vz::invalidIntegerMessage(bytes)));
            QVERIFY2(boxes.texts().last() == shown, qPrintable(where + QStringLiteral(": wrong box text")));
            reactivate();
        }

        // The committed cell and square, and every other control, show exactly what the rule says.
        const Picture now = currentPicture();
        for (int m = 1; m <= TVedurazaravaza::kCellCount; ++m) {
            const auto i = std::size_t(m);
            QVERIFY2(now.cells[i] == expected.cells[i] && now.squares[i] == expected.squares[i],
                     qPrintable(where + QStringLiteral(": Edit%1/Shape%2 show $%3/$%4, expected $%5/$%6")
                                            .arg(m)
                                            .arg(m)
                                            .arg(now.cells[i].packed(), 6, 16, QLatin1Char('0'))
                                            .arg(now.squares[i].packed(), 6, 16, QLatin1Char('0'))
                                            .arg(expected.cells[i].packed(), 6, 16, QLatin1Char('0'))
                                            .arg(expected.squares[i].packed(), 6, 16, QLatin1Char('0'))));
        }
        if (step % kProgressEvery == 0) {
            std::printf("  %d commits, %d failed, %lld ms\n", step, failed, static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
        }
    }

    QCOMPARE(boxes.count(), failed);
    std::printf("stress: %d commits (%d failed, %d boxes) in %lld ms\n  by occasion:", commits, failed,
                boxes.count(), static_cast<long long>(clock.elapsed()));
    for (int o = 0; o < int(Occasion::Count); ++o)
        std::printf(" %s %d;", occasionName(Occasion(o)), perOccasion[std::size_t(o)]);
    std::printf("\n  by text kind: level %d; out of range %d; malformed %d; blank-padded %d; non-ASCII %d; "
                "very long %d\n",
                perKind[0], perKind[1], perKind[2], perKind[3], perKind[4], perKind[5]);
    std::fflush(stdout);
    for (int o = 0; o < int(Occasion::Count); ++o)
        QVERIFY2(perOccasion[std::size_t(o)] > 0, occasionName(Occasion(o)));
}

void StressTest::hugeTextGivesOneBoxThatFits()
{
    ValueCell *cell = focusedCell();
    QVERIFY(cell);
    const vz::Colour colourBefore = cell->colour();
    const QString huge = QString(kHugeTextLength - 1, QLatin1Char('7')) + QLatin1Char('x');
    BoxAnswerer boxes;
    BoxWitness witness;

    QElapsedTimer clock;
    clock.start();
    putText(cell, huge, true);
    const qint64 putMs = clock.elapsed();
    QCOMPARE(cell->text().size(), qsizetype(kHugeTextLength));
    cell->repaint();
    const qint64 paintedMs = clock.elapsed();

    witness.startClock();
    QTest::keyPress(cell, Qt::Key_Return);
    QTest::keyRelease(cell, Qt::Key_Return);
    const qint64 committedMs = clock.elapsed();
    reactivate();

    std::printf("huge text: %d characters pasted in %lld ms, cell repainted after %lld ms; box opened %lld ms "
                "after Enter, answered and closed at %lld ms; box %dx%d at (%d,%d) on a screen with %dx%d free at (%d,%d)\n",
                kHugeTextLength, static_cast<long long>(putMs), static_cast<long long>(paintedMs - putMs),
                static_cast<long long>(witness.openedAfterMs()), static_cast<long long>(committedMs - paintedMs),
                witness.geometry().width(), witness.geometry().height(), witness.geometry().x(),
                witness.geometry().y(), witness.screen().width(), witness.screen().height(), witness.screen().x(),
                witness.screen().y());
    std::fflush(stdout);

    QCOMPARE(boxes.count(), 1);
    QVERIFY2(witness.fitted(), "the box must fit on the screen");
    const QString shown = QString::fromUtf8(vz::errorBoxText(vz::invalidIntegerMessage(utf8(huge))));
    QVERIFY(boxes.texts().first() == shown);  // not QCOMPARE: it would print a million characters
    QCOMPARE(cell->colour(), colourBefore);
}

void StressTest::closingWithABadTextShowsNoBox()
{
    ValueCell *cell = focusedCell();
    QVERIFY(cell);
    const Picture before = currentPicture();
    BoxAnswerer boxes;
    cell->setText(QStringLiteral("abc"));

    QVERIFY(m_window->close());
    QTest::qWait(kSettleMs);

    QCOMPARE(boxes.count(), 0);
    QVERIFY(!m_window->isVisible());
    auto *app = Application::instance();
    QVERIFY(app->terminateRequested());
    // Nothing commits any more, on any occasion.
    QVERIFY(!cell->commit());
    QCOMPARE(boxes.count(), 0);
    const Picture after = currentPicture();
    QVERIFY(after.cells == before.cells && after.squares == before.squares);
}

// The program's own start-up and event loop, with the test run from inside the loop; the last test
// closes the window, which ends the loop as it ends the program.
int main(int argc, char *argv[])
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    int testResult = 1;
    const int exitCode = app.run([&] {
        auto *window = startProgram(app);
        QTimer::singleShot(0, &app, [&, window] {
            StressTest test(window);
            testResult = QTest::qExec(&test, argc, argv);
            if (!app.terminateRequested())
                app.terminate();  // a test failed before the window was closed
        });
    });
    std::printf("program exit code: %d\n", exitCode);
    return testResult != 0 ? testResult : exitCode;
}

#include "stress_test.moc"
