#include "lab/hidinglab.h"

#include "lab/files/picturefiles.h"
#include "lab/files/picturelink.h"
#include "lab/rules/celllevels.h"
#include "lab/rules/hiding.h"
#include "toolkit/core/guard.h"
#include "toolkit/widgets/commitcoordinator.h"
#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/modalbox.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QtDebug>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vz::lab {

using toolkit::EditControl;
using toolkit::UserFiles;

namespace {

// The actions' names, which the menus show and screen readers say. The dots say that the action asks for
// more before it acts; the boxes an action opens bear its name without them.
const QString kOpenName = QStringLiteral("Open a picture\u2026");
const QString kHidePictureName = QStringLiteral("Hide a picture\u2026");
const QString kHideMessageName = QStringLiteral("Hide a message\u2026");
const QString kReadName = QStringLiteral("Read the hidden message");
const QString kSaveName = QStringLiteral("Save the picture\u2026");
const QString kCopyLinkName = QStringLiteral("Copy a link to this picture");
constexpr QChar kAsksForMore(0x2026);

// The name a saved picture is offered under; its ending chooses the format.
const QString kSuggestedName = QStringLiteral("picture.png");

QString titleOf(const QString &name)
{
    return name.endsWith(kAsksForMore) ? name.chopped(1) : name;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The picture in a chosen file: read from its path, whose size is measured first, or from the contents the
// browser handed over.
Result<LevelGrid> pictureIn(const UserFiles::ChosenFile &file)
{
    return file.path.isEmpty() ? openPictureBytes(file.contents) : openPictureFile(file.path);
}

UserFiles::ChosenFile fileAt(const QString &path)
{
    return {QFileInfo(path).fileName(), path, {}};
}

// The formats a picture is saved in, one a filter, after a first that takes them all: a name typed with any
// of their endings keeps it, where a Windows dialog would add the chosen filter's ending to one it does not
// list ("lesson.jpg.png").
QString saveFilters()
{
    const QString each = saveNameFilter();
    static const QRegularExpression pattern(QStringLiteral("\\*\\.\\w+"));
    QStringList all;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(each))
        all << match.captured();
    return QStringLiteral("Pictures (%1);;%2").arg(all.join(QLatin1Char(' ')), each);
}

} // namespace

HidingLab::HidingLab(QWidget &window, CellAt cellAt, toolkit::CommitCoordinator &commits,
                     const toolkit::WindowSystem &windowSystem, const UserFiles &userFiles)
    : m_window(window),
      m_cellAt(std::move(cellAt)),
      m_commits(commits),
      m_windowSystem(windowSystem),
      m_userFiles(userFiles)
{
    m_open = action(kOpenName, &HidingLab::chooseAndOpen);
    m_open->setShortcut(QKeySequence::Open);
    m_hidePicture = action(kHidePictureName, &HidingLab::chooseAndHide);
    m_hideMessage = action(kHideMessageName, &HidingLab::askForMessage);
    m_read = action(kReadName, &HidingLab::readMessage);
    m_save = action(kSaveName, &HidingLab::chooseWhereToSave);
    m_save->setShortcut(QKeySequence::Save);
    if (m_userFiles.pageAddress())
        m_copyLink = action(kCopyLinkName, &HidingLab::copyLink);
}

HidingLab::~HidingLab() = default;

bool HidingLab::opensDroppedFiles() const { return m_userFiles.reachesUserFiles(); }

QAction *HidingLab::action(const QString &text, void (HidingLab::*perform)())
{
    auto *made = new QAction(text, this);
    connect(made, &QAction::triggered, this,
            [this, perform, title = titleOf(text)] { runStep(title, [this, perform] { (this->*perform)(); }); });
    return made;
}

QList<QAction *> HidingLab::actions() const
{
    // Bringing a picture in, hiding and reading, taking it out.
    QList<QAction *> list{m_open, m_hidePicture, m_hideMessage, m_read, m_save};
    if (m_copyLink)
        list << m_copyLink;
    return list;
}

void HidingLab::popUpMenu(const QPoint &globalPos)
{
    // Made at its first use and kept: a screen reader that met its items once knows them again.
    if (!m_menu) {
        m_menu = new QMenu(&m_window);
        m_menu->addActions(actions());
    }
    m_menu->popup(globalPos);
}

