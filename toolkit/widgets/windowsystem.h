#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QAbstractNativeEventFilter;
class QDialog;
class QWidget;

namespace vz::toolkit {

// The window system the program runs on, and the process it runs in: the environment at start-up, keys,
// frames and places, modal boxes and the keyboard after them, the program's file and its end. The functions
// here give Qt's plain behaviour (windowsystem.cpp), which any Qt platform gets; a platform whose window
// system needs more overrides them in its own source file (platform.h).
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // Start-up, before the application object exists: the platform plugin to prefer when the user names
    // none, and the environment the program's libraries read. The placement options are already taken out
    // of argv.
    virtual void prepareEnvironment(int argc, char **argv) const;

    // The characters that end a folder in the executable's path, as the operating system writes it.
    virtual std::string_view folderSeparators() const;

    // Asks the window system to report a held key as repeated presses and one release at the end. On X11
    // a held key otherwise arrives as release/press pairs that Qt does not always mark as repeats, and an
    // edit commits on every Enter release. Elsewhere repeats already come as presses.
    virtual void requestPressOnlyKeyRepeat() const;

    // The keys held down at this moment, by native scan code, where the window system can tell.
    using KeyCodeSet = std::bitset<256>;
    virtual std::optional<KeyCodeSet> keyCodesDownNow() const;

    // Calls `regained` each time the window system hands the keyboard focus to one of the program's
    // windows, where a key let go while another window had the focus sent its release there. Returns the
    // native event filter, installed on the running application and removed when destroyed; nullptr where
    // the window system loses no releases this way.
    virtual std::unique_ptr<QAbstractNativeEventFilter> watchKeyboardFocus(std::function<void()> regained) const;

    // Gives a shown top-level window an empty title in its window system. Qt never leaves a title empty:
    // it shows the application's name instead, which is not what an empty title says.
    virtual void clearNativeTitle(QWidget &window) const;

    // A fixed frame: a window the user may not resize, while it can still be minimised and maximised.
    // Runs once before the window is first shown, with the outer corner the design asks for: the native
    // window may be created here and its frame set up. True when it moved the window to put the corner
    // the window system reports at that place.
    virtual bool prepareFixedFrame(QWidget &window, QPoint designPosition) const;
    // The client area's place on the screen and its size as the window system has them now, where it can
    // tell. Qt takes a requested geometry as granted at once, while a window manager may have ignored it.
    virtual std::optional<QRect> windowSystemGeometry(const QWidget &window) const;
    // True where a window manager may put a new window somewhere else than asked, so the window checks its
    // place once it is first exposed and moves back to the designed one.
    virtual bool checksPlacementWhenExposed() const;

    // The running program's file, whose name titles the error box.
    virtual QString programFilePath() const;

    // An error box is about to show `text` under `title`, where the platform keeps a record of it.
    virtual void errorShown(const QString &title, const QString &text) const;

    // True where a modal box can run an event loop of its own until it is answered (QDialog::exec). A web
    // page linked without nested event loops cannot: its boxes open and the program's loop goes on.
    virtual bool runsNestedEventLoops() const;
    // True where a drag of selected text can start: Qt runs an event loop of its own until the drop
    // (QDrag::exec), also inside a modal box. A web page cannot.
    virtual bool runsDragLoops() const;
    // Opens `dialog` over its parent window and lets the program's loop go on; nothing reaches the window
    // under it until it is answered. Qt's QDialog::open() by default (modal to its window).
    virtual void openModal(QDialog &dialog) const;
    // A modal box the program opened over a window (modalbox.h) has closed, and `owner`, the window under
    // it, goes on.
    virtual void modalBoxClosed(QWidget *owner) const;

    // `control` was given a new accessible name or description (QWidget::setAccessibleName and
    // setAccessibleDescription). Desktop screen readers ask Qt for them; where the window system mirrors
    // the controls for screen readers without taking them from Qt (a web page with Qt 6.8), it gives them
    // to the mirror.
    virtual void accessibleTextChanged(const QWidget &control) const;

    // The program ends with `exitCode`, where no process exit tells anyone so. Said once (programend.h).
    virtual void programEnded(int exitCode) const;
};

} // namespace vz::toolkit
