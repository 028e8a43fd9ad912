#pragma once

#include "toolkit/widgets/application.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// Stands in for the error box while it lives: every message the application's error display would show
// is recorded and answered at once, without a modal loop. Tests that are about the box itself keep the
// real one (BoxAnswerer).
class RecordingPresenter : public vz::toolkit::ErrorPresenter
{
public:
    explicit RecordingPresenter(bool answerOk = true);
    ~RecordingPresenter() override;

    RecordingPresenter(const RecordingPresenter &) = delete;
    RecordingPresenter &operator=(const RecordingPresenter &) = delete;

    void present(const QString &title, const QString &text, QWidget *parent, Answered answered) override;

    int count() const { return int(m_titles.size()); }
    const QStringList &titles() const { return m_titles; }
    const QStringList &texts() const { return m_texts; }
    // The window each message was shown over, as the box would have been.
    const QList<QPointer<QWidget>> &parents() const { return m_parents; }

private:
    bool m_answerOk = true;
    QStringList m_titles;
    QStringList m_texts;
    QList<QPointer<QWidget>> m_parents;
};
