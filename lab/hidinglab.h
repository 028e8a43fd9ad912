#pragma once

#include "lab/cellschange.h"
#include "lab/rules/celllevels.h"
#include "toolkit/widgets/userfiles.h"
#include "unit1/rules/cellgrid.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QByteArray;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace vz::toolkit {
class CommitCoordinator;
class EditControl;
class ShapeControl;
class WindowSystem;
} // namespace vz::toolkit

namespace vz::lab {

class MessageDialog;

// The hiding lab: a picture brought into the cells from a file, a picture or a message hidden in the
// cells' lowest bits, the hidden message read back, the cells saved as a picture, and on a web page the
// picture put into the page's address. Its actions are what the window places in its menus and shortcuts;
// what each does, and its boxes, are here.
//
// The lab works on the picture the grids show: each cell's level is the one its last commit painted.
// Typed text that no commit has taken is neither read nor committed (a text that is no number would open
// the error box); the action's box says which cells hold such text. An action writes only the cells whose
// level it changes, as typing does: the cell's text becomes its new level in decimal and it commits through
// the window's commit coordinator, so it is repainted and its square set; every other cell keeps its text as
// typed. The focus stays where it was, with the whole text of its cell selected, as after a commit by Enter.
// Whatever refuses an action (a file that is no picture, a message too long, a red cell) is found before any
// cell is written, and is told in a box with OK alone; the cells stay as they were. What escapes a step of
// an action is told in that box too (toolkit's runGuarded), never in the error box, whose Cancel ends the
// program.
//
// Each action that changes cells is one step of the lab's undo stack: undo puts back every cell it changed,
// text and colours, through commits as typing makes them; redo makes the change again.
//
// No box or menu of the lab runs a loop of its own: each opens over the window (toolkit's openModalBox)
// and answers through its signals, so the lab works where no nested event loop can run.
class HidingLab : public QObject
{
    Q_OBJECT

public:
    // The window's cells as the lab reaches them: cell n's edit and square (1 to kCellCount).
    using CellAt = std::function<toolkit::EditControl *(int n)>;
    using SquareAt = std::function<toolkit::ShapeControl *(int n)>;

    // `window` holds the cells and the focus, and is the parent of the lab's boxes; its cells commit through
    // `commits`, the lab's boxes open through `windowSystem`, and files are chosen, saved and offered
    // through `userFiles`. All of them outlive the lab.
    HidingLab(QWidget &window, CellAt cellAt, SquareAt squareAt, toolkit::CommitCoordinator &commits,
              const toolkit::WindowSystem &windowSystem, const toolkit::UserFiles &userFiles);
    ~HidingLab() override;

