// Stress: tens of thousands of random commits through every commit occasion, run inside the program's own
// start-up and event loop, each checked against the commit rule; then a huge text; then closing the window
// while the focused cell holds a bad text.
//
// The commits run in rows of their own (a QtTest data row each), so no single test function runs long;
// most rows record what the error display would show, a few open and answer the real box.
//
// The run is reproducible: the seed is printed at the start and in every failure, and VZ_TEST_SEED=<seed>
// repeats it. VZ_STRESS_COMMITS changes the number of commits (default kDefaultCommits).

#include "testseed.h"
#include "recordingpresenter.h"
#include "windowfixture.h"

#include "app/startup.h"
#include "toolkit/widgets/errorbox.h"
#include "windowdesign.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

using namespace vz::toolkit;

namespace {

constexpr int kDefaultCommits = 20000;
constexpr int kRows = 40;
// Every so many rows, starting with the first, the real error box is opened and answered; the box and
// bringing the window back after it cost many times a recorded commit, so two such rows are enough.
constexpr int kRealBoxEvery = 20;
// Posted events are delivered after every so many commits; delivering them after each one would repaint
// the window after every commit and dominate the run.
constexpr int kDrainEvery = 20;
constexpr int kHugeTextLength = 1000000;
using vz::test::kSeedVariable;
constexpr QPoint kInsideCell(20, 10);
constexpr QPoint kInsideSquare(25, 25);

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

// Cell texts of every kind a user can type or paste, drawn from one seeded engine. Each text comes with
// what it stands for, as it was made: the number it writes, or none for a text that is no number. That is
// the test's oracle, apart from the program's own parse.
class TextGenerator
{
public:
    enum class Kind { Level, OutOfRange, Malformed, BlankPadded, NonAscii, VeryLong, Count };

    struct Sample
    {
        Kind kind = Kind::Count;
        QString text;
        std::optional<std::int32_t> value;  // none: not a number
    };

    explicit TextGenerator(std::mt19937_64 &random) : m_random(random) {}

    static const char *kindName(Kind kind)
    {
        static constexpr std::array<const char *, int(Kind::Count)> kNames = {
            "level", "out-of-range", "malformed", "blank-padded", "non-ASCII", "very long"};
        return kind == Kind::Count ? "" : kNames[std::size_t(kind)];
    }

    // Weights of the kinds, in the order of Kind: a third of the texts fail.
    static constexpr std::array<int, int(Kind::Count)> kWeights = {40, 20, 14, 12, 9, 5};

    Sample next()
    {
        std::discrete_distribution<int> kind(kWeights.begin(), kWeights.end());
        const auto k = Kind(kind(m_random));
        switch (k) {
        case Kind::Level:
            return numberSample(k, number(0, 255));
        case Kind::OutOfRange:
            return numberSample(k, coin() ? number(256, INT32_MAX) : number(INT32_MIN, -1));
        case Kind::Malformed:
            return {k, malformed(), std::nullopt};
        case Kind::BlankPadded:
            return blankPadded();
        case Kind::NonAscii:
            return nonAscii();
        case Kind::VeryLong:
            return veryLong();
        case Kind::Count:
            break;
        }
        return {};
    }

private:
    // The longest text the parse reads; a longer one is no number, whatever it holds.
    static constexpr int kLongestText = 255;

    bool coin() { return std::uniform_int_distribution<int>(0, 1)(m_random) == 1; }
    int upTo(int most) { return std::uniform_int_distribution<int>(0, most)(m_random); }
    std::int32_t number(std::int32_t low, std::int32_t high)
    {
        return std::uniform_int_distribution<std::int32_t>(low, high)(m_random);
    }
    QChar pick(QStringView from) { return from.at(upTo(int(from.size()) - 1)); }

    Sample numberSample(Kind kind, std::int32_t value) { return {kind, written(value), value}; }

    // A number in one of the forms the parse knows: decimal, or its 32-bit pattern behind a prefix, which
    // reads back as the same 32-bit value.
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

    // Texts that are certainly no number: a form the parse refuses, with characters from the alphabet of
    // numbers around it, or a character that no number holds.
    QString malformed()
    {
        static const QStringList refused = {
            QString(), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("-"), QStringLiteral("+"),
            QStringLiteral("$"), QStringLiteral("x"), QStringLiteral("0x"), QStringLiteral("$-7"),
            QStringLiteral("+-7"), QStringLiteral("--7"), QStringLiteral("7 "), QStringLiteral("- 7"),
            QStringLiteral("&8"), QStringLiteral("%2"), QStringLiteral("00x10"), QStringLiteral("1e2"),
            QStringLiteral("12.0"), QStringLiteral("1,000"), QStringLiteral("0A"), QStringLiteral("7_")};
        static const QString noNumberHolds = QStringLiteral(".,_");
        static const QString alphabet = QStringLiteral("0123456789abcdefxX$%&+-eE");
        if (coin())
            return refused.at(upTo(int(refused.size()) - 1));
        QString text;
        for (int i = upTo(10); i > 0; --i)
            text += pick(alphabet);
        text.insert(upTo(int(text.size())), pick(noNumberHolds));
        return text;
    }

