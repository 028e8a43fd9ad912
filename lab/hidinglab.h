#pragma once

#include "toolkit/widgets/userfiles.h"
#include "unit1/rules/cellgrid.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace vz::toolkit {
class CommitCoordinator;
class EditControl;
class WindowSystem;
} // namespace vz::toolkit

namespace vz::lab {

// The hiding lab: a picture brought into the cells from a file, a picture or a message hidden in the
// cells' lowest bits, the hidden message read back, the cells saved as a picture, and on a web page the
// picture put into the page's address. Its actions are what the window places in its menus and shortcuts;
// what each does, and its boxes, are here.
//
// Every action changes the cells as typing does: each cell's text becomes its new level in decimal and it
// commits through the window's commit coordinator, so it is repainted and its square set. The focus stays
// where it was, with the whole new text of its cell selected, as after a commit by Enter. Whatever refuses
// an action (a file that is no picture, a message too long, a cell that holds no level) is found before any
// cell is written, and is told in a box with OK alone; the cells stay as they were. What escapes a step of
// an action is told in that box too (toolkit's runGuarded), never in the error box, whose Cancel ends the
// program.
//
// No box or menu of the lab runs a loop of its own: each opens over the window (toolkit's openModalBox)
// and answers through its signals, so the lab works where no nested event loop can run.
class HidingLab : public QObject
{
    Q_OBJECT

public:
    // The window's cells as the lab reaches them: cell n's edit (1 to kCellCount).
    using CellAt = std::function<toolkit::EditControl *(int n)>;

    // `window` holds the cells and the focus, and is the parent of the lab's boxes; its cells commit through
    // `commits`, the lab's boxes open through `windowSystem`, and files are chosen, saved and offered
    // through `userFiles`. All of them outlive the lab.
    HidingLab(QWidget &window, CellAt cellAt, toolkit::CommitCoordinator &commits,
              const toolkit::WindowSystem &windowSystem, const toolkit::UserFiles &userFiles);
    ~HidingLab() override;

    // The actions in the order the menus show them. Opening and saving carry the platform's shortcuts
    // (QKeySequence::Open, QKeySequence::Save).
    QList<QAction *> actions() const;
    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }

    // Opens the menu of the lab's actions at `globalPos` (a press on the window's ground). It opens and
    // lets the program's loop go on.
    void popUpMenu(const QPoint &globalPos);

    // True where picture files dropped on the window reach the lab: where the program reaches the user's
    // files by their paths.
    bool opensDroppedFiles() const;
    // A picture file dropped on the value grid is opened; one dropped on the bit grid is hidden.
    void openPictureAt(const QString &path);
    void hidePictureAt(const QString &path);

    // Where the program runs in a page whose address holds a picture after its "#" (as "Copy a link to
    // this picture" puts it there), the cells take that picture. A fragment that holds none changes
    // nothing and is reported on the console. Called once, when the window's cells exist.
    void startFromPageAddress();

private:
    using ChosenFile = toolkit::UserFiles::ChosenFile;

    // An action named `text` that runs `perform`.
    QAction *action(const QString &text, void (HidingLab::*perform)());

    void chooseAndOpen();
    void chooseAndHide();
    void askForMessage();
    void readMessage();
    void chooseWhereToSave();
    void copyLink();

    void open(const ChosenFile &file);
    void hide(const ChosenFile &file);
    void hideMessage(const QString &message);
    void save(const QString &pathOrName);

    // The cells' edits, cell 1 first; a cell missing from the window is a fault, found before any is
    // written.
    std::array<toolkit::EditControl *, kCellCount> cells() const;
    // The levels the cells' texts hold, as a commit reads them; nullopt, once a box titled `title` has told
    // which cell holds none, after `failure`, its first sentence.
    std::optional<LevelGrid> cellLevels(const QString &title, const QString &failure);
    // The cells take `levels`, each committed as typing commits it.
    void show(const LevelGrid &levels);

    // A box with OK alone over the window: the lab's refusals (a warning) and what it found (information).
    void tell(const QString &title, const QString &text, bool warning);
    void refuse(const QString &title, const QString &failure, const std::string &reason);
    // Opens `dialog` over the window; it goes once answered.
    void openOverWindow(QDialog *dialog);

    // Runs `step` of the action titled `title` where Qt hands control to the lab (an action, a dialog's
    // answer, a drop): what escapes it is told in the lab's box.
    template <typename Step>
    void runStep(const QString &title, Step &&step) noexcept;
    // What runs `step` with the user's answer (a file chosen, a name or a message given) once it comes,
    // guarded, while the lab still exists.
    template <typename Answer>
    std::function<void(const Answer &)> onAnswer(const QString &title, void (HidingLab::*step)(const Answer &));

    QWidget &m_window;
    CellAt m_cellAt;
    toolkit::CommitCoordinator &m_commits;
    const toolkit::WindowSystem &m_windowSystem;
    const toolkit::UserFiles &m_userFiles;
    QAction *m_open = nullptr;
    QAction *m_hidePicture = nullptr;
    QAction *m_hideMessage = nullptr;
    QAction *m_read = nullptr;
    QAction *m_save = nullptr;
    QAction *m_copyLink = nullptr;  // only where the program runs in a page
    QPointer<QMenu> m_menu;         // the ground's, once it has opened
};

} // namespace vz::lab
