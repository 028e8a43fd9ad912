#include "lab/hidinglab.h"

#include "lab/files/picturefiles.h"
#include "lab/files/picturelink.h"
#include "lab/messagedialog.h"
#include "lab/rules/hiding.h"
#include "lab/rules/pictureformats.h"
#include "toolkit/core/guard.h"
#include "toolkit/widgets/commitcoordinator.h"
#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/modalbox.h"
#include "toolkit/widgets/shapecontrol.h"
#include "unit1/rules/commitrule.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QtDebug>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vz::lab {

using toolkit::EditControl;
using toolkit::UserFiles;

namespace {

// The actions' names, which the menus show and screen readers say, each with its mnemonic. The dots say
// that the action asks for more before it acts; the boxes an action opens bear its name without them. The
// mnemonics differ from one another and from those of Qt's edit actions above them in a cell's menu
// (Undo, Redo, Cut, Copy, Paste).
const QString kOpenName = QStringLiteral("&Open a picture\u2026");
const QString kHidePictureName = QStringLiteral("&Hide a picture\u2026");
const QString kHideMessageName = QStringLiteral("Hide a &message\u2026");
const QString kReadName = QStringLiteral("Rea&d the hidden message");
const QString kSaveName = QStringLiteral("&Save the picture\u2026");
const QString kCopyLinkName = QStringLiteral("Copy a &link to this picture");
const QString kUndoPrefix = QStringLiteral("U&ndo");
const QString kRedoPrefix = QStringLiteral("R&edo");
const QString kUndoIdle = QStringLiteral("U&ndo in the lab");
const QString kRedoIdle = QStringLiteral("R&edo in the lab");
constexpr QChar kAsksForMore(0x2026);
constexpr QChar kMnemonic(u'&');

// The shortcuts of what a lesson repeats. Ctrl+Alt with a letter is a key that no line edit binds (the
// cells keep their own Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, Ctrl+A ...), nor a browser, nor the desktops' window
// managers; Ctrl+Alt+Z undoes and Ctrl+Alt+Shift+Z redoes, as Ctrl+Z and Ctrl+Shift+Z do in a cell.
const QKeySequence kHidePictureKey(Qt::CTRL | Qt::ALT | Qt::Key_P);
const QKeySequence kHideMessageKey(Qt::CTRL | Qt::ALT | Qt::Key_M);
const QKeySequence kReadKey(Qt::CTRL | Qt::ALT | Qt::Key_R);
const QKeySequence kUndoKey(Qt::CTRL | Qt::ALT | Qt::Key_Z);
const QKeySequence kRedoKey(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Z);

// The name a saved picture is offered under; its ending chooses the format.
const QString kSuggestedName = QStringLiteral("picture.png");

// A message read from the lowest bits stands between these marks, which no message can hold (it is ASCII),
// so its first and last spaces show.
const QString kMessageOpens = QStringLiteral("\u201C");
const QString kMessageCloses = QStringLiteral("\u201D");

// The name as a title and a step of the undo stack: without its mnemonic and its dots.
QString titleOf(QString name)
{
    name.remove(kMnemonic);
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
    if (!file.readFailure.isEmpty())
        return Refusal{"The file cannot be read: " + file.readFailure.toStdString() + "."};
    // A file the browser did not read: its size alone refuses it.
    if (file.unreadSize)
        if (std::optional<Refusal> tooLarge = refusedBySize(*file.unreadSize))
            return *tooLarge;
    return file.path.isEmpty() ? openPictureBytes(file.contents) : openPictureFile(file.path);
}

UserFiles::ChosenFile fileAt(const QString &path)
{
    return {QFileInfo(path).fileName(), path, {}, std::nullopt, {}};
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

// What the lowest bits say when they hold a message, or read as one when they hold none.
QString messageText(const HiddenMessage &hidden)
{
    const QString text = kMessageOpens + QString::fromStdString(hidden.text) + kMessageCloses;
    if (!hidden.ended)
        return QStringLiteral("The lowest bits hold no message: no end mark (eight 0 bits in a row, where a "
                              "character would start) comes within the %1 cells. Read as characters all the same, "
                              "they say:\n\n%2\n\nA picture that hides nothing reads like this, and so does one "
                              "saved as JPEG and opened again: JPEG does not keep the lowest bits.")
            .arg(kCellCount)
            .arg(text);
    if (hidden.text.empty())
        return QStringLiteral("The lowest bits hide an empty message: the first eight are 0.");
    return QStringLiteral("The lowest bits hide this message (between the quotation marks):\n\n") + text;
}

} // namespace

HidingLab::HidingLab(QWidget &window, CellAt cellAt, SquareAt squareAt, toolkit::CommitCoordinator &commits,
                     const toolkit::WindowSystem &windowSystem, const UserFiles &userFiles)
    : m_window(window),
      m_cellAt(std::move(cellAt)),
      m_squareAt(std::move(squareAt)),
      m_commits(commits),
      m_windowSystem(windowSystem),
      m_userFiles(userFiles)
{
    m_open = action(kOpenName, &HidingLab::chooseAndOpen, QKeySequence::Open);
    m_hidePicture = action(kHidePictureName, &HidingLab::chooseAndHide, kHidePictureKey);
    m_hideMessage = action(kHideMessageName, &HidingLab::askForMessage, kHideMessageKey);
    m_read = action(kReadName, &HidingLab::readMessage, kReadKey);
    m_save = action(kSaveName, &HidingLab::chooseWhereToSave, QKeySequence::Save);
    if (m_userFiles.pageAddress())
        m_copyLink = action(kCopyLinkName, &HidingLab::copyLink);
    m_stackSeparator = new QAction(this);
    m_stackSeparator->setSeparator(true);
    // Undoing and redoing go through CellsChange, which writes the cells guarded: nothing escapes the stack.
    m_undo = stackAction(kUndoPrefix, kUndoIdle, kUndoKey, &QUndoStack::canUndoChanged, &QUndoStack::undoTextChanged,
                         &QUndoStack::undo);
    m_redo = stackAction(kRedoPrefix, kRedoIdle, kRedoKey, &QUndoStack::canRedoChanged, &QUndoStack::redoTextChanged,
                         &QUndoStack::redo);
}

HidingLab::~HidingLab() = default;

bool HidingLab::opensDroppedFiles() const { return m_userFiles.reachesUserFiles(); }

void HidingLab::takeDroppedFiles(std::function<DropAction(QPoint)> actionAt)
{
    m_userFiles.takeDroppedFiles(
        m_window, kPictureBounds.mostBytes,
        [actionAt](QPoint at) { return actionAt(at) != DropAction::Refuse; },
        [lab = QPointer<HidingLab>(this), actionAt](QPoint at, const ChosenFile &file) {
            if (!lab)
                return;
            // The point is asked again: the window may have changed since the pointer showed the drop taken.
            switch (actionAt(at)) {
            case DropAction::Open:
                lab->runStep(titleOf(kOpenName), [&] { lab->open(file); });
                break;
            case DropAction::Hide:
                lab->runStep(titleOf(kHidePictureName), [&] { lab->hide(file); });
                break;
            case DropAction::Refuse:
                break;
            }
        });
}

QAction *HidingLab::action(const QString &text, void (HidingLab::*perform)(), const QKeySequence &shortcut)
{
    auto *made = new QAction(text, this);
    made->setShortcut(shortcut);
    made->setShortcutVisibleInContextMenu(true);
    connect(made, &QAction::triggered, this,
            [this, perform, title = titleOf(text)] { runStep(title, [this, perform] { (this->*perform)(); }); });
    return made;
}

QAction *HidingLab::stackAction(const QString &prefix, const QString &idle, const QKeySequence &shortcut,
                                void (QUndoStack::*possible)(bool), void (QUndoStack::*named)(const QString &),
                                void (QUndoStack::*perform)())
{
    auto *made = new QAction(idle, this);
    made->setShortcut(shortcut);
    made->setShortcutVisibleInContextMenu(true);
    made->setEnabled(false);
    connect(&m_steps, possible, made, &QAction::setEnabled);
    connect(&m_steps, named, made, [made, prefix, idle](const QString &step) {
        made->setText(step.isEmpty() ? idle : prefix + QLatin1Char(' ') + step);
    });
    connect(made, &QAction::triggered, &m_steps, perform);
    return made;
}

QList<QAction *> HidingLab::actions() const
{
    // Bringing a picture in, hiding and reading, taking it out; then taking a change back.
    QList<QAction *> list{m_open, m_hidePicture, m_hideMessage, m_read, m_save};
    if (m_copyLink)
        list << m_copyLink;
    list << m_stackSeparator << m_undo << m_redo;
    return list;
}

QString HidingLab::menuHint()
{
    return QStringLiteral("Right-click here, or press Shift+F10, for the hiding lab's menu.");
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
    change(titleOf(kOpenName), *picture);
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
    const std::optional<ShownLevels> shown = cellLevels(title, failure);
    if (!shown)
        return;
    const Result<LevelGrid> picture = pictureIn(file);
    if (!picture) {
        refuse(title, failure, picture.error().reason);
        return;
    }
    // Its dark pixels become odd levels, shown black, as the squares show them.
    change(title, hideForm(shown->levels, darkForm(*picture)));
    tellResult(title, {}, shown->uncommitted);
}

// --- hiding and reading a message ------------------------------------------------------------------------

void HidingLab::askForMessage()
{
    const QString title = titleOf(kHideMessageName);
    if (!cellLevels(title, QStringLiteral("No message can be hidden in the cells.")))
        return;
    auto *dialog = new MessageDialog(&m_window);
    dialog->setWindowTitle(title);
    connect(dialog, &MessageDialog::messageOffered, this,
            [this, title, dialog = QPointer<MessageDialog>(dialog)](const QString &message) {
                if (dialog)
                    runStep(title, [&] { hideMessage(*dialog, message); });
            });
    openOverWindow(dialog);
}

void HidingLab::hideMessage(MessageDialog &dialog, const QString &message)
{
    const QString title = titleOf(kHideMessageName);
    const QString failure = QStringLiteral("The message cannot be hidden.");
    // The window under the dialog takes no input meanwhile, but the cells are read again all the same.
    const Result<ShownLevels, CellRefusal> shown = readCells();
    if (!shown) {
        dialog.refuse(failure + QLatin1Char(' ') + QString::fromStdString(shown.error().reason));
        return;
    }
    const Result<LevelGrid> hidden = lab::hideMessage(shown->levels, message.toStdU32String());
    if (!hidden) {
        // The dialog stays open with the message as typed, and says why.
        dialog.refuse(QString::fromStdString(hidden.error().reason));
        return;
    }
    dialog.accept();
    change(title, *hidden);
    tellResult(title, {}, shown->uncommitted);
}

void HidingLab::readMessage()
{
    const QString title = titleOf(kReadName);
    const QString failure = QStringLiteral("The hidden message cannot be read.");
    const std::optional<ShownLevels> shown = cellLevels(title, failure);
    if (shown)
        tellResult(title, messageText(lab::readMessage(shown->levels)), shown->uncommitted);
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
    const std::optional<ShownLevels> shown = cellLevels(title, failure);
    if (!shown)
        return;
    QByteArray saved;
    if (m_userFiles.reachesUserFiles()) {
        if (const std::optional<Refusal> refusal = savePictureFile(pathOrName, shown->levels)) {
            refuse(title, failure, refusal->reason);
            return;
        }
        // Read back from the file as it now is on the disk.
        QFile file(pathOrName);
        if (file.open(QIODevice::ReadOnly))
            saved = file.readAll();
    } else {
        const Result<QByteArray> bytes = encodePicture(shown->levels, name);
        if (!bytes) {
            refuse(title, failure, bytes.error().reason);
            return;
        }
        m_userFiles.offerDownload(*bytes, name);
        saved = *bytes;
    }
    tellResult(title, readBackLesson(name, shown->levels, saved), shown->uncommitted);
}

QString HidingLab::readBackLesson(const QString &name, const LevelGrid &levels, const QByteArray &saved) const
{
    const std::span bytes(reinterpret_cast<const std::uint8_t *>(saved.constData()), std::size_t(saved.size()));
    const std::optional<PictureFormat> format = pictureFormat(bytes);
    const Result<LevelGrid> back = openPictureBytes(saved);
    if (!back)
        return QStringLiteral("%1 is saved, but it cannot be read back: %2")
            .arg(quoted(name), QString::fromStdString(back.error().reason));
    const LevelChanges changes = levelChanges(levels, *back);
    const bool lossy = format == PictureFormat::Jpeg;
    if (changes.levels == 0 && !lossy)
        return {};  // the file keeps the picture: nothing to learn
    QString text = QStringLiteral("%1 is saved as %2. Read back from the file, ")
                       .arg(quoted(name), QString::fromUtf8(format ? formatName(*format).data() : "a picture"));
    if (changes.levels == 0)
        text += QStringLiteral("it holds every level of the cells this time.");
    else
        text += QStringLiteral("%1 of the %2 levels %3 from the cells (by up to %4), and %5 of the %2 lowest bits "
                               "changed.")
                    .arg(changes.levels)
                    .arg(kCellCount)
                    .arg(changes.levels == 1 ? QStringLiteral("differs") : QStringLiteral("differ"))
                    .arg(changes.largest)
                    .arg(changes.lowestBits);
    if (lossy)
        text += QStringLiteral(" JPEG keeps a picture close but not exact: it stores each block of pixels as a few "
                               "smooth waves, so the lowest bits do not survive, and whatever they hid is lost. To "
                               "keep them, save as PNG, PGM or BMP.");
    return text;
}

void HidingLab::copyLink()
{
    const QString title = titleOf(kCopyLinkName);
    const std::optional<ShownLevels> shown =
        cellLevels(title, QStringLiteral("No link can be made to this picture."));
    if (!shown)
        return;
    m_userFiles.setPageAddressFragment(linkFragment(shown->levels));
    if (const std::optional<QUrl> address = m_userFiles.pageAddress())
        QGuiApplication::clipboard()->setText(address->toString());
    tellResult(title, {}, shown->uncommitted);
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
        apply(titleOf(kOpenName), stepsTo(*levels));
    });
}

