#pragma once

#include <QDialog>

class QPushButton;

namespace vz::toolkit {

class WindowSystem;

class MessageView;

// The modal error box: title, error icon, the text, "&OK" (the default button) and "Cancel" (Esc, Alt+F4
// and the close button also choose it). The text wraps anywhere in long runs and scrolls when it is taller
// than the screen allows, so every character of a long message can be read.
class ErrorBox : public QDialog
{
    Q_OBJECT

public:
    // `windowSystem` tells whether a drag can run in it and gives it an empty title; it outlives the box.
    ErrorBox(const WindowSystem &windowSystem, const QString &title, const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToScreen();

    const WindowSystem &m_windowSystem;
    QString m_text;
    MessageView *m_view = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace vz::toolkit
