// In-process figures, with Google Benchmark: one commit with the repaint of its cell and square, the parse
// of a short text, and the error box of a one-million-character text (pasting it, painting the cell,
// opening the box). Every figure is wall-clock time: painting ends in the window system.

#include "windowfixture.h"

#include "toolkit/core/intparse.h"
#include "toolkit/widgets/errorbox.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QScreen>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

using namespace vz::toolkit;

namespace {

constexpr int kHugeTextLength = 1000000;
constexpr double kNsPerSecond = 1e9;

std::unique_ptr<OpenWindow> g_window;

EditControl *benchCell() { return g_window->cell(45); }

// Enter in a cell holding two levels in turn, odd and even, so the cell and its square both change every
// time; then both are repainted at once instead of on the next turn of the event loop.
void commitWithRepaint(benchmark::State &state)
{
    EditControl *cell = benchCell();
    ShapeControl *square = g_window->square(45);
    static const std::array<QString, 2> kLevels = {QStringLiteral("77"), QStringLiteral("78")};
    std::size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cell->setText(kLevels[turn++ % kLevels.size()]);
        state.ResumeTiming();
        QTest::keyPress(cell, Qt::Key_Return);
        QTest::keyRelease(cell, Qt::Key_Return);
        cell->repaint();
        square->repaint();
    }
}
BENCHMARK(commitWithRepaint)->UseRealTime()->Unit(benchmark::kMicrosecond);

void parseShortText(benchmark::State &state, std::string_view text)
{
    for (auto _ : state) {
        std::optional<std::int32_t> value = tryParseInt(text);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_CAPTURE(parseShortText, decimal, std::string_view("240"));
BENCHMARK_CAPTURE(parseShortText, hex, std::string_view("-$FF"));
BENCHMARK_CAPTURE(parseShortText, binary_after_blanks, std::string_view("  %10110"));
BENCHMARK_CAPTURE(parseShortText, malformed, std::string_view("12a"));

// Notes when the error box has painted its first frame, and answers it then.
class BoxClock : public QObject
{
public:
    BoxClock() { qApp->installEventFilter(this); }
    ~BoxClock() override { qApp->removeEventFilter(this); }

    void start()
    {
        m_openedNs = -1;
        m_clock.start();
    }
    qint64 openedNs() const { return m_openedNs; }
    // The box's frame and the screen's free area when it was first painted.
    QRect frame() const { return m_frame; }
    QRect screen() const { return m_screen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_openedNs < 0) {
            if (auto *box = qobject_cast<ErrorBox *>(watched)) {
                m_openedNs = m_clock.nsecsElapsed();
                m_frame = box->frameGeometry();
                m_screen = box->screen()->availableGeometry();
                QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_openedNs = -1;
    QRect m_frame;
    QRect m_screen;
};

const QString &hugeText()
{
    static const QString text = QString(kHugeTextLength, QLatin1Char('7'));
    return text;
}

void hugeTextPaste(benchmark::State &state)
{
    EditControl *cell = benchCell();
    for (auto _ : state) {
        cell->selectAll();
        cell->insert(hugeText());
        state.PauseTiming();
        cell->setText(QStringLiteral("1"));
        state.ResumeTiming();
    }
}
BENCHMARK(hugeTextPaste)->UseRealTime()->Unit(benchmark::kMillisecond);

void hugeTextCellRepaint(benchmark::State &state)
{
    EditControl *cell = benchCell();
    cell->setText(hugeText());
    for (auto _ : state) {
        cell->update();
        cell->repaint();
    }
    cell->setText(QStringLiteral("1"));
}
BENCHMARK(hugeTextCellRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

// From the release of Enter to the error box's first painted frame.
void hugeTextBoxOpen(benchmark::State &state)
{
    EditControl *cell = benchCell();
    BoxClock clock;
    cell->setText(hugeText());
    for (auto _ : state) {
        QTest::keyPress(cell, Qt::Key_Return);
        clock.start();
        QTest::keyRelease(cell, Qt::Key_Return);
        if (clock.openedNs() < 0) {
            state.SkipWithError("no error box was painted");
            break;
        }
        state.SetIterationTime(double(clock.openedNs()) / kNsPerSecond);
        g_window->reactivate();
    }
    state.counters["box_fits_screen"] = clock.screen().contains(clock.frame()) ? 1 : 0;
    state.counters["box_width"] = clock.frame().width();
    state.counters["box_height"] = clock.frame().height();
    state.counters["screen_width"] = clock.screen().width();
    state.counters["screen_height"] = clock.screen().height();
    cell->setText(QStringLiteral("1"));
}
BENCHMARK(hugeTextBoxOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char *argv[])
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    app.initialize();
    g_window = std::make_unique<OpenWindow>();
    if (!QTest::qWaitForWindowExposed(g_window->window(), windowDeadlineMs())) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();
    return 0;
}
