#pragma once

#include "toolkit/widgets/userfiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Stands in for the platform's way to the user's files, so that a test answers the file chooser, the save
// chooser and the download as a user would, without Qt's file dialog: each request the program makes waits
// until the test answers it. Files are reached by their paths, as on the desktop, or only through the
// chooser and downloads, as on a web page, which also has an address.
class StandInFiles : public vz::toolkit::UserFiles
{
public:
    // A desktop's files.
    explicit StandInFiles(const vz::toolkit::WindowSystem &windowSystem);
    // A web page's files, at the address `page`.
    StandInFiles(const vz::toolkit::WindowSystem &windowSystem, const QUrl &page);

    bool reachesUserFiles() const override { return !m_page; }
    void chooseFileToOpen(QWidget &parent, const QString &title, const QString &nameFilter,
                          std::function<void(const ChosenFile &)> chosen) const override;
    void chooseFileToSave(QWidget &parent, const QString &title, const QString &nameFilters,
                          const QString &suggestedName, std::function<void(const QString &)> chosen) const override;
    void offerDownload(const QByteArray &contents, const QString &fileName) const override;
    void takeDroppedFiles(QWidget &window, qint64 mostBytes, std::function<bool(QPoint)> takesAt,
                          std::function<void(QPoint, const ChosenFile &)> dropped) const override;
    std::optional<QUrl> pageAddress() const override { return m_page; }
    void setPageAddressFragment(const QString &fragment) const override;

    // The user chooses the file at `path` in the chooser the program opened; false when none is open.
    bool chooseToOpen(const QString &path);
    // The user chooses a file that the browser hands over whole: its name and contents.
    bool chooseToOpen(const QString &name, const QByteArray &contents);
    // Where the program takes files dropped on the page: the user drops `file` at `at`, a point of the
    // window, handed over as the browser hands it (unread when larger than the program takes). False when
    // the program takes no drop there, as the pointer would show.
    bool dropOnPage(QPoint at, const ChosenFile &file);
    // The most bytes the program takes of a file dropped on the page; 0 before it takes any.
    qint64 mostDroppedBytes() const { return m_mostDroppedBytes; }
    // The user names the file to save: its path, or a download's name; false when no chooser is open.
    bool nameToSave(const QString &pathOrName);

    struct Download
    {
        QString name;
        QByteArray contents;
    };
    // The files handed over as downloads, in order.
    const QList<Download> &downloads() const { return m_downloads; }

private:
    mutable std::optional<QUrl> m_page;
    mutable std::function<void(const ChosenFile &)> m_toOpen;
    mutable std::function<void(const QString &)> m_toSave;
    mutable QList<Download> m_downloads;
    mutable qint64 m_mostDroppedBytes = 0;
    mutable std::function<bool(QPoint)> m_takesDropAt;
    mutable std::function<void(QPoint, const ChosenFile &)> m_dropped;
};