    // Blanks before a number are allowed; blanks after it are not.
    Sample blankPadded()
    {
        static const QString blanks = QStringLiteral(" \t");
        QString before, after;
        for (int i = upTo(6); i > 0; --i)
            before += pick(blanks);
        if (coin())
            for (int i = 1 + upTo(3); i > 0; --i)
                after += pick(blanks);
        const std::int32_t value = number(-300, 300);
        return {Kind::BlankPadded, before + written(value) + after,
                after.isEmpty() ? std::optional(value) : std::nullopt};
    }

    // Any character outside ASCII makes the text no number.
    Sample nonAscii()
    {
        // Full-width and Arabic-Indic digits, a no-break space, accented letters, a CJK sign and an emoji.
        static const QStringList pieces = {QStringLiteral(u"\uFF11\uFF12"), QStringLiteral(u"\u0663\u0664"),
                                           QStringLiteral(u"\u00A07"), QStringLiteral(u"\u00E912"),
                                           QStringLiteral(u"\u6570"), QStringLiteral(u"\U0001F600"),
                                           QStringLiteral(u"1\u0301"), QStringLiteral(u"\u2212" "5")};
        QString text = written(number(0, 255));
        text.insert(upTo(int(text.size())), pieces.at(upTo(int(pieces.size()) - 1)));
        return {Kind::NonAscii, text, std::nullopt};
    }

    // Around the 255-character limit and far past it.
    Sample veryLong()
    {
        const int zeros = coin() ? 250 + upTo(10) : 256 + upTo(4000);
        const int value = upTo(255);
        const QString text = QString(zeros, QLatin1Char('0')) + QString::number(value);
        return {Kind::VeryLong, text, text.size() <= kLongestText ? std::optional(value) : std::nullopt};
    }

    std::mt19937_64 &m_random;
};

// What a commit of a text that stands for `value` paints, as designed: the grey of a level with its square
// black for an odd level and white for an even one; red for any other number, the square left alone.
struct DesignedOutcome
{
    Colour cell;
    std::optional<Colour> square;
};

DesignedOutcome designedOutcome(std::int32_t value)
{
    constexpr std::int32_t kLowest = 0;
    constexpr std::int32_t kHighest = 255;
    if (value < kLowest || value > kHighest)
        return {kRed, std::nullopt};
    return {Colour::grey(std::uint8_t(value)), value % 2 ? kBlack : kWhite};
}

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

// What a row of the stress test saw, summed over all rows at the end.
struct Tally
{
    int commits = 0;
    int failed = 0;
    int boxes = 0;
    qint64 elapsedMs = 0;
    qint64 boxMs = 0;         // failed commits with the real box: from the occasion to the answered box
    qint64 reactivateMs = 0;  // and bringing the window back afterwards
    std::array<int, int(Occasion::Count)> perOccasion{};
    std::array<int, int(TextGenerator::Kind::Count)> perKind{};

    void add(const Tally &row)
    {
        commits += row.commits;
        failed += row.failed;
        boxes += row.boxes;
        elapsedMs += row.elapsedMs;
        boxMs += row.boxMs;
        reactivateMs += row.reactivateMs;
        for (std::size_t o = 0; o < perOccasion.size(); ++o)
            perOccasion[o] += row.perOccasion[o];
        for (std::size_t k = 0; k < perKind.size(); ++k)
            perKind[k] += row.perKind[k];
    }
};

// The engine of one row: its own stream, derived from the run's seed and the row, so rows do not share
// numbers and any row's stream can be told from the printed seed.
std::mt19937_64 rowEngine(std::uint64_t seed, int row)
{
    std::seed_seq sequence{std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(row)};
    return std::mt19937_64(sequence);
}

// The error box's text for a rejected text, as designed.
QString designedBoxText(const std::string &text)
{
    return QString::fromStdString(vz::design::invalidInteger(text) + "." + vz::design::boxSentences());
}

QString hexColour(Colour colour) { return QStringLiteral("$%1").arg(colour.packed(), 6, 16, QLatin1Char('0')); }

class StressTest : public QObject
{
    Q_OBJECT

public:
    explicit StressTest(TVedurazaravaza *window) : m_window(window) {}

private slots:
    void initTestCase();
    void randomCommitsFollowTheRule_data();
    void randomCommitsFollowTheRule();
    void everyOccasionWasUsed();
    void hugeTextGivesOneBoxThatFits();
    void closingWithABadTextShowsNoBox();  // last: it ends the program

private:
    struct Picture
    {
        std::array<Colour, TVedurazaravaza::kCellCount + 1> cells;
        std::array<Colour, TVedurazaravaza::kCellCount + 1> squares;

