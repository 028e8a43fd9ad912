#pragma once

// Shared by the start-up probes of the program and of the bare window, so both are measured alike.
//
// Prints "first-frame-ns <CLOCK_MONOTONIC>" once the window's first frame has been painted and handed to
// the window system, then quits; "mark-ns <name> <CLOCK_MONOTONIC>" for the steps of start-up before it; with "--idle <seconds>" it first stays that long doing nothing and prints
// what arrived meanwhile: wake-ups of the event loop, timer events and all events, with the receivers of
// the timer events.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

class FrameProbe : public QObject
{
public:
    FrameProbe(int argc, char **argv)
    {
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::strcmp(argv[i], "--idle") == 0)
                m_idleMs = int(std::atof(argv[i + 1]) * kMsPerSecond);
        }
        m_idleEnd.setSingleShot(true);
        connect(&m_idleEnd, &QTimer::timeout, this, &FrameProbe::finishIdle);
    }

    void watch(QWidget *window)
    {
        m_window = window;
        window->installEventFilter(this);
    }

    static long long monotonicNs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
    }

    // A step of start-up done, so the figures show where the time goes.
    static void mark(const char *step) { std::printf("mark-ns %s %lld\n", step, monotonicNs()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_counting && watched != &m_idleEnd) {
            ++m_events;
            if (event->type() == QEvent::Timer) {
                ++m_timers;
                ++m_timerReceivers[QString::fromLatin1(watched->metaObject()->className())];
            }
        } else if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // The whole window is painted and flushed within this paint cycle; the next turn of the loop
            // comes after it.
            QTimer::singleShot(0, this, &FrameProbe::framePainted);
        }
        return false;
    }

private:
    static constexpr int kMsPerSecond = 1000;
    static constexpr long long kNsPerSecond = 1000000000LL;

    void framePainted()
    {
        std::printf("first-frame-ns %lld\n", monotonicNs());
        std::fflush(stdout);
        if (m_idleMs <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_counting = true;
        qApp->installEventFilter(this);
        auto *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++m_wakeUps; });
        m_idleEnd.start(m_idleMs);
    }

    void finishIdle()
    {
        m_counting = false;
        // The probe's own timer woke the loop once to end the count.
        std::printf("idle-ms %d\nidle-wakeups %d\nidle-timer-events %d\nidle-events %d\n", m_idleMs,
                    m_wakeUps > 0 ? m_wakeUps - 1 : 0, m_timers, m_events);
        for (auto it = m_timerReceivers.cbegin(); it != m_timerReceivers.cend(); ++it)
            std::printf("idle-timer-receiver %s %d\n", qPrintable(it.key()), it.value());
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    QWidget *m_window = nullptr;
    QTimer m_idleEnd;
    QMap<QString, int> m_timerReceivers;
    int m_idleMs = 0;
    int m_wakeUps = 0;
    int m_timers = 0;
    int m_events = 0;
    bool m_painted = false;
    bool m_counting = false;
};