template <typename Step>
void HidingLab::runStep(const QString &title, Step &&step) noexcept
{
    toolkit::runGuarded(std::forward<Step>(step), [&](const std::optional<std::string> &message) {
        const QString fault = message ? QString::fromStdString(*message) : QStringLiteral("an unknown fault");
        tell(title, QStringLiteral("The action stopped: %1").arg(fault), true);
    });
}

template <typename Answer>
std::function<void(const Answer &)> HidingLab::onAnswer(const QString &title,
                                                       void (HidingLab::*step)(const Answer &))
{
    return [lab = QPointer<HidingLab>(this), title, step](const Answer &answer) {
        if (lab)
            lab->runStep(title, [&] { (lab.data()->*step)(answer); });
    };
}

// --- opening and hiding a picture ------------------------------------------------------------------------

void HidingLab::chooseAndOpen()
{
    m_userFiles.chooseFileToOpen(m_window, titleOf(kOpenName), openNameFilter(),
                                 onAnswer(titleOf(kOpenName), &HidingLab::open));
}

void HidingLab::openPictureAt(const QString &path)
{
    runStep(titleOf(kOpenName), [&] { open(fileAt(path)); });
}

void HidingLab::open(const ChosenFile &file)
{
    const Result<LevelGrid> picture = pictureIn(file);
    if (!picture) {
        refuse(titleOf(kOpenName), QStringLiteral("%1 cannot be opened.").arg(quoted(file.name)),
               picture.error().reason);
        return;
    }
    show(*picture);
}

void HidingLab::chooseAndHide()
{
    const QString title = titleOf(kHidePictureName);
    // The cells are read before the user goes looking for a picture, and once more when it comes.
    if (!cellLevels(title, QStringLiteral("No picture can be hidden in the cells.")))
        return;
    m_userFiles.chooseFileToOpen(m_window, title, openNameFilter(), onAnswer(title, &HidingLab::hide));
}

void HidingLab::hidePictureAt(const QString &path)
{
    runStep(titleOf(kHidePictureName), [&] { hide(fileAt(path)); });
}

void HidingLab::hide(const ChosenFile &file)
{
    const QString title = titleOf(kHidePictureName);
    const QString failure = QStringLiteral("%1 cannot be hidden in the cells.").arg(quoted(file.name));
    const std::optional<LevelGrid> levels = cellLevels(title, failure);
    if (!levels)
        return;
    const Result<LevelGrid> picture = pictureIn(file);
    if (!picture) {
        refuse(title, failure, picture.error().reason);
        return;
    }
    // Its dark pixels become odd levels, shown black, as the squares show them.
    show(hideForm(*levels, darkForm(*picture)));
}

// --- hiding and reading a message ------------------------------------------------------------------------

void HidingLab::askForMessage()
{
    const QString title = titleOf(kHideMessageName);
    if (!cellLevels(title, QStringLiteral("No message can be hidden in the cells.")))
        return;
    auto *dialog = new QInputDialog(&m_window);
    dialog->setWindowTitle(title);
    dialog->setLabelText(QStringLiteral("A message of up to %1 characters of ASCII: letters, digits, spaces "
                                        "and signs.")
                             .arg(kMaxMessageLength));
    connect(dialog, &QInputDialog::textValueSelected, this, onAnswer(title, &HidingLab::hideMessage));
    openOverWindow(dialog);
}

void HidingLab::hideMessage(const QString &message)
{
    const QString title = titleOf(kHideMessageName);
    const QString failure = QStringLiteral("The message cannot be hidden.");
    const std::optional<LevelGrid> levels = cellLevels(title, failure);
    if (!levels)
        return;
    const Result<LevelGrid> hidden = lab::hideMessage(*levels, message.toStdU32String());
    if (!hidden) {
        refuse(title, failure, hidden.error().reason);
        return;
    }
    show(*hidden);
}

void HidingLab::readMessage()
{
    const std::optional<LevelGrid> levels =
        cellLevels(kReadName, QStringLiteral("The hidden message cannot be read."));
    if (!levels)
        return;
    const HiddenMessage hidden = lab::readMessage(*levels);
    const QString text = QString::fromStdString(hidden.text);
    if (!hidden.ended)
        tell(kReadName,
             QStringLiteral("No zero byte ends a message in the lowest bits. Read as one, they say:\n\n") + text,
             false);
    else if (text.isEmpty())
        tell(kReadName, QStringLiteral("The lowest bits hide an empty message: the first eight are 0."), false);
    else
        tell(kReadName, QStringLiteral("The lowest bits hide this message:\n\n") + text, false);
}

