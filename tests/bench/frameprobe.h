#pragma once

// Shared by the start-up probes of the program, the bare window and the floor window, so all are measured
// alike.
//
// Prints "first-frame-ns <CLOCK_MONOTONIC>" once the window's first frame has been painted and handed to
// the window system, then quits; "mark-ns <name> <CLOCK_MONOTONIC>" for the steps of start-up before it.
// With "--idle <seconds>" it first stays that long doing nothing and prints what arrived meanwhile:
// wake-ups of the event loop, timer events and all events, with the receivers of the timer events.
// With "--activations <pairs>" it first leaves the window for another one and comes back that many times,
// as Alt+Tab or a message box does, and prints the time of each pair ("activation-pair-ns") and the paint
// events the watched window's widgets received meanwhile ("activation-paints"): of them those of line edits
// ("activation-edit-paints"), those that covered a whole line edit ("activation-whole-edits") and the
// pixels they covered ("activation-edit-pixels"). Overlapping neighbours of a repainted edit are painted
// again where they lie over it.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMap>
#include <QObject>
#include <QPaintEvent>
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
            else if (std::strcmp(argv[i], "--activations") == 0)
                m_pairsLeft = std::atoi(argv[i + 1]);
        }
        m_idleEnd.setSingleShot(true);
        connect(&m_idleEnd, &QTimer::timeout, this, &FrameProbe::finishIdle);
        m_activationDeadline.setSingleShot(true);
        m_activationDeadline.setInterval(kActivationTimeoutMs);
        connect(&m_activationDeadline, &QTimer::timeout, this, &FrameProbe::activationTimedOut);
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
        if (m_activating) {
            watchActivation(watched, event);
        } else if (m_counting && watched != &m_idleEnd) {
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

    void customEvent(QEvent *event) override
    {
        if (event->type() == kSettledEvent)
            activationSettled();
    }

private:
    static constexpr int kMsPerSecond = 1000;
    static constexpr long long kNsPerSecond = 1000000000LL;
    static constexpr int kActivationTimeoutMs = 10000;
    static constexpr QSize kOtherWindowSize{120, 80};
    static inline const QEvent::Type kSettledEvent = QEvent::Type(QEvent::registerEventType());

    void framePainted()
    {
        std::printf("first-frame-ns %lld\n", monotonicNs());
        std::fflush(stdout);
        if (m_pairsLeft > 0) {
            startActivations();
            return;
        }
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

    // Another top-level window beside the watched one, away from it so that showing it uncovers nothing.
    // Showing it activates it; that first change and the return only prepare the pairs and are not counted.
    void startActivations()
    {
        m_other = new QWidget(nullptr, Qt::Window);
        m_other->setAttribute(Qt::WA_DeleteOnClose);
        m_other->setWindowTitle(QStringLiteral("another window"));
        m_other->resize(kOtherWindowSize);
        m_other->move(0, 0);
        m_activating = true;
        m_window->removeEventFilter(this);  // the application-wide filter sees its events once
        qApp->installEventFilter(this);
        if (m_window->isActiveWindow()) {
            showOther();
        } else {
            m_expectActive = true;  // the window manager has not activated the new window yet
            m_window->activateWindow();
            m_activationDeadline.start();
        }
    }

    void showOther()
    {
        m_expectActive = false;
        m_other->show();
        m_other->activateWindow();
        m_activationDeadline.start();
    }

    void watchActivation(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (watched == m_window && (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) &&
            (type == QEvent::WindowActivate) == m_expectActive && !m_changeSeen) {
            m_changeSeen = true;
            // Repaints asked for while the window handles the change are queued at low priority; an event
            // queued after them, once the change is handled, arrives when they are done.
            QTimer::singleShot(0, this, [this] {
                QCoreApplication::postEvent(this, new QEvent(kSettledEvent), Qt::LowEventPriority);
            });
        } else if (type == QEvent::Paint && m_pairsDone >= 0 && m_window) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == m_window || m_window->isAncestorOf(widget))) {
                ++m_activationPaints;
                if (qobject_cast<QLineEdit *>(widget)) {
                    ++m_activationEditPaints;
                    const QRect painted = static_cast<QPaintEvent *>(event)->rect();
                    m_activationEditPixels += qint64(painted.width()) * painted.height();
                    if (painted.contains(widget->rect()))
                        ++m_activationWholeEdits;
                }
            }
        }
    }

    void activationSettled()
    {
        m_changeSeen = false;
        m_activationDeadline.stop();
        const long long now = monotonicNs();
        if (m_expectActive && !m_other->isVisible()) {
            showOther();
            return;
        }
        if (m_expectActive) {
            // A pair is done: left and back again.
            if (m_pairsDone >= 0) {
                std::printf("activation-pair-ns %lld\n", now - m_pairStartNs);
                --m_pairsLeft;
            }
            ++m_pairsDone;
            if (m_pairsLeft <= 0) {
                finishActivations();
                return;
            }
            m_pairStartNs = monotonicNs();
            m_expectActive = false;
            m_other->activateWindow();
        } else {
            m_expectActive = true;
            m_window->activateWindow();
        }
        m_activationDeadline.start();
    }

    void finishActivations()
    {
        m_activating = false;
        qApp->removeEventFilter(this);
        std::printf("activation-pairs %d\nactivation-paints %d\nactivation-edit-paints %d\n"
                    "activation-whole-edits %d\nactivation-edit-pixels %lld\n",
                    m_pairsDone, m_activationPaints, m_activationEditPaints, m_activationWholeEdits,
                    m_activationEditPixels);
        std::fflush(stdout);
        m_other->close();
        QCoreApplication::quit();
    }

    void activationTimedOut()
    {
        std::printf("activation-timeout after %d pairs, waiting for the window to become %s\n", m_pairsDone,
                    m_expectActive ? "active" : "inactive");
        std::fflush(stdout);
        m_other->close();
        QCoreApplication::quit();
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
    QWidget *m_other = nullptr;
    QTimer m_idleEnd;
    QTimer m_activationDeadline;
    long long m_pairStartNs = 0;
    int m_pairsLeft = 0;
    int m_pairsDone = -1;  // the first change, to the other window, prepares the pairs
    int m_activationPaints = 0;
    int m_activationEditPaints = 0;
    int m_activationWholeEdits = 0;  // paint events that covered the whole line edit
    qint64 m_activationEditPixels = 0;
    bool m_activating = false;
    bool m_expectActive = false;
    bool m_changeSeen = false;
    QMap<QString, int> m_timerReceivers;
    int m_idleMs = 0;
    int m_wakeUps = 0;
    int m_timers = 0;
    int m_events = 0;
    bool m_painted = false;
    bool m_counting = false;
};