        friend bool operator==(const Picture &, const Picture &) = default;
    };

    Picture currentPicture() const;
    static QString differences(const Picture &now, const Picture &expected);
    EditControl *focusedCell() const { return qobject_cast<EditControl *>(m_window->focusWidget()); }
    int cellNumber(const EditControl *cell) const;
    bool reactivate() const;
    void putText(EditControl *cell, const QString &text, bool byInsert) const;
    void commitBy(Occasion occasion, EditControl *cell, std::mt19937_64 &random);

    TVedurazaravaza *m_window = nullptr;
    // Looked up by name once; index 0 is unused so the index is the cell's number.
    std::array<EditControl *, TVedurazaravaza::kCellCount + 1> m_cells{};
    std::array<ShapeControl *, TVedurazaravaza::kCellCount + 1> m_squares{};
    std::uint64_t m_seed = 0;
    Tally m_total;
};

} // namespace

void StressTest::initTestCase()
{
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window, windowDeadlineMs()));
    QVERIFY(reactivate());
    QVERIFY(focusedCell());
    for (int n = 1; n <= TVedurazaravaza::kCellCount; ++n) {
        m_cells[std::size_t(n)] = m_window->cell(n);
        m_squares[std::size_t(n)] = m_window->square(n);
        QVERIFY(m_cells[std::size_t(n)] && m_squares[std::size_t(n)]);
    }
    m_seed = vz::test::seed("stress");
    qInfo("stress commits: %d in %d rows", commitsFromEnvironment(), kRows);
}

StressTest::Picture StressTest::currentPicture() const
{
    Picture picture;
    for (std::size_t n = 1; n < m_cells.size(); ++n) {
        picture.cells[n] = m_cells[n]->colour();
        picture.squares[n] = m_squares[n]->brushColour();
    }
    return picture;
}

QString StressTest::differences(const Picture &now, const Picture &expected)
{
    QString text;
    for (std::size_t n = 1; n < now.cells.size(); ++n) {
        if (now.cells[n] != expected.cells[n] || now.squares[n] != expected.squares[n])
            text += QStringLiteral("\n  Edit%1/Shape%1 show %2/%3, expected %4/%5")
                        .arg(n)
                        .arg(hexColour(now.cells[n]), hexColour(now.squares[n]), hexColour(expected.cells[n]),
                             hexColour(expected.squares[n]));
    }
    return text;
}

int StressTest::cellNumber(const EditControl *cell) const
{
    const auto found = std::find(m_cells.begin() + 1, m_cells.end(), cell);
    return found == m_cells.end() ? 0 : int(found - m_cells.begin());
}

bool StressTest::reactivate() const
{
    m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window, windowDeadlineMs());
}

void StressTest::putText(EditControl *cell, const QString &text, bool byInsert) const
{
    // Both as the program sets a text and as the user's paste over a selection does.
    if (byInsert) {
        cell->selectAll();
        cell->insert(text);
    } else {
        cell->setText(text);
    }
}

void StressTest::commitBy(Occasion occasion, EditControl *cell, std::mt19937_64 &random)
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
        EditControl *target = cell;
        while (target == cell)
            target = m_cells[std::size_t(anyCell())];
        QTest::mouseClick(target, Qt::LeftButton, {}, kInsideCell);
        break;
    }
    case Occasion::PressSquare: {
        static constexpr std::array<Qt::MouseButton, 3> kButtons = {Qt::LeftButton, Qt::RightButton,
                                                                    Qt::MiddleButton};
        const Qt::MouseButton button = kButtons[std::uniform_int_distribution<std::size_t>(0, 2)(random)];
        ShapeControl *square = m_squares[std::size_t(anyCell())];
        QTest::mousePress(square, button, {}, kInsideSquare);
        QTest::mouseRelease(square, button, {}, kInsideSquare);
        break;
    }
    case Occasion::Count:
        break;
    }
}

void StressTest::randomCommitsFollowTheRule_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("realBox");
    for (int row = 0; row < kRows; ++row) {
        const bool realBox = row % kRealBoxEvery == 0;
        QTest::addRow("row %02d, %s", row, realBox ? "real box" : "recorded") << row << realBox;
    }
}

