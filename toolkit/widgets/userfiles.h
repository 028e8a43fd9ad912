#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace vz::toolkit {

class WindowSystem;

// How the program reaches the user's files, and the address of the page it runs in. The functions here
// give Qt's plain behaviour (userfiles.cpp): files reached by their paths, chosen in Qt's file dialogs, and
// no page; a platform that differs overrides them in its own source file (platform.h).
class UserFiles
{
public:
    // The file dialogs open over their window through `windowSystem`, which outlives this.
    explicit UserFiles(const WindowSystem &windowSystem);
    virtual ~UserFiles() = default;

    UserFiles(const UserFiles &) = delete;
    UserFiles &operator=(const UserFiles &) = delete;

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
        // Where the browser tells a file's size before it hands over its contents (a file dropped on a page):
        // that size, when it is larger than the caller takes; the contents are then not read, and empty.
        std::optional<qint64> unreadSize;
        // Why the browser could not hand over the contents, where it could not; empty otherwise.
        QString readFailure;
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

    // Where a file dropped on a window reaches the program as its contents rather than its path (a web page,
    // where Qt's drag events would carry no path the program could measure first): takes the files dropped
    // on `window` from here on. While one file is dragged over the window, `takesAt` says whether a drop at
    // that point (in the window's coordinates) would be taken, which the pointer shows; a drop there calls
    // `dropped` with the point and the file, read only when its size, as the browser tells it before
    // reading, is at most `mostBytes`. Several files at once are not taken, nor a drop while a box or a
    // menu is open. Nothing where dropped files arrive as Qt's drag events with their paths.
    virtual void takeDroppedFiles(QWidget &window, qint64 mostBytes, std::function<bool(QPoint)> takesAt,
                                  std::function<void(QPoint, const ChosenFile &)> dropped) const;

    // The address of the page the program runs in, where it runs in one (a web page); nullopt elsewhere.
    virtual std::optional<QUrl> pageAddress() const;
    // Puts `fragment` after the "#" of the page's address, in place: no reload and no new entry in the
    // browser's history. Nothing where there is no page.
    virtual void setPageAddressFragment(const QString &fragment) const;

protected:
    const WindowSystem &windowSystem() const { return m_windowSystem; }

private:
    const WindowSystem &m_windowSystem;
};

} // namespace vz::toolkit
