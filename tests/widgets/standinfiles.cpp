/*
 * Turns the program's file requests into callbacks that wait until a test runs them. A request
 * stores its callback in a member, mutable because the interface is const, and chooseToOpen,
 * nameToSave or dropOnPage later runs it. A second request of the same kind replaces the one still
 * waiting.
 */
#include "standinfiles.h"

#include <QFileInfo>

#include <utility>

StandInFiles::StandInFiles(const vz::toolkit::WindowSystem &windowSystem) : UserFiles(windowSystem) {}

StandInFiles::StandInFiles(const vz::toolkit::WindowSystem &windowSystem, const QUrl &page)
    : UserFiles(windowSystem), m_page(page)
{
}

void StandInFiles::chooseFileToOpen(QWidget & /*parent*/, const QString & /*title*/, const QString & /*nameFilter*/,
                                    std::function<void(const ChosenFile &)> chosen) const
{
    m_toOpen = std::move(chosen);
}

void StandInFiles::chooseFileToSave(QWidget & /*parent*/, const QString & /*title*/, const QString & /*nameFilters*/,
                                    const QString & /*suggestedName*/,
                                    std::function<void(const QString &)> chosen) const
{
    m_toSave = std::move(chosen);
}

void StandInFiles::offerDownload(const QByteArray &contents, const QString &fileName) const
{
    m_downloads.append({fileName, contents});
}

void StandInFiles::takeDroppedFiles(QWidget & /*window*/, qint64 mostBytes, std::function<bool(QPoint)> takesAt,
                                    std::function<void(QPoint, const ChosenFile &)> dropped) const
{
    m_mostDroppedBytes = mostBytes;
    m_takesDropAt = std::move(takesAt);
    m_dropped = std::move(dropped);
}

bool StandInFiles::dropOnPage(QPoint at, const ChosenFile &file)
{
    // Not emptied after use, unlike the chooser callbacks, so one registration serves repeated
    // drops. The empty check comes first because calling an empty std::function throws.
    if (!m_takesDropAt || !m_takesDropAt(at))
        return false;
    m_dropped(at, file);
    return true;
}

void StandInFiles::setPageAddressFragment(const QString &fragment) const
{
    // Changes the stored address that pageAddress() returns; without a page it does nothing.
    if (m_page)
        m_page->setFragment(fragment);
}

bool StandInFiles::chooseToOpen(const QString &path)
{
    // Chosen once: the chooser has closed by the time the program hears of the file.
    if (const auto chosen = std::exchange(m_toOpen, nullptr)) {
        chosen({QFileInfo(path).fileName(), path, {}, std::nullopt, {}});
        return true;
    }
    return false;
}

bool StandInFiles::chooseToOpen(const QString &name, const QByteArray &contents)
{
    // Emptied before the call, so a callback that asks for another file can store its new request
    // without losing it afterwards.
    if (const auto chosen = std::exchange(m_toOpen, nullptr)) {
        chosen({name, QString(), contents, std::nullopt, {}});
        return true;
    }
    return false;
}

bool StandInFiles::nameToSave(const QString &pathOrName)
{
    if (const auto chosen = std::exchange(m_toSave, nullptr)) {
        chosen(pathOrName);
        return true;
    }
    return false;
}