void StressTest::randomCommitsFollowTheRule()
{
    QFETCH(int, row);
    QFETCH(bool, realBox);
    const int commits = std::max(1, commitsFromEnvironment() / kRows);

    std::mt19937_64 random = rowEngine(m_seed, row);
    TextGenerator texts(random);
    // Rows with the real box open it, answer it at the keyboard and bring the window back, as a user does;
    // the others record what the box would show, which is what the rule decides. A real box in a recorded
    // row is counted too, and fails the row.
    BoxAnswerer realBoxes;
    std::optional<RecordingPresenter> recorded;
    if (!realBox)
        recorded.emplace();
    const auto shownTexts = [&]() -> const QStringList & { return realBox ? realBoxes.texts() : recorded->texts(); };
    Tally tally;
    QElapsedTimer clock;
    clock.start();

    Picture expected = currentPicture();
    for (int step = 1; step <= commits; ++step) {
        EditControl *cell = focusedCell();
        const int n = cellNumber(cell);
        const auto [kind, text, value] = texts.next();
        const bool byInsert = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const auto occasion = Occasion(std::uniform_int_distribution<int>(0, int(Occasion::Count) - 1)(random));
        // Where a failure happened, made only when one did.
        const auto where = [&, kind = kind, text = text] {
            // One pass over all the arguments: the text may hold "%" signs of its own.
            return QStringLiteral("row %1 step %2 (%3=%4), Edit%5 by %6, %7 text \"%8\"")
                .arg(QString::number(row), QString::number(step), QLatin1String(kSeedVariable),
                     QString::number(m_seed), QString::number(n), QLatin1String(occasionName(occasion)),
                     QLatin1String(TextGenerator::kindName(kind)),
                     text.size() > 80 ? text.left(80) + QStringLiteral("...") : text);
        };
        if (!cell)
            QFAIL(qPrintable(where() + QStringLiteral(": no cell holds the focus")));

        putText(cell, text, byInsert);
        if (cell->text() != text)
            QFAIL(qPrintable(where() + QStringLiteral(": the cell holds \"%1\"").arg(cell->text().left(80))));
        ++tally.perOccasion[std::size_t(occasion)];
        ++tally.perKind[std::size_t(kind)];

        const std::string bytes = utf8(cell->text());

        const qsizetype boxesBefore = shownTexts().size();
        const qint64 committingAt = clock.elapsed();
        commitBy(occasion, cell, random);
        const qint64 committedAt = clock.elapsed();
        const qsizetype boxes = shownTexts().size() - boxesBefore;

        if (value) {
            if (boxes != 0)
                QFAIL(qPrintable(where() + QStringLiteral(": a box for a good text: \"%1\"").arg(shownTexts().last())));
            const DesignedOutcome outcome = designedOutcome(*value);
            expected.cells[std::size_t(n)] = outcome.cell;
            if (outcome.square)
                expected.squares[std::size_t(n)] = *outcome.square;
        } else {
            ++tally.failed;
            if (boxes != 1)
                QFAIL(qPrintable(where() + QStringLiteral(": %1 boxes for one failed commit").arg(boxes)));
            const QString shown = designedBoxText(bytes);
            if (shownTexts().last() != shown)
                QFAIL(qPrintable(where() + QStringLiteral(": the box shows \"%1\"").arg(shownTexts().last().left(200))));
            if (realBox) {
                if (!reactivate())
                    QFAIL(qPrintable(where() + QStringLiteral(": the window did not come back after the box")));
                tally.boxMs += committedAt - committingAt;
                tally.reactivateMs += clock.elapsed() - committedAt;
            }
        }

        // The committed cell and square, and every other control, show exactly what the rule says.
        const Picture now = currentPicture();
        if (!(now == expected))
            QFAIL(qPrintable(where() + QStringLiteral(": the picture is wrong:") + differences(now, expected)));

        // A commit does its work at once. What it posted (repaints among it) is delivered every few commits
        // and at the end of the row, and must neither open a box nor change the picture.
        if (step % kDrainEvery == 0 || step == commits) {
            const qsizetype boxesBeforeDrain = shownTexts().size();
            drainEvents();
            if (shownTexts().size() != boxesBeforeDrain)
                QFAIL(qPrintable(where() + QStringLiteral(": a box opened late, while the events posted since "
                                                          "step %1 were delivered: \"%2\"")
                                               .arg(std::max(1, step - kDrainEvery + 1))
                                               .arg(shownTexts().last().left(200))));
            const Picture drained = currentPicture();
            if (!(drained == expected))
                QFAIL(qPrintable(where() + QStringLiteral(": the picture changed while posted events were "
                                                          "delivered:") + differences(drained, expected)));
        }
    }

    tally.commits = commits;
    tally.boxes = realBoxes.count() + (recorded ? recorded->count() : 0);
    tally.elapsedMs = clock.elapsed();
    m_total.add(tally);
    qInfo("row %d (%s): %d commits, %d failed, %d boxes, %lld ms", row, realBox ? "real box" : "recorded",
          tally.commits, tally.failed, tally.boxes, static_cast<long long>(tally.elapsedMs));
    if (realBox)
        qInfo("  failed commits with the box open and answered %lld ms, window brought back %lld ms",
              static_cast<long long>(tally.boxMs), static_cast<long long>(tally.reactivateMs));
    QCOMPARE(realBoxes.count(), realBox ? tally.failed : 0);
    QCOMPARE(tally.boxes, tally.failed);
}

