#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>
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

// What differs from one window system to another, in one place. The functions here give Qt's plain
// behaviour (platform.cpp), which any Qt platform gets; a window system that needs more overrides them in
// its own source file (platform_x11.cpp, platform_windows.cpp, platform_wasm.cpp), which also defines
// current(). CMake builds
// the one source file that fits the target, or platform_other.cpp, which keeps the plain behaviour. A new
// platform is one new source file and one line in toolkit/CMakeLists.txt.
class Platform
{
public:
    virtual ~Platform() = default;

    // The platform this program is built for.
    static const Platform &current();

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

    // The running program's file, whose name titles the error box.
    virtual QString programFilePath() const;

    // An error box is about to show `text` under `title`, where the platform keeps a record of it.
    virtual void errorShown(const QString &title, const QString &text) const;
    // The error box, or another box the program opened over a window, has closed and `owner`, the window
    // that was active under it, goes on.
    virtual void errorBoxClosed(QWidget *owner) const;

    // True where a modal box can run an event loop of its own until it is answered (QDialog::exec). A web
    // page linked without nested event loops cannot: its boxes open and the program's loop goes on.
    virtual bool runsNestedEventLoops() const;
    // True where a drag of selected text can start: Qt runs an event loop of its own until the drop
    // (QDrag::exec), also inside a modal box. A web page cannot.
    virtual bool runsDragLoops() const;
    // Opens `dialog` over its parent window and lets the program's loop go on; nothing reaches the window
    // under it until it is answered. Qt's QDialog::open() by default (modal to its window).
    virtual void openModal(QDialog &dialog) const;

    // The program ends with `exitCode`, where no process exit tells anyone so.
    virtual void programEnded(int exitCode) const;

    // True where a window manager may put a new window somewhere else than asked, so the window checks its
    // place once it is first exposed and moves back to the designed one.
    virtual bool checksPlacementWhenExposed() const;

    // --- the user's files and the page's address -------------------------------------------------------

    // True where the program reads and writes the user's files by their paths: a file is chosen and saved
    // by path, and a file dropped on a window arrives as its path. A web page reaches no such file: the
    // browser hands over the contents of a file the user chose, and takes a saved file as a download.
    virtual bool reachesUserFiles() const;

    // A file the user chose to open.
    struct ChosenFile
    {
        // Its name without its folder, as messages name it.
        QString name;
        // Where the program reaches the user's files: its path, which the caller reads (and may measure
        // before it reads). Empty where the browser hands over the contents instead.
        QString path;
        QByteArray contents;
    };
    // Lets the user choose one file to open among those `nameFilter` lists ("Pictures (*.png *.jpg)"), in
    // a chooser titled `title` over `parent` that lets the program's loop go on. Calls `chosen` once a
    // file is chosen; nothing when the user cancels.
    virtual void chooseFileToOpen(QWidget &parent, const QString &title, const QString &nameFilter,
                                  std::function<void(const ChosenFile &)> chosen) const;
    // Lets the user name a file to save, in a box titled `title` over `parent` that lets the program's
    // loop go on; `nameFilters` lists the formats, one a filter ("PNG picture (*.png);;BMP picture
    // (*.bmp)"), and `suggestedName` comes first. Calls `chosen` with the path, or only the file's name
    // where the program reaches no files (offerDownload takes the file then); nothing when the user
    // cancels.
    virtual void chooseFileToSave(QWidget &parent, const QString &title, const QString &nameFilters,
                                  const QString &suggestedName, std::function<void(const QString &)> chosen) const;
    // Hands a whole file to the browser, which saves it as a download named `fileName`. Nothing where the
    // program writes its files itself.
    virtual void offerDownload(const QByteArray &contents, const QString &fileName) const;

    // The address of the page the program runs in, where it runs in one (a web page); nullopt elsewhere.
    virtual std::optional<QUrl> pageAddress() const;
    // Puts `fragment` after the "#" of the page's address, in place: no reload and no new entry in the
    // browser's history. Nothing where there is no page.
    virtual void setPageAddressFragment(const QString &fragment) const;
};

} // namespace vz::toolkit
