/*
 * Takes over the application's error display from construction to destruction, so the Application
 * must exist at both moments; the answer callback runs inside present(), before it returns.
 */
#include "recordingpresenter.h"

using namespace vz::toolkit;

RecordingPresenter::RecordingPresenter(bool answerOk) : m_answerOk(answerOk)
{
    Application::instance()->errorDisplay().setPresenter(this);
}

RecordingPresenter::~RecordingPresenter() { Application::instance()->errorDisplay().setPresenter(nullptr); }

void RecordingPresenter::present(const QString &title, const QString &text, QWidget *parent, Answered answered)
{
    m_titles.append(title);
    m_texts.append(text);
    m_parents.append(parent);
    answered(m_answerOk);
}