// --- the cells ---------------------------------------------------------------------------------------------

std::array<HidingLab::Cell, kCellCount> HidingLab::cells() const
{
    std::array<Cell, kCellCount> all{};
    for (int n = 1; n <= kCellCount; ++n) {
        Cell &cell = all[std::size_t(n - 1)];
        cell = {m_cellAt(n), m_squareAt(n)};
        if (!cell.edit || !cell.square)
            throw std::logic_error("Edit" + std::to_string(n) + " or Shape" + std::to_string(n) + " is missing");
    }
    return all;
}

CellShown HidingLab::shown(const Cell &cell)
{
    return {cell.edit->text().toStdString(), cell.edit->colour(), cell.square->brushColour()};
}

Result<ShownLevels, CellRefusal> HidingLab::readCells() const
{
    std::vector<CellShown> all;
    all.reserve(std::size_t(kCellCount));
    for (const Cell &cell : cells())
        all.push_back(shown(cell));
    return shownLevels(all);
}

std::optional<ShownLevels> HidingLab::cellLevels(const QString &title, const QString &failure)
{
    Result<ShownLevels, CellRefusal> levels = readCells();
    if (!levels) {
        refuse(title, failure, levels.error().reason);
        return std::nullopt;
    }
    return *levels;
}

std::vector<CellStep> HidingLab::stepsTo(const LevelGrid &levels) const
{
    std::vector<CellStep> steps;
    const std::array<Cell, kCellCount> all = cells();
    for (int n = 1; n <= kCellCount; ++n) {
        const CellShown now = shown(all[std::size_t(n - 1)]);
        const std::uint8_t level = levels.at(n);
        // Only what changes is written: a cell that keeps its level keeps its text as typed.
        if (vz::greyLevel(now.background) == level)
            continue;
        const vz::CommitOutcome painted = vz::commitOutcomeForValue(level);
        steps.push_back({n, now, {std::to_string(level), painted.cell, painted.square.value_or(now.square)}});
    }
    return steps;
}