// --- taking the picture out --------------------------------------------------------------------------------

void HidingLab::chooseWhereToSave()
{
    const QString title = titleOf(kSaveName);
    if (!cellLevels(title, QStringLiteral("The picture cannot be saved.")))
        return;
    m_userFiles.chooseFileToSave(m_window, title, saveFilters(), kSuggestedName, onAnswer(title, &HidingLab::save));
}

void HidingLab::save(const QString &pathOrName)
{
    const QString title = titleOf(kSaveName);
    const QString name = QFileInfo(pathOrName).fileName();
    const QString failure = QStringLiteral("The picture cannot be saved as %1.").arg(quoted(name));
    const std::optional<LevelGrid> levels = cellLevels(title, failure);
    if (!levels)
        return;
    if (m_userFiles.reachesUserFiles()) {
        if (const std::optional<Refusal> refusal = savePictureFile(pathOrName, *levels))
            refuse(title, failure, refusal->reason);
        return;
    }
    const Result<QByteArray> bytes = encodePicture(*levels, name);
    if (!bytes) {
        refuse(title, failure, bytes.error().reason);
        return;
    }
    m_userFiles.offerDownload(*bytes, name);
}

void HidingLab::copyLink()
{
    const std::optional<LevelGrid> levels =
        cellLevels(kCopyLinkName, QStringLiteral("No link can be made to this picture."));
    if (!levels)
        return;
    m_userFiles.setPageAddressFragment(linkFragment(*levels));
    if (const std::optional<QUrl> address = m_userFiles.pageAddress())
        QGuiApplication::clipboard()->setText(address->toString());
}

void HidingLab::startFromPageAddress()
{
    runStep(titleOf(kOpenName), [this] {
        const std::optional<QUrl> address = m_userFiles.pageAddress();
        const QString fragment = address ? address->fragment(QUrl::FullyDecoded) : QString();
        if (fragment.isEmpty())
            return;
        const Result<LevelGrid> levels = levelsFromLinkFragment(fragment);
        if (!levels) {
            qWarning().noquote() << QStringLiteral("The page's address holds no picture after its \"#\", so the "
                                                   "start-up picture shows. %1")
                                        .arg(QString::fromStdString(levels.error().reason));
            return;
        }
        show(*levels);
    });
}

// --- the cells ---------------------------------------------------------------------------------------------

std::array<EditControl *, kCellCount> HidingLab::cells() const
{
    std::array<EditControl *, kCellCount> edits{};
    for (int n = 1; n <= kCellCount; ++n) {
        edits[std::size_t(n - 1)] = m_cellAt(n);
        if (!edits[std::size_t(n - 1)])
            throw std::logic_error("Edit" + std::to_string(n) + " is missing");
    }
    return edits;
}

std::optional<LevelGrid> HidingLab::cellLevels(const QString &title, const QString &failure)
{
    std::vector<std::string> texts;
    texts.reserve(std::size_t(kCellCount));
    for (const EditControl *edit : cells())
        texts.push_back(edit->text().toStdString());
    const Result<LevelGrid, CellRefusal> levels = levelsFromTexts(texts);
    if (!levels) {
        refuse(title, failure, levels.error().reason);
        return std::nullopt;
    }
    return *levels;
}

void HidingLab::show(const LevelGrid &levels)
{
    const std::array<EditControl *, kCellCount> edits = cells();
    QList<toolkit::CommitCoordinator::WrittenText> written;
    written.reserve(kCellCount);
    for (int n = 1; n <= kCellCount; ++n)
        written.append({edits[std::size_t(n - 1)], QString::number(levels.at(n))});
    m_commits.commitWritten(written);
}

// --- boxes -------------------------------------------------------------------------------------------------

void HidingLab::refuse(const QString &title, const QString &failure, const std::string &reason)
{
    tell(title, failure + QStringLiteral("\n\n") + QString::fromStdString(reason), true);
}

void HidingLab::tell(const QString &title, const QString &text, bool warning)
{
    auto *box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                                QMessageBox::Ok, &m_window);
    // A message read from the cells may hold "<" and "&": it is shown as it is.
    box->setTextFormat(Qt::PlainText);
    openOverWindow(box);
}

void HidingLab::openOverWindow(QDialog *dialog) { toolkit::openModalBox(m_windowSystem, dialog, false); }

} // namespace vz::lab