void StressTest::everyOccasionWasUsed()
{
    const Tally &t = m_total;
    qInfo("stress: %d commits (%d failed, %d boxes) in %lld ms, seed %llu", t.commits, t.failed, t.boxes,
          static_cast<long long>(t.elapsedMs), static_cast<unsigned long long>(m_seed));
    qInfo("  real boxes: %lld ms open and answered, %lld ms bringing the window back",
          static_cast<long long>(t.boxMs), static_cast<long long>(t.reactivateMs));
    QString occasions;
    for (int o = 0; o < int(Occasion::Count); ++o)
        occasions += QStringLiteral(" %1 %2;").arg(QLatin1String(occasionName(Occasion(o)))).arg(t.perOccasion[std::size_t(o)]);
    qInfo("  by occasion:%s", qPrintable(occasions));
    qInfo("  by text kind: level %d; out of range %d; malformed %d; blank-padded %d; non-ASCII %d; very long %d",
          t.perKind[0], t.perKind[1], t.perKind[2], t.perKind[3], t.perKind[4], t.perKind[5]);
    QCOMPARE(t.boxes, t.failed);
    for (int o = 0; o < int(Occasion::Count); ++o)
        QVERIFY2(t.perOccasion[std::size_t(o)] > 0, occasionName(Occasion(o)));
}

void StressTest::hugeTextGivesOneBoxThatFits()
{
    EditControl *cell = focusedCell();
    QVERIFY(cell);
    const Colour colourBefore = cell->colour();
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
    QVERIFY(reactivate());

    qInfo("huge text: %d characters pasted in %lld ms, cell repainted after %lld ms; box opened %lld ms "
          "after Enter, answered and closed at %lld ms; box %dx%d at (%d,%d) on a screen with %dx%d free at (%d,%d)",
          kHugeTextLength, static_cast<long long>(putMs), static_cast<long long>(paintedMs - putMs),
          static_cast<long long>(witness.openedAfterMs()), static_cast<long long>(committedMs - paintedMs),
          witness.geometry().width(), witness.geometry().height(), witness.geometry().x(), witness.geometry().y(),
          witness.screen().width(), witness.screen().height(), witness.screen().x(), witness.screen().y());

    QCOMPARE(boxes.count(), 1);
    QVERIFY2(witness.fitted(), "the box must fit on the screen");
    const QString shown = designedBoxText(utf8(huge));
    QVERIFY(boxes.texts().first() == shown);  // not QCOMPARE: it would print a million characters
    QCOMPARE(cell->colour(), colourBefore);
}

void StressTest::closingWithABadTextShowsNoBox()
{
    EditControl *cell = focusedCell();
    QVERIFY(cell);
    const Picture before = currentPicture();
    BoxAnswerer boxes;
    cell->setText(QStringLiteral("abc"));

    QVERIFY(m_window->close());
    // Everything the close posted is delivered before looking for a box.
    drainEvents();

    QCOMPARE(boxes.count(), 0);
    QVERIFY(!m_window->isVisible());
    auto *app = Application::instance();
    QVERIFY(app->errorDisplay().shutdownRequested());
    // Nothing commits any more, on any occasion.
    QTest::keyClick(cell, Qt::Key_Return);
    drainEvents();
    QCOMPARE(boxes.count(), 0);
    const Picture after = currentPicture();
    QVERIFY(after == before);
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
            if (!app.errorDisplay().shutdownRequested())
                app.terminate();  // a test failed before the window was closed
        });
    });
    std::printf("program exit code: %d\n", exitCode);
    return testResult != 0 ? testResult : exitCode;
}

#include "stress_test.moc"
