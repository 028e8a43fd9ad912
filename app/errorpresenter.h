#pragma once

class QString;
class QWidget;

// How the application's error display puts a message in front of the user. The program uses the modal
// error box (ErrorBoxPresenter); tests may put in a presenter of their own that records the messages.
class ErrorPresenter
{
public:
    virtual ~ErrorPresenter() = default;

    // Shows `text` under `title` over `parent` and waits for the answer: true for OK, false for Cancel.
    virtual bool present(const QString &title, const QString &text, QWidget *parent) = 0;
};
