#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace vz::toolkit {

class EditControl;
class ErrorDisplay;
class ShapeControl;

// Decides when an edit of a window commits, that is, when its editing-done handler runs, and takes the
// result. The controls only say what happened; this is the one place that turns it into commits:
//   - an Enter key let go in an edit whose press came there: the edit commits, and its whole text is
//     selected when the commit succeeded;
//   - the focus moving from an edit to another edit of the window while the window is active: the edit
//     left commits before the next is entered;
//   - a press of any mouse button on a shape: the edit that holds the window's focus commits;
//   - the program writing new texts into edits, as the hiding lab's actions do (commitWritten).
// Nothing else commits: not the window losing or regaining the activation (an error box, another window),
// nor a press on the ground or on the edit that has the focus.
//
// It also keeps the window's activation in step with the window system's input, which the occasions
// above rely on: input that reaches the window while Qt does not count it active makes it active first,
// and an edit entered by the click that activated the window lets the edit left behind commit.
class CommitCoordinator : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    // `errors` shows what a handler lets escape.
    CommitCoordinator(QWidget &window, ErrorDisplay &errors);

    // An edit of the window and its editing-done handler (none: a commit does nothing).
    void addEdit(EditControl *edit, Handler editingDone);
    void addShape(ShapeControl *shape);

    // The window is shown: input from the window system reaches it from now on.
    void watchWindowSystemInput();

    // The program writes new texts into edits of the window, as the user would type them: each edit takes
    // its text and commits, in turn; then the edit that holds the window's focus has its whole text
    // selected, as after a commit by Enter, so that typing replaces it. Stops at the first commit that
    // fails. True when every one committed.
    using WrittenText = std::pair<EditControl *, QString>;
    bool commitWritten(const QList<WrittenText> &texts);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the edit's handler; true when it ran to its end.
    bool commit(EditControl *edit);
    void keyReleased(EditControl *edit, int key);
    void focusLeaving(EditControl *edit, Qt::FocusReason reason);
    void shapePressed();
    void entered(EditControl *edit, Qt::FocusReason reason);
    void repairActivation();

    QWidget &m_window;
    ErrorDisplay &m_errors;
    QHash<EditControl *, Handler> m_editingDone;
    QPointer<EditControl> m_enteredEdit;
};

} // namespace vz::toolkit