    // The actions in the order the menus show them, a separator before undo and redo. Each has a
    // mnemonic; the window takes their shortcuts, which the menus list.
    QList<QAction *> actions() const;
    QAction *openAction() const { return m_open; }
    QAction *hidePictureAction() const { return m_hidePicture; }
    QAction *hideMessageAction() const { return m_hideMessage; }
    QAction *readAction() const { return m_read; }
    QAction *saveAction() const { return m_save; }
    QAction *copyLinkAction() const { return m_copyLink; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

    // A newcomer's hint of where the lab's menu is, for the window's ground.
    static QString menuHint();

    // Opens the menu of the lab's actions at `globalPos` (a press on the window's ground). It opens and
    // lets the program's loop go on.
    void popUpMenu(const QPoint &globalPos);

    // True where picture files dropped on the window reach the lab: where the program reaches the user's
    // files by their paths.
    bool opensDroppedFiles() const;
    // A picture file dropped on the value grid is opened; one dropped on the bit grid is hidden.
    void openPictureAt(const QString &path);
    void hidePictureAt(const QString &path);
    // What a picture file dropped at a point of the window does.
    enum class DropAction { Refuse, Open, Hide };
    // Where dropped files reach the program as their contents rather than their paths (a web page), takes
    // the picture files dropped on the window from here on: `actionAt` tells what a drop at a point of the
    // window does. A file is refused by its size, as the browser tells it, before it is read, with the
    // bounds and the refusals of a file opened by its path.
    void takeDroppedFiles(std::function<DropAction(QPoint)> actionAt);

    // Where the program runs in a page whose address holds a picture after its "#" (as "Copy a link to
    // this picture" puts it there), the cells take that picture, as they took the start-up picture: no
    // step to undo. A fragment that holds none changes nothing and is reported on the console. Called
    // once, when the window's cells exist.
    void startFromPageAddress();

private:
    using ChosenFile = toolkit::UserFiles::ChosenFile;

    struct Cell
    {
        toolkit::EditControl *edit;
        toolkit::ShapeControl *square;
    };

    // An action named `text` that runs `perform`, with `shortcut` where it has one.
    QAction *action(const QString &text, void (HidingLab::*perform)(), const QKeySequence &shortcut = {});
    // The undo stack's action that `perform`s, named `prefix` and the step's name, or `idle` while there is
    // none; enabled while the stack says it is `possible`, and named as the stack's step is `named`.
    QAction *stackAction(const QString &prefix, const QString &idle, const QKeySequence &shortcut,
                         void (QUndoStack::*possible)(bool), void (QUndoStack::*named)(const QString &),
                         void (QUndoStack::*perform)());

    void chooseAndOpen();
    void chooseAndHide();
    void askForMessage();
    void readMessage();
    void chooseWhereToSave();
    void copyLink();

    void open(const ChosenFile &file);
    void hide(const ChosenFile &file);
    void hideMessage(MessageDialog &dialog, const QString &message);
    void save(const QString &pathOrName);

    // The cells' edits and squares, cell 1 first; a cell missing from the window is a fault, found before
    // any is written.
    std::array<Cell, kCellCount> cells() const;
    static CellShown shown(const Cell &cell);
    Result<ShownLevels, CellRefusal> readCells() const;
    // The levels the grids show; nullopt, once a box titled `title` has told which cell shows none, after
    // `failure`, its first sentence.
    std::optional<ShownLevels> cellLevels(const QString &title, const QString &failure);

    // The steps that bring the cells to `levels`: one for each cell whose level differs.
    std::vector<CellStep> stepsTo(const LevelGrid &levels) const;
    // The cells take `levels`, as one step of the undo stack named `title`.
    void change(const QString &title, const LevelGrid &levels);
    // Brings the cells through `steps` (CellsChange::Apply), each cell through the commits that make it show
    // what the step wants; a fault is told in a box titled `title`.
    void apply(const QString &title, const std::vector<CellStep> &steps) noexcept;

    // What reading the saved file back shows of it, where there is something to learn.
    QString readBackLesson(const QString &name, const LevelGrid &levels, const QByteArray &saved) const;

    // A box with OK alone over the window: the lab's refusals (a warning) and what it found (information).
    void tell(const QString &title, const QString &text, bool warning);
    void refuse(const QString &title, const QString &failure, const std::string &reason);
    // What an action found, with the note on typed text it did not take; no box when there is neither.
    void tellResult(const QString &title, const QString &found, const std::vector<int> &uncommitted);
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
    SquareAt m_squareAt;
    toolkit::CommitCoordinator &m_commits;
    const toolkit::WindowSystem &m_windowSystem;
    const toolkit::UserFiles &m_userFiles;
    QUndoStack m_steps;
    QAction *m_open = nullptr;
    QAction *m_hidePicture = nullptr;
    QAction *m_hideMessage = nullptr;
    QAction *m_read = nullptr;
    QAction *m_save = nullptr;
    QAction *m_copyLink = nullptr;  // only where the program runs in a page
    QAction *m_stackSeparator = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QPointer<QMenu> m_menu;         // the ground's, once it has opened
};

} // namespace vz::lab