void HidingLab::change(const QString &title, const LevelGrid &levels)
{
    std::vector<CellStep> steps = stepsTo(levels);
    if (steps.empty())
        return;  // nothing changes, and there is nothing to undo
    // Pushed, the change is made (CellsChange::redo).
    const CellsChange::Apply applied = [this](const QString &name, const std::vector<CellStep> &cellSteps) {
        apply(name, cellSteps);
    };
    m_steps.push(new CellsChange(title, std::move(steps), applied));
}

void HidingLab::apply(const QString &title, const std::vector<CellStep> &steps) noexcept
{
    runStep(title, [&] {
        const std::array<Cell, kCellCount> all = cells();
        QList<toolkit::CommitCoordinator::WrittenText> written;
        std::vector<std::pair<EditControl *, QString>> texts;
        for (const CellStep &step : steps) {
            const Cell &cell = all[std::size_t(step.cell - 1)];
            if (shown(cell) != step.from)
                continue;  // the user has changed it since
            for (const std::string &text : commitsToShow(step.to))
                written.append({cell.edit, QString::fromStdString(text)});
            texts.emplace_back(cell.edit, QString::fromStdString(step.to.text));
        }
        if (!m_commits.commitWritten(written))
            return;
        // Typed text that was not committed, as it was; the commits took the focused cell's selection.
        for (const auto &[edit, text] : texts) {
            if (edit->text() != text)
                edit->setText(text);
        }
        // The focus stays where it was; typing replaces its cell's text, as after a commit by Enter.
        if (auto *focused = qobject_cast<EditControl *>(m_window.focusWidget()))
            focused->selectWholeText();
    });
}

// --- boxes -------------------------------------------------------------------------------------------------

void HidingLab::refuse(const QString &title, const QString &failure, const std::string &reason)
{
    tell(title, failure + QStringLiteral("\n\n") + QString::fromStdString(reason), true);
}

void HidingLab::tellResult(const QString &title, const QString &found, const std::vector<int> &uncommitted)
{
    const QString note = QString::fromStdString(notTakenNote(uncommitted));
    const QString text = found.isEmpty() || note.isEmpty() ? found + note : found + QStringLiteral("\n\n") + note;
    if (!text.isEmpty())
        tell(title, text, false);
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
