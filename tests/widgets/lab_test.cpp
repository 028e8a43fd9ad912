// The hiding lab in the real window: its actions with their dialogs answered as a user answers them, the
// cells written through the commit rule, every refusal leaving the grid as it was, drops on the two grids,
// the menus and keys that reach the actions, the levels the grids show and the cells an action rewrites,
// undo and redo, the message dialog, what saving as JPEG tells, and the lab on a web page's terms (files through the chooser and
// downloads, the picture in the page's address). The user's files are a stand-in answered by the test;
// opening and saving also go once through Qt's own file dialog.

#include "standinfiles.h"
#include "windowfixture.h"

#include "lab/files/picturefiles.h"
#include "lab/files/picturelink.h"
#include "lab/hidinglab.h"
#include "lab/messagedialog.h"
#include "lab/rules/hiding.h"
#include "toolkit/widgets/errorbox.h"
#include "windowdesign.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <functional>
#include <utility>

using namespace vz::toolkit;

namespace {

using vz::design::kCells;

Colour grey(int level) { return Colour::grey(std::uint8_t(level)); }

// --- pictures in files --------------------------------------------------------------------------------

// The 10 x 10 picture of the tests: every level different, odd and even like a chessboard, so a picture
// read in the wrong order or turned shows at once.
int pictureLevel(int row, int column) { return 23 * row + 5 * column + 3; }

vz::LevelGrid pictureLevels()
{
    vz::LevelGrid levels;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            levels.set(row, column, std::uint8_t(pictureLevel(row, column)));
    return levels;
}

QImage pictureImage()
{
    QImage image(10, 10, QImage::Format_Grayscale8);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            image.scanLine(row)[column] = uchar(pictureLevel(row, column));
    return image;
}

// 20 x 20 pixels, white but for a dark cross through the middle: its black-and-white form is the cross.
QImage crossImage()
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int i = 0; i < 20; ++i) {
        image.setPixel(i, 8, qRgb(20, 20, 20));
        image.setPixel(i, 9, qRgb(20, 20, 20));
        image.setPixel(8, i, qRgb(20, 20, 20));
        image.setPixel(9, i, qRgb(20, 20, 20));
    }
    return image;
}

bool inCross(int row, int column) { return row == 4 || column == 4; }

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A grey PNG of 20000 x 20000 pixels that unpacks to 50 MB but takes a few kilobytes on disk.
QByteArray hugePng()
{
    QImage image(20000, 20000, QImage::Format_Mono);
    image.fill(0);
    return encoded(image, "png");
}

// --- what the user sees of the grid ----------------------------------------------------------------

struct GridState
{
    QStringList texts;
    QList<Colour> cells;
    QList<Colour> squares;
    QWidget *focus = nullptr;
    QString selected;
};

GridState gridState(const OpenWindow &open)
{
    GridState state;
    for (int n = 1; n <= kCells; ++n) {
        state.texts << open.cell(n)->text();
        state.cells << open.cell(n)->colour();
        state.squares << open.square(n)->brushColour();
    }
    state.focus = open.window()->focusWidget();
    if (EditControl *focused = open.focusedCell())
        state.selected = focused->selectedText();
    return state;
}

// The first thing that differs between two states, or nothing.
QString difference(const GridState &before, const GridState &after)
{
    for (int i = 0; i < kCells; ++i) {
        const QString cell = QStringLiteral("Edit%1").arg(i + 1);
        if (before.texts[i] != after.texts[i])
            return cell + QStringLiteral(" reads \"%1\", not \"%2\"").arg(after.texts[i], before.texts[i]);
        if (before.cells[i] != after.cells[i])
            return cell + QStringLiteral(" changed its colour");
        if (before.squares[i] != after.squares[i])
            return QStringLiteral("Shape%1 changed its fill").arg(i + 1);
    }
    if (before.focus != after.focus)
        return QStringLiteral("the focus moved");
    if (before.selected != after.selected)
        return QStringLiteral("the selection is \"%1\", not \"%2\"").arg(after.selected, before.selected);
    return {};
}

// Every cell shows `levels` as a commit shows them: its text in decimal, its grey, its square's bit.
QString differenceFrom(const OpenWindow &open, const vz::LevelGrid &levels)
{
    for (int n = 1; n <= kCells; ++n) {
        const int level = levels.at(n);
        if (open.cell(n)->text() != QString::number(level))
            return QStringLiteral("Edit%1 reads \"%2\", not %3").arg(n).arg(open.cell(n)->text()).arg(level);
        if (open.cell(n)->colour() != grey(level))
            return QStringLiteral("Edit%1 is not painted in the grey of %2").arg(n).arg(level);
        if (open.square(n)->brushColour() != (level % 2 ? kBlack : kWhite))
            return QStringLiteral("Shape%1 does not show the lowest bit of %2").arg(n).arg(level);
    }
    return {};
}

vz::LevelGrid startupLevels()
{
    vz::LevelGrid levels;
    for (int n = 1; n <= kCells; ++n)
        levels.set(n, std::uint8_t(vz::design::startupLevel(n)));
    return levels;
}

// --- the user's answers ----------------------------------------------------------------------------

// The box or dialog of type T that the last action opened over the window, once it is shown; nullptr if
// none opens in time.
template <typename T>
T *openedDialog()
{
    T *found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] { return (found = qobject_cast<T *>(QApplication::activeModalWidget())) != nullptr; }, windowDeadlineMs()));
    return found;
}

// Chooses `path` in the file dialog that opened, as typing it and pressing Enter does.
bool chooseInFileDialog(const QString &path)
{
    QFileDialog *dialog = openedDialog<QFileDialog>();
    if (!dialog)
        return false;
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();  // as Enter in the dialog does
    return true;
}

// Types `text` into `widget` key by key, as a keyboard of the text's language does.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types `text` into the message dialog that opened, key by key, and presses Enter, as a user does. Returns
// the dialog, which is gone once the message is hidden; nullptr when none opened.
QPointer<vz::lab::MessageDialog> typeIntoMessageDialog(const QString &text)
{
    const QPointer<vz::lab::MessageDialog> dialog = openedDialog<vz::lab::MessageDialog>();
    if (!dialog)
        return nullptr;
    typeKeys(dialog->field(), text);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    drainEvents();
    return dialog;
}

// The lab's box that opened: its title and text, read before OK closes it. Empty title when none opened,
// or when the box is not the lab's plain one with OK alone.
struct LabBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

LabBox answerLabBox()
{
    QMessageBox *box = openedDialog<QMessageBox>();
    if (!box || qobject_cast<ErrorBox *>(box) || box->standardButtons() != QMessageBox::Ok ||
        box->windowModality() != Qt::WindowModal)
        return {};
    const LabBox seen{box->windowTitle(), box->text(), box->icon()};
    const QPointer<QMessageBox> guard(box);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    static_cast<void>(QTest::qWaitFor([&] { return guard.isNull(); }, windowDeadlineMs()));
    return guard ? LabBox{} : seen;
}

// A drag of `data` entering the window over `child` and dropped there, delivered as Qt delivers it: to the
// widget under the pointer, which passes on what it does not take. True when the drop was taken.
bool dropOn(QWidget *child, const std::unique_ptr<QMimeData> &data,
            Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    const QPoint at = child->rect().center();
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(child, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(child, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(child, &leave);
        return false;
    }
    QDropEvent drop(at, actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(child, &drop);
    return drop.isAccepted();
}

// A file dragged from a file manager: its address, and its path as text too, which a line edit would take.
std::unique_ptr<QMimeData> fileData(const QString &path)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(path);
    return data;
}

// The text a menu shows for an action: its mnemonic's mark taken out, and the shortcut Qt's own edit actions
// carry after a tab left off.
QString shownText(const QAction *action)
{
    return action->isSeparator() ? QStringLiteral("-") : action->text().section(QLatin1Char('\t'), 0, 0).remove('&');
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList list;
    for (const QAction *action : actions)
        list << shownText(action);
    return list;
}

// As the menus show them while nothing has been done yet.
const QStringList kLabActions{QStringLiteral("Open a picture\u2026"), QStringLiteral("Hide a picture\u2026"),
                              QStringLiteral("Hide a message\u2026"), QStringLiteral("Read the hidden message"),
                              QStringLiteral("Save the picture\u2026"), QStringLiteral("-"),
                              QStringLiteral("Undo in the lab"), QStringLiteral("Redo in the lab")};

// Beside them, before undo and redo, where the program runs in a page.
const QString kCopyLink = QStringLiteral("Copy a link to this picture");

QStringList withCopyLink(QStringList actions)
{
    actions.insert(actions.indexOf(QStringLiteral("-")), kCopyLink);
    return actions;
}

} // namespace

class LabTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openWritesEveryCellThroughTheCommitRule();
    void hiddenMessageReadsBackWithEveryLevelWithinOne();
    void hiddenPictureShowsInTheSquaresOnly();
    void saveWritesTheLevelsTheGridsShow_data();
    void saveWritesTheLevelsTheGridsShow();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void dropsOnTheTwoGrids();
    void groundAndCellMenusHoldTheActions();
    void rightPressOnASquareOpensNoMenu();
    void startsWithThePictureOfThePageAddress_data();
    void startsWithThePictureOfThePageAddress();
    void pageTakesFilesThroughTheChooserAndDownloads();
    void pageTakesDroppedFilesByTheirContents_data();
    void pageTakesDroppedFilesByTheirContents();
    void linkPutsThePictureIntoThePageAddress();

    void keyboardReachesEveryAction_data();
    void keyboardReachesEveryAction();
    void shortcutsLeaveTheCellsEditKeys();
    void actionsTakeTheCommittedLevels_data();
    void actionsTakeTheCommittedLevels();
    void onlyChangedCellsAreRewritten();
    void undoAndRedoPutEveryCellBack();
    void undoKeepsWhatTheUserChangedSince();
    void messageDialogRefusesAsTyped_data();
    void messageDialogRefusesAsTyped();
    void refusedMessageKeepsTheDialogAndItsText();
    void savingAsJpegTellsWhatTheFileChanged();
    void readSaysWhenTheBitsHoldNoMessage();

private:
    QString written(const QString &name, const QByteArray &bytes) const;
    QString picturePath() const { return written(QStringLiteral("picture.pgm"), encoded(pictureImage(), "pgm")); }
    vz::lab::HidingLab &lab() const { return m_open->window()->lab(); }
    // The window again, with the user's files as the program reaches them: in Qt's own file dialogs.
    void useQtFileDialogs();
    // The window again, on a web page at `page`, whose files stand in as the browser's.
    void openOnPage(const QUrl &page);
    // Hides `message` through its dialog, typed key by key, with the focus in the cell that has it.
    void hideThroughDialog(const QString &message) const;

    std::unique_ptr<StandInFiles> m_files;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void LabTest::init()
{
    m_files = std::make_unique<StandInFiles>(windowSystem());
    m_open = std::make_unique<OpenWindow>(m_files.get());
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void LabTest::cleanup()
{
    m_open.reset();
    m_files.reset();
    m_folder.reset();
    drainEvents();
}

void LabTest::useQtFileDialogs()
{
    m_open.reset();
    drainEvents();
    m_open = std::make_unique<OpenWindow>();
}

void LabTest::openOnPage(const QUrl &page)
{
    m_open.reset();
    drainEvents();
    m_files = std::make_unique<StandInFiles>(windowSystem(), page);
    m_open = std::make_unique<OpenWindow>(m_files.get());
}

QString LabTest::written(const QString &name, const QByteArray &bytes) const
{
    QFile file(m_folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void LabTest::hideThroughDialog(const QString &message) const
{
    QTest::keySequence(m_open->window(), lab().hideMessageAction()->shortcut());
    const QPointer<vz::lab::MessageDialog> dialog = typeIntoMessageDialog(message);
    QVERIFY(dialog.isNull() && !QApplication::activeModalWidget());
}

void LabTest::openWritesEveryCellThroughTheCommitRule()
{
    useQtFileDialogs();
    BoxAnswerer errorBoxes;
    // A text in the focused cell that no commit has read: opening replaces it like every other.
    EditControl *cell = m_open->cell(23);
    typeInto(cell, QStringLiteral("abc"));

    QTest::keyClick(cell, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(chooseInFileDialog(picturePath()));

    const QString wrong = differenceFrom(*m_open, pictureLevels());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Row r and column c of the picture are the cell at that place.
    QCOMPARE(m_open->cell(vz::cellNumber(2, 7))->text(), QString::number(pictureLevel(2, 7)));
    QCOMPARE(m_open->focusedCell(), cell);
    QCOMPARE(cell->selectedText(), cell->text());
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::hiddenMessageReadsBackWithEveryLevelWithinOne()
{
    const vz::LevelGrid before = startupLevels();
    hideThroughDialog(QStringLiteral(" HELLO "));

    // " HELLO " and its zero byte take cells 1 to 64; the space = 00100000 goes into Edit1 down.
    const QString bits =
        QStringLiteral("00100000 01001000 01000101 01001100 01001100 01001111 00100000 00000000").remove(' ');
    for (int n = 1; n <= kCells; ++n) {
        const int level = m_open->cell(n)->text().toInt();
        QVERIFY2(std::abs(level - before.at(n)) <= 1, qPrintable(QStringLiteral("Edit%1 moved by more than one").arg(n)));
        QCOMPARE(m_open->cell(n)->colour(), grey(level));
        const bool black = n <= bits.size() ? bits[n - 1] == '1' : before.at(n) % 2 == 1;
        QCOMPARE(m_open->square(n)->brushColour(), black ? kBlack : kWhite);
    }

    lab().readAction()->trigger();
    const LabBox box = answerLabBox();
    QCOMPARE(box.title, QStringLiteral("Read the hidden message"));
    QCOMPARE(box.icon, QMessageBox::Information);
    // The message's edges show: its spaces stand inside the quotation marks.
    QVERIFY2(box.text.endsWith(QStringLiteral("\n\n\u201C HELLO \u201D")), qPrintable(box.text));
}

void LabTest::hiddenPictureShowsInTheSquaresOnly()
{
    lab().openPictureAt(picturePath());
    lab().actions().at(1)->trigger();
    QVERIFY(m_files->chooseToOpen(written(QStringLiteral("cross.png"), encoded(crossImage(), "png"))));

    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            const int n = vz::cellNumber(row, column);
            const int level = m_open->cell(n)->text().toInt();
            QCOMPARE(level / 2, pictureLevel(row, column) / 2);
            QCOMPARE(m_open->square(n)->brushColour(), inCross(row, column) ? kBlack : kWhite);
        }
    }
}

void LabTest::saveWritesTheLevelsTheGridsShow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("format");  // chosen in the dialog's list, where not empty
    QTest::addColumn<QString>("saved");
    QTest::newRow("PNG") << "picture.png" << "" << "picture.png";
    QTest::newRow("PGM") << "picture.pgm" << "" << "picture.pgm";
    QTest::newRow("BMP") << "picture.bmp" << "" << "picture.bmp";
    QTest::newRow("no ending: PNG") << "untitled" << "" << "untitled.png";
    QTest::newRow("no ending, PGM chosen in the dialog") << "untitled" << "PGM picture (*.pgm)" << "untitled.pgm";
    QTest::newRow("another format's ending kept") << "picture.bmp" << "PNG picture (*.png)" << "picture.bmp";
}

void LabTest::saveWritesTheLevelsTheGridsShow()
{
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(QString, saved);
    useQtFileDialogs();
    // A hexadecimal text read as its commit painted it, and a text typed into the focused cell but not yet
    // committed, which is not taken: the picture is what the grids show.
    EditControl *hex = m_open->cell(5);
    typeInto(hex, QStringLiteral("$FF"));
    pressAndReleaseEnter(hex);
    EditControl *focused = m_open->cell(6);
    typeInto(focused, QStringLiteral(" 7"));
    vz::LevelGrid expected = startupLevels();
    expected.set(5, 255);
    const GridState before = gridState(*m_open);

    QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
    auto *dialog = openedDialog<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto *formats = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(formats);
    // The first format takes every ending; the others one each.
    QCOMPARE(formats->itemText(0), QStringLiteral("Pictures (*.png *.pgm *.bmp *.jpg *.jpeg)"));
    if (!format.isEmpty()) {
        const int steps = formats->findText(format);
        QVERIFY(steps > 0);
        for (int step = 0; step < steps; ++step)
            QTest::keyClick(formats, Qt::Key_Down);  // as the user goes down the list
    }
    dialog->selectFile(m_folder->filePath(typed));
    static_cast<QDialog *>(dialog)->accept();

    // The box tells which cell's text was not taken, in the words of the screen reader; a file that keeps
    // every level has nothing more to say.
    const LabBox box = answerLabBox();
    QCOMPARE(box.title, QStringLiteral("Save the picture"));
    QCOMPARE(box.text, QStringLiteral("Cell 6, column 1, row 6 holds typed text not yet committed; it was not "
                                      "taken: the lab used the level the cell shows."));
    const vz::lab::Result<vz::LevelGrid> reopened = vz::lab::openPictureFile(m_folder->filePath(saved));
    QVERIFY2(reopened.hasValue(), reopened.hasValue() ? "" : reopened.error().reason.c_str());
    QVERIFY(reopened.value() == expected);
    const QString changed = difference(before, gridState(*m_open));  // saving writes no cell
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

void LabTest::refusalChangesNothing_data()
{
    QTest::addColumn<QString>("action");  // open, hide, drop, message, save
    QTest::addColumn<QString>("input");   // the file's name or the name saved to
    QTest::addColumn<QByteArray>("file");  // what the file holds, when there is one to open
    QTest::addColumn<QString>("cell7");   // committed into Edit7, which keeps the focus
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("said");  // parts of the box's text
    const QByteArray png = encoded(pictureImage(), "png");
    const QByteArray letter("Dear students,\nthis is no picture.\n");
    const QString open = QStringLiteral("Open a picture");
    const QString hide = QStringLiteral("Hide a picture");
    const QString message = QStringLiteral("Hide a message");
    const QString save = QStringLiteral("Save the picture");
    const QString read = QStringLiteral("Read the hidden message");
    // A red cell shows no level, named as the screen reader names it.
    const QString red = QStringLiteral("Cell 7, column 1, row 7 is red");
    QTest::newRow("not a picture") << "open" << "letter.png" << letter << "" << open
                                   << QStringList{"\"letter.png\" cannot be opened.", "not a picture"};
    QTest::newRow("a PNG cut in half") << "open" << "half.png" << png.left(png.size() / 2) << "" << open
                                       << QStringList{"\"half.png\" cannot be opened.", "cut short"};
    QTest::newRow("empty") << "open" << "empty.png" << QByteArray() << "" << open
                           << QStringList{"\"empty.png\"", "The file is empty."};
    QTest::newRow("a PNG of 20000 x 20000") << "open" << "huge.png" << hugePng() << "" << open
                                            << QStringList{"\"huge.png\"", "20000 \u00D7 20000 pixels"};
    QTest::newRow("dropped on the value grid, not a picture")
        << "drop" << "letter.png" << letter << "" << open << QStringList{"\"letter.png\" cannot be opened."};
    QTest::newRow("hidden, not a picture") << "hide" << "letter.bmp" << letter << "" << hide
                                           << QStringList{"\"letter.bmp\" cannot be hidden", "not a picture"};
    QTest::newRow("a picture hidden in a red cell")
        << "hide" << "picture.png" << png << "300" << hide
        << QStringList{"No picture can be hidden in the cells.", red, "outside"};
    QTest::newRow("a message, a red cell") << "message" << "" << QByteArray() << "300" << message
                                           << QStringList{"No message can be hidden", red};
    QTest::newRow("read, a red cell") << "read" << "" << QByteArray() << "-1" << read
                                      << QStringList{"cannot be read", red};
    QTest::newRow("save, a red cell") << "save" << "picture.png" << QByteArray() << "300" << save
                                      << QStringList{"The picture cannot be saved.", red, "outside"};
    QTest::newRow("save as .txt") << "save" << "notes.txt" << QByteArray() << "" << save
                                  << QStringList{"\"notes.txt\"", "\".txt\""};
    QTest::newRow("save into a folder that is not there")
        << "save" << "gone/picture.png" << QByteArray() << "" << save
        << QStringList{"\"picture.png\"", "cannot be written"};
}

void LabTest::refusalChangesNothing()
{
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(QByteArray, file);
    QFETCH(QString, cell7);
    QFETCH(QString, title);
    QFETCH(QStringList, said);
    BoxAnswerer errorBoxes;
    EditControl *cell = m_open->cell(7);
    typeInto(cell, cell7.isEmpty() ? cell->text() : cell7);
    pressAndReleaseEnter(cell);
    const QString path = m_folder->filePath(input);
    if (action == QLatin1String("open") || action == QLatin1String("hide") || action == QLatin1String("drop"))
        written(input, file);
    const GridState before = gridState(*m_open);

    if (action == QLatin1String("open")) {
        lab().openAction()->trigger();
        QVERIFY(m_files->chooseToOpen(path));
    } else if (action == QLatin1String("drop")) {
        QVERIFY(dropOn(m_open->cell(50), fileData(path)));
    } else if (action == QLatin1String("hide")) {
        lab().hidePictureAction()->trigger();
        if (cell7.isEmpty())
            QVERIFY(m_files->chooseToOpen(path));
    } else if (action == QLatin1String("message")) {
        lab().hideMessageAction()->trigger();
    } else if (action == QLatin1String("read")) {
        lab().readAction()->trigger();
    } else if (action == QLatin1String("save")) {
        lab().saveAction()->trigger();
        if (cell7.isEmpty())
            QVERIFY(m_files->nameToSave(path));
    }

    const LabBox box = answerLabBox();
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, QMessageBox::Warning);
    for (const QString &part : said)
        QVERIFY2(box.text.contains(part), qPrintable(QStringLiteral("%1 not in: %2").arg(part, box.text)));
    const QString changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(errorBoxes.count(), 0);
    QVERIFY(m_open->window()->isVisible());
    QCOMPARE(lab().undoAction()->isEnabled(), false);  // nothing happened that could be undone
    if (action == QLatin1String("save"))
        QVERIFY(!QFile::exists(path));
    // The program goes on: the focused cell still commits.
    typeInto(cell, QStringLiteral("77"));
    pressAndReleaseEnter(cell);
    QCOMPARE(cell->colour(), grey(77));
}

void LabTest::dropsOnTheTwoGrids()
{
    BoxAnswerer errorBoxes;
    const QString picture = picturePath();
    // On the bare ground, and as a move, which could let the file manager take the file away: nothing.
    const GridState before = gridState(*m_open);
    QVERIFY(!dropOn(m_open->window(), fileData(picture)));
    QVERIFY(!dropOn(m_open->cell(1), fileData(picture), Qt::MoveAction));
    QVERIFY(difference(before, gridState(*m_open)).isEmpty());

    // On a cell, the picture opens.
    QVERIFY(dropOn(m_open->cell(57), fileData(picture)));
    QString wrong = differenceFrom(*m_open, pictureLevels());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // On a square, it is hidden: the cross shows in the squares.
    QVERIFY(dropOn(m_open->square(100), fileData(written(QStringLiteral("cross.png"), encoded(crossImage(), "png")))));
    vz::BitGrid cross;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            cross.set(row, column, inCross(row, column));
    wrong = differenceFrom(*m_open, vz::lab::hideForm(pictureLevels(), cross));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Each drop is a step that can be undone.
    QCOMPARE(shownText(lab().undoAction()), QStringLiteral("Undo Hide a picture"));

    // A text dragged into a cell goes into its text, as in any line edit.
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("9"));
    EditControl *cell = m_open->cell(12);
    const QString old = cell->text();
    QVERIFY(dropOn(cell, text));
    QCOMPARE(cell->text().size(), old.size() + 1);
    QVERIFY(cell->text().contains(QLatin1Char('9')));
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::groundAndCellMenusHoldTheActions()
{
    BoxAnswerer errorBoxes;
    EditControl *cell = m_open->cell(9);
    const Colour colour = cell->colour();
    typeInto(cell, QStringLiteral("abc"));
    const GridState before = gridState(*m_open);
    QWindow *window = m_open->window()->windowHandle();

    // A right press on the ground, through the window system, opens the lab's menu and commits nothing.
    const QPoint ground(5, 5);
    QTest::mousePress(window, Qt::RightButton, {}, ground);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(texts(menu->actions()), kLabActions);
    QCOMPARE(texts(menu->actions()), texts(lab().actions()));
    // Each item says its action's name to a screen reader, and the menu lists the shortcuts.
    QAccessibleInterface *items = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(items);
    QCOMPARE(items->childCount(), kLabActions.size());
    for (int i = 0; i < kLabActions.size(); ++i) {
        const QAction *action = menu->actions().at(i);
        if (action->isSeparator())
            continue;
        QCOMPARE(items->child(i)->text(QAccessible::Name), kLabActions[i]);
        QVERIFY2(action->shortcut().isEmpty() || action->isShortcutVisibleInContextMenu(),
                 qPrintable(kLabActions[i]));
    }
    QTest::mouseRelease(window, Qt::RightButton, {}, ground);
    QCOMPARE(QApplication::activePopupWidget(), menu);  // the release does not choose
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(errorBoxes.count(), 0);
    QCOMPARE(cell->colour(), colour);
    QString changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));

    // The cell's own menu (the Menu key): Qt's edit actions, then the lab's.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, cell->rect().center(), cell->mapToGlobal(cell->rect().center()));
    QApplication::sendEvent(cell, &key);
    menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QStringList shown = texts(menu->actions());
    QVERIFY2(shown.size() > kLabActions.size() + 1, qPrintable(shown.join('|')));
    QCOMPARE(shown.mid(shown.size() - kLabActions.size()), kLabActions);
    QCOMPARE(shown[shown.size() - kLabActions.size() - 1], QStringLiteral("-"));
    // Every item of the menu has a mnemonic of its own, Qt's and the lab's alike, but Qt's Delete and
    // Select All, which have none.
    QSet<QKeySequence> mnemonics;
    for (const QAction *action : menu->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (action->isSeparator() || mnemonic.isEmpty())
            continue;
        QVERIFY2(!mnemonics.contains(mnemonic), qPrintable(shownText(action)));
        mnemonics.insert(mnemonic);
    }
    for (const QAction *action : lab().actions())
        QVERIFY2(action->isSeparator() || !QKeySequence::mnemonic(action->text()).isEmpty(),
                 qPrintable(shownText(action)));
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(errorBoxes.count(), 0);

    // A newcomer hovering over the ground learns where the menu is; the cells keep their own tooltips.
    QCOMPARE(m_open->window()->toolTip(), vz::lab::HidingLab::menuHint());
    QVERIFY(vz::lab::HidingLab::menuHint().contains(QStringLiteral("Shift+F10")));
    QVERIFY(cell->toolTip().startsWith(QStringLiteral("Level ")));
}

void LabTest::rightPressOnASquareOpensNoMenu()
{
    EditControl *cell = m_open->cell(9);
    typeInto(cell, QStringLiteral("77"));
    QWindow *window = m_open->window()->windowHandle();
    const QPoint square = m_open->square(3)->geometry().center();
    QTest::mousePress(window, Qt::RightButton, {}, square);
    QVERIFY(!QApplication::activePopupWidget());
    QTest::mouseRelease(window, Qt::RightButton, {}, square);
    QVERIFY(!QApplication::activePopupWidget());
    // It commits the focused cell, as before.
    QCOMPARE(cell->colour(), grey(77));
    QCOMPARE(m_open->focusedCell(), cell);
}

// Where the page's address holds no picture, the page starts as designed and says why on the console.
void LabTest::startsWithThePictureOfThePageAddress_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("told");
    QTest::newRow("no fragment") << "" << false;
    QTest::newRow("a fragment that holds no picture") << "lesson-2" << true;
    QTest::newRow("a link cut short") << vz::lab::linkFragment(pictureLevels()).chopped(1) << true;
}

void LabTest::startsWithThePictureOfThePageAddress()
{
    QFETCH(QString, fragment);
    QFETCH(bool, told);
    QUrl page(QStringLiteral("https://example.org/vedurazaravaza/"));
    if (!fragment.isEmpty())
        page.setFragment(fragment);
    const QRegularExpression console(QStringLiteral("holds no picture after its \"#\""));
    if (told)
        QTest::ignoreMessage(QtWarningMsg, console);
    else
        QTest::failOnWarning(console);
    BoxAnswerer errorBoxes;
    openOnPage(page);

    const QString wrong = differenceFrom(*m_open, startupLevels());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(m_open->focusedCell(), m_open->cell(1));
    QCOMPARE(errorBoxes.count(), 0);
}

// On a web page a dropped file arrives as its contents, or as its size alone where the browser tells it is
// too large: the window takes it on a cell (opened) or a square (hidden), with the refusals of a file opened
// by its path.
void LabTest::pageTakesDroppedFilesByTheirContents_data()
{
    QTest::addColumn<QString>("where");   // cell, square or ground
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<qint64>("unreadSize");  // -1: read
    QTest::addColumn<QString>("readFailure");
    QTest::addColumn<QString>("title");      // the refusal's box; empty where the cells change
    QTest::addColumn<QStringList>("said");
    const QByteArray png = encoded(pictureImage(), "png");
    const QByteArray cross = encoded(crossImage(), "png");
    const qint64 tooLarge = vz::lab::kPictureBounds.mostBytes + 1;
    const QString open = QStringLiteral("Open a picture");
    const QString hide = QStringLiteral("Hide a picture");
    QTest::newRow("a PNG on a cell opens") << "cell" << "picture.png" << png << qint64(-1) << "" << "" << QStringList();
    QTest::newRow("a PNG on a square is hidden") << "square" << "cross.png" << cross << qint64(-1) << "" << ""
                                                 << QStringList();
    QTest::newRow("on a cell, larger than the bound, unread")
        << "cell" << "large.png" << QByteArray() << tooLarge << "" << open
        << QStringList{"\"large.png\" cannot be opened.", "larger than 64 MiB"};
    QTest::newRow("on a square, larger than the bound, unread")
        << "square" << "large.png" << QByteArray() << tooLarge << "" << hide
        << QStringList{"\"large.png\" cannot be hidden", "larger than 64 MiB"};
    QTest::newRow("the browser could not read it")
        << "cell" << "gone.png" << QByteArray() << qint64(-1) << "NotReadableError: the file was moved" << open
        << QStringList{"\"gone.png\" cannot be opened.", "cannot be read: NotReadableError: the file was moved."};
    QTest::newRow("not a picture") << "cell" << "letter.png" << QByteArray("Dear students,\n") << qint64(-1) << ""
                                   << open << QStringList{"\"letter.png\" cannot be opened.", "not a picture"};
    QTest::newRow("the ground takes none") << "ground" << "picture.png" << png << qint64(-1) << "" << ""
                                           << QStringList();
}

void LabTest::pageTakesDroppedFilesByTheirContents()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(qint64, unreadSize);
    QFETCH(QString, readFailure);
    QFETCH(QString, title);
    QFETCH(QStringList, said);
    openOnPage(QUrl(QStringLiteral("https://example.org/vedurazaravaza/")));
    BoxAnswerer errorBoxes;
    QCOMPARE(m_files->mostDroppedBytes(), vz::lab::kPictureBounds.mostBytes);
    const QPoint at = where == QLatin1String("cell")     ? m_open->cell(57)->geometry().center()
                      : where == QLatin1String("square") ? m_open->square(100)->geometry().center()
                                                         : QPoint(5, 5);
    const GridState before = gridState(*m_open);
    const std::optional<qint64> size = unreadSize < 0 ? std::nullopt : std::optional<qint64>(unreadSize);
    const bool taken = m_files->dropOnPage(at, {name, QString(), contents, size, readFailure});
    QCOMPARE(taken, where != QLatin1String("ground"));
    if (!title.isEmpty()) {
        const LabBox box = answerLabBox();
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, QMessageBox::Warning);
        for (const QString &part : said)
            QVERIFY2(box.text.contains(part), qPrintable(QStringLiteral("%1 not in: %2").arg(part, box.text)));
    }
    QString wrong;
    if (where == QLatin1String("cell") && title.isEmpty()) {
        wrong = differenceFrom(*m_open, pictureLevels());
    } else if (where == QLatin1String("square") && title.isEmpty()) {
        vz::BitGrid form;
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column)
                form.set(row, column, inCross(row, column));
        wrong = differenceFrom(*m_open, vz::lab::hideForm(startupLevels(), form));
    } else {
        wrong = difference(before, gridState(*m_open));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(errorBoxes.count(), 0);
}

// On a web page no file arrives by its path: the chooser hands over a file's contents, and a saved picture
// is a download named in the program's box, whose ending chooses the format.
void LabTest::pageTakesFilesThroughTheChooserAndDownloads()
{
    openOnPage(QUrl(QStringLiteral("https://example.org/vedurazaravaza/")));
    BoxAnswerer errorBoxes;
    const GridState before = gridState(*m_open);
    QVERIFY(!dropOn(m_open->cell(57), fileData(picturePath())));
    QString changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));

    lab().openAction()->trigger();
    QVERIFY(m_files->chooseToOpen(QStringLiteral("picture.png"), encoded(pictureImage(), "png")));
    const QString wrong = differenceFrom(*m_open, pictureLevels());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    lab().saveAction()->trigger();
    QVERIFY(m_files->nameToSave(QStringLiteral("lesson.pgm")));
    QCOMPARE(m_files->downloads().size(), 1);
    const StandInFiles::Download saved = m_files->downloads().first();
    QCOMPARE(saved.name, QStringLiteral("lesson.pgm"));
    QVERIFY2(saved.contents.startsWith("P5"), saved.contents.left(16).constData());  // a binary PGM
    const vz::lab::Result<vz::LevelGrid> reopened = vz::lab::openPictureBytes(saved.contents);
    QVERIFY2(reopened.hasValue(), reopened.hasValue() ? "" : reopened.error().reason.c_str());
    QVERIFY(reopened.value() == pictureLevels());

    // A name whose ending is no picture format is refused in the lab's box, and nothing is downloaded.
    const GridState opened = gridState(*m_open);
    lab().saveAction()->trigger();
    QVERIFY(m_files->nameToSave(QStringLiteral("notes.txt")));
    const LabBox box = answerLabBox();
    QCOMPARE(box.title, QStringLiteral("Save the picture"));
    QVERIFY2(box.text.contains(QStringLiteral("\"notes.txt\"")), qPrintable(box.text));
    QCOMPARE(m_files->downloads().size(), 1);
    changed = difference(opened, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(errorBoxes.count(), 0);
}

// "Copy a link to this picture", only on a page, puts the levels after the address's "#" and the whole
// address on the clipboard; the page opened at that address starts with the picture.
void LabTest::linkPutsThePictureIntoThePageAddress()
{
    QVERIFY(!texts(lab().actions()).contains(kCopyLink));
    openOnPage(QUrl(QStringLiteral("https://example.org/vedurazaravaza/?lesson=3")));
    BoxAnswerer errorBoxes;
    QCOMPARE(texts(lab().actions()), withCopyLink(kLabActions));
    lab().openAction()->trigger();
    QVERIFY(m_files->chooseToOpen(QStringLiteral("picture.png"), encoded(pictureImage(), "png")));

    lab().copyLinkAction()->trigger();
    const std::optional<QUrl> address = m_files->pageAddress();
    QVERIFY(address);
    QCOMPARE(address->fragment(), vz::lab::linkFragment(pictureLevels()));
    QCOMPARE(address->query(), QStringLiteral("lesson=3"));
    QCOMPARE(QGuiApplication::clipboard()->text(), address->toString());

    openOnPage(*address);
    const QString wrong = differenceFrom(*m_open, pictureLevels());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::keyboardReachesEveryAction_data()
{
    QTest::addColumn<QString>("menu");     // opened by Shift+F10: "cell" (cell 9 has the focus), "ground" (none has)
    QTest::addColumn<QKeySequence>("keys");  // in the menu, or in the focused cell where no menu opens
    QTest::addColumn<QString>("title");    // of the window that opens
    const QString open = QStringLiteral("Open a picture");
    const QString hidePicture = QStringLiteral("Hide a picture");
    const QString hideMessage = QStringLiteral("Hide a message");
    const QString read = QStringLiteral("Read the hidden message");
    const QString save = QStringLiteral("Save the picture");
    QTest::newRow("cell menu, O") << "cell" << QKeySequence(Qt::Key_O) << open;
    QTest::newRow("cell menu, H") << "cell" << QKeySequence(Qt::Key_H) << hidePicture;
    QTest::newRow("cell menu, M") << "cell" << QKeySequence(Qt::Key_M) << hideMessage;
    QTest::newRow("cell menu, D") << "cell" << QKeySequence(Qt::Key_D) << read;
    QTest::newRow("cell menu, S") << "cell" << QKeySequence(Qt::Key_S) << save;
    QTest::newRow("ground menu, M") << "ground" << QKeySequence(Qt::Key_M) << hideMessage;
    QTest::newRow("ground menu, D") << "ground" << QKeySequence(Qt::Key_D) << read;
    QTest::newRow("Ctrl+O") << "" << QKeySequence(QKeySequence::Open) << open;
    QTest::newRow("Ctrl+Alt+P") << "" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P) << hidePicture;
    QTest::newRow("Ctrl+Alt+M") << "" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M) << hideMessage;
    QTest::newRow("Ctrl+Alt+R") << "" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R) << read;
    QTest::newRow("Ctrl+S") << "" << QKeySequence(QKeySequence::Save) << save;
}

void LabTest::keyboardReachesEveryAction()
{
    QFETCH(QString, menu);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, title);
    useQtFileDialogs();
    BoxAnswerer errorBoxes;
    EditControl *cell = m_open->cell(9);
    cell->setFocus(Qt::TabFocusReason);
    QWidget *keyTarget = cell;
    if (menu == QLatin1String("ground")) {
        cell->clearFocus();  // the window itself holds the keyboard
        keyTarget = m_open->window();
    }
    if (!menu.isEmpty()) {
        QTest::keyClick(keyTarget, Qt::Key_F10, Qt::ShiftModifier);
        auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(opened);
        // The cell's menu begins with Qt's edit actions; the ground's is the lab's alone.
        const QStringList shown = texts(opened->actions());
        QCOMPARE(shown.first() == kLabActions.first(), menu == QLatin1String("ground"));
        QCOMPARE(shown.mid(shown.size() - kLabActions.size()), kLabActions);
        keyTarget = opened;
    }
    QTest::keySequence(keyTarget, keys);

    QTRY_VERIFY(QApplication::activeModalWidget());
    QWidget *opened = QApplication::activeModalWidget();
    QCOMPARE(opened->windowTitle(), title);
    if (qobject_cast<QMessageBox *>(opened))
        QCOMPARE(answerLabBox().title, title);
    else
        static_cast<QDialog *>(opened)->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::shortcutsLeaveTheCellsEditKeys()
{
    // No lab shortcut is a key any standard edit action is bound to on this platform.
    const QMetaEnum standardKeys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (const QAction *action : lab().actions()) {
        for (int i = 0; i < standardKeys.keyCount(); ++i) {
            const auto standard = QKeySequence::StandardKey(standardKeys.value(i));
            QVERIFY2(action->shortcut().isEmpty() || action->shortcut() == QKeySequence(QKeySequence::Open) ||
                         action->shortcut() == QKeySequence(QKeySequence::Save) ||
                         !QKeySequence::keyBindings(standard).contains(action->shortcut()),
                     qPrintable(shownText(action) + QStringLiteral(" is bound to ") +
                                QString::fromLatin1(standardKeys.key(i))));
        }
    }

    // After a step of the lab, a cell's own undo and redo still take back and bring again what was typed
    // in it, and leave the lab's step alone.
    hideThroughDialog(QStringLiteral("HI"));
    QVERIFY(lab().undoAction()->isEnabled());
    EditControl *cell = m_open->cell(30);
    const QString hidden = cell->text();
    cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell, Qt::Key_End);
    QTest::keyClicks(cell, QStringLiteral("9"));
    QCOMPARE(cell->text(), hidden + QLatin1Char('9'));
    QTest::keySequence(cell, QKeySequence::Undo);
    QCOMPARE(cell->text(), hidden);
    QTest::keySequence(cell, QKeySequence::Redo);
    QCOMPARE(cell->text(), hidden + QLatin1Char('9'));
    QTest::keySequence(cell, QKeySequence::SelectAll);
    QCOMPARE(cell->selectedText(), cell->text());
    QVERIFY(lab().undoAction()->isEnabled());
    QVERIFY(!lab().redoAction()->isEnabled());
}

void LabTest::actionsTakeTheCommittedLevels_data()
{
    QTest::addColumn<QString>("typed");  // into Edit1 after HELLO is hidden, and not committed
    QTest::addColumn<QString>("action");  // read, save, hide
    for (const char *typed : {"99", "abc"}) {
        for (const char *action : {"read", "save", "hide"})
            QTest::addRow("%s, then %s", typed, action) << typed << action;
    }
}

void LabTest::actionsTakeTheCommittedLevels()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    BoxAnswerer errorBoxes;
    hideThroughDialog(QStringLiteral("HELLO"));
    vz::LevelGrid shown;
    for (int n = 1; n <= kCells; ++n)
        shown.set(n, std::uint8_t(m_open->cell(n)->text().toInt()));
    EditControl *first = m_open->cell(1);
    const QString description = first->accessibleDescription();
    typeInto(first, typed);
    const GridState before = gridState(*m_open);

    if (action == QLatin1String("read")) {
        QTest::keySequence(first, lab().readAction()->shortcut());
    } else if (action == QLatin1String("save")) {
        QTest::keySequence(first, QKeySequence::Save);
        QVERIFY(m_files->nameToSave(m_folder->filePath(QStringLiteral("saved.pgm"))));
    } else {
        QImage white(10, 10, QImage::Format_Grayscale8);
        white.fill(255);
        QTest::keySequence(first, lab().hidePictureAction()->shortcut());
        QVERIFY(m_files->chooseToOpen(written(QStringLiteral("white.pgm"), encoded(white, "pgm"))));
    }

    // The box says what the lab took and which cell's text it did not, named as the screen reader names it.
    const LabBox box = answerLabBox();
    QVERIFY2(box.text.endsWith(QStringLiteral("Cell 1, column 1, row 1 holds typed text not yet committed; it was "
                                              "not taken: the lab used the level the cell shows.")),
             qPrintable(box.text));
    if (action == QLatin1String("read"))
        QVERIFY2(box.text.contains(QStringLiteral("\u201CHELLO\u201D")), qPrintable(box.text));
    if (action == QLatin1String("save")) {
        const vz::lab::Result<vz::LevelGrid> saved = vz::lab::openPictureFile(m_folder->filePath(QStringLiteral("saved.pgm")));
        QVERIFY(saved.hasValue() && saved.value() == shown);
    }
    if (action == QLatin1String("hide")) {
        // The white picture made every level even, each from the level its cell shows.
        QCOMPARE(first->text(), typed);  // the level did not change, so the typed text stays
        QCOMPARE(m_open->square(2)->brushColour(), kWhite);
        QCOMPARE(m_open->cell(2)->text(), QString::number(shown.at(2) & ~1));
    } else {
        const QString changed = difference(before, gridState(*m_open));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }
    // The typed text is still the cell's own, and the reader still hears the level it shows.
    QCOMPARE(first->text(), typed);
    QCOMPARE(first->colour(), grey(shown.at(1)));
    QCOMPARE(first->accessibleDescription(), description);
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::onlyChangedCellsAreRewritten()
{
    BoxAnswerer errorBoxes;
    // Cell 1 keeps its level under "HELLO", cell 2 does not; cell 60 lies beyond the message; cell 70 holds
    // typed text that no commit took.
    const QList<std::pair<int, QString>> committed{{1, "$F0"}, {2, "$F0"}, {60, "$FF"}};
    for (const auto &[n, text] : committed) {
        typeInto(m_open->cell(n), text);
        pressAndReleaseEnter(m_open->cell(n));
    }
    typeInto(m_open->cell(70), QStringLiteral("abc"));
    const GridState before = gridState(*m_open);
    vz::LevelGrid shown = startupLevels();
    shown.set(2, 240);
    shown.set(60, 255);
    const vz::LevelGrid expected = vz::lab::hideMessage(shown, U"HELLO").value();

    QTest::keySequence(m_open->cell(70), lab().hideMessageAction()->shortcut());
    QVERIFY(typeIntoMessageDialog(QStringLiteral("HELLO")).isNull());
    QVERIFY(answerLabBox().text.startsWith(QStringLiteral("Cell 70, column 7, row 10 holds typed text")));

    for (int n = 1; n <= kCells; ++n) {
        const bool changes = expected.at(n) != shown.at(n);
        const QString text = m_open->cell(n)->text();
        QVERIFY2(text == (changes ? QString::number(expected.at(n)) : before.texts[n - 1]),
                 qPrintable(QStringLiteral("Edit%1 reads \"%2\"").arg(n).arg(text)));
        QCOMPARE(m_open->cell(n)->colour(), n == 70 ? before.cells[n - 1] : grey(expected.at(n)));
    }
    QCOMPARE(m_open->cell(1)->text(), QStringLiteral("$F0"));
    QCOMPARE(m_open->cell(2)->text(), QStringLiteral("241"));
    QCOMPARE(m_open->cell(60)->text(), QStringLiteral("$FF"));
    QCOMPARE(m_open->cell(70)->text(), QStringLiteral("abc"));

    // Undone, the hex text is back; redone, and the same message hidden again: that changes no level, so no
    // cell is written and no step is added to undo.
    lab().undoAction()->trigger();
    QCOMPARE(m_open->cell(2)->text(), QStringLiteral("$F0"));
    lab().redoAction()->trigger();
    const GridState hidden = gridState(*m_open);
    QTest::keySequence(m_open->cell(70), lab().hideMessageAction()->shortcut());
    QVERIFY(typeIntoMessageDialog(QStringLiteral("HELLO")).isNull());
    static_cast<void>(answerLabBox());
    const QString changed = difference(hidden, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    lab().undoAction()->trigger();
    QCOMPARE(m_open->cell(2)->text(), QStringLiteral("$F0"));
    QVERIFY(!lab().undoAction()->isEnabled());
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::undoAndRedoPutEveryCellBack()
{
    BoxAnswerer errorBoxes;
    // A text as typed, a red cell over an odd level's black square and one over an even level's white one,
    // and typed text no commit took in the focused cell.
    for (const auto &[n, text] : QList<std::pair<int, QString>>{{2, "$FF"}, {3, "300"}, {5, "-1"}}) {
        typeInto(m_open->cell(n), text);
        pressAndReleaseEnter(m_open->cell(n));
    }
    QCOMPARE(m_open->square(3)->brushColour(), kBlack);
    QCOMPARE(m_open->square(5)->brushColour(), kWhite);
    EditControl *focused = m_open->cell(9);
    typeInto(focused, QStringLiteral("abc"));
    GridState before = gridState(*m_open);
    before.selected = focused->text();  // after each step, the focused cell's text is selected whole
    QVERIFY(!lab().undoAction()->isEnabled());
    QVERIFY(!lab().redoAction()->isEnabled());

    lab().openPictureAt(picturePath());
    const GridState opened = gridState(*m_open);
    QVERIFY(differenceFrom(*m_open, pictureLevels()).isEmpty());
    QCOMPARE(shownText(lab().undoAction()), QStringLiteral("Undo Open a picture"));
    QVERIFY(lab().undoAction()->isEnabled());

    // Undo by its shortcut: every cell back, text, colour and square, with no error box.
    QTest::keySequence(focused, lab().undoAction()->shortcut());
    QString changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QVERIFY(!lab().undoAction()->isEnabled());
    QVERIFY(lab().redoAction()->isEnabled());
    QCOMPARE(shownText(lab().redoAction()), QStringLiteral("Redo Open a picture"));

    // Redo by its shortcut: the picture again.
    QTest::keySequence(focused, lab().redoAction()->shortcut());
    changed = difference(opened, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QVERIFY(!lab().redoAction()->isEnabled());

    // Two steps go back one by one, from the menu; a new step ends what could be redone.
    hideThroughDialog(QStringLiteral("HI"));
    QCOMPARE(shownText(lab().undoAction()), QStringLiteral("Undo Hide a message"));
    lab().undoAction()->trigger();
    changed = difference(opened, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(shownText(lab().undoAction()), QStringLiteral("Undo Open a picture"));
    lab().undoAction()->trigger();
    changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(shownText(lab().undoAction()), QStringLiteral("Undo in the lab"));
    QCOMPARE(shownText(lab().redoAction()), QStringLiteral("Redo Open a picture"));
    QImage black(10, 10, QImage::Format_Grayscale8);
    black.fill(0);
    lab().openPictureAt(written(QStringLiteral("black.pgm"), encoded(black, "pgm")));
    QVERIFY(!lab().redoAction()->isEnabled());
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::undoKeepsWhatTheUserChangedSince()
{
    hideThroughDialog(QStringLiteral("HELLO"));
    // Cells 2 and 3 both changed under "HELLO"; the user then gives cell 2 a level of their own.
    QCOMPARE(m_open->cell(3)->text(), QStringLiteral("216"));
    typeInto(m_open->cell(2), QStringLiteral("99"));
    pressAndReleaseEnter(m_open->cell(2));

    lab().undoAction()->trigger();
    QCOMPARE(m_open->cell(2)->text(), QStringLiteral("99"));
    QCOMPARE(m_open->cell(2)->colour(), grey(99));
    QCOMPARE(m_open->cell(3)->text(), QStringLiteral("217"));
    QCOMPARE(m_open->square(3)->brushColour(), kBlack);
    lab().redoAction()->trigger();
    QCOMPARE(m_open->cell(2)->text(), QStringLiteral("99"));
    QCOMPARE(m_open->cell(3)->text(), QStringLiteral("216"));
}

void LabTest::messageDialogRefusesAsTyped_data()
{
    QTest::addColumn<QString>("typed");   // key by key; "paste:" puts the rest on the clipboard and pastes it
    QTest::addColumn<QString>("kept");    // what the field holds after
    QTest::addColumn<QString>("why");     // part of what the dialog says, or empty when it says nothing
    QTest::newRow("twelve characters") << "Hello, World" << "Hello, World" << "";
    QTest::newRow("a thirteenth") << "Hello, World!" << "Hello, World"
                                  << "13 characters; at most 12 fit in the lowest bits of the 100 cells";
    QTest::newRow("a letter outside English") << "caf\u00E9" << "caf" << "\"\u00E9\" (U+00E9), not ASCII";
    QTest::newRow("pasted, too long") << "paste:HELLO, WORLD!" << "" << "13 characters";
    QTest::newRow("pasted, not ASCII") << "paste:\u20AC5" << "" << "not ASCII";
}

void LabTest::messageDialogRefusesAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, why);
    const GridState before = gridState(*m_open);
    lab().hideMessageAction()->trigger();
    vz::lab::MessageDialog *dialog = openedDialog<vz::lab::MessageDialog>();
    QVERIFY(dialog);
    const QString paste = QStringLiteral("paste:");
    if (typed.startsWith(paste)) {
        QGuiApplication::clipboard()->setText(typed.mid(paste.size()));
        QTest::keySequence(dialog->field(), QKeySequence::Paste);
    } else {
        typeKeys(dialog->field(), typed);
    }
    QCOMPARE(dialog->message(), kept);
    if (why.isEmpty())
        QCOMPARE(dialog->why(), QString());
    else
        QVERIFY2(dialog->why().contains(why), qPrintable(dialog->why()));
    // Cancel hides nothing.
    const QPointer<vz::lab::MessageDialog> guard(dialog);
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(difference(before, gridState(*m_open)).isEmpty());
}

void LabTest::refusedMessageKeepsTheDialogAndItsText()
{
    BoxAnswerer errorBoxes;
    const GridState before = gridState(*m_open);
    lab().hideMessageAction()->trigger();
    vz::lab::MessageDialog *dialog = openedDialog<vz::lab::MessageDialog>();
    QVERIFY(dialog);
    // A text set by the program, not typed: the typing checks never saw it, hiding refuses it.
    dialog->field()->setText(QStringLiteral("caf\u00E9"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    drainEvents();
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QCOMPARE(dialog->message(), QStringLiteral("caf\u00E9"));
    QVERIFY2(dialog->why().contains(QStringLiteral("Character 4 of the message")), qPrintable(dialog->why()));
    QVERIFY(difference(before, gridState(*m_open)).isEmpty());

    // Corrected, it is hidden and the dialog closes.
    QTest::keyClick(dialog->field(), Qt::Key_Backspace);
    QTest::keyClicks(dialog->field(), QStringLiteral("e"));
    const QPointer<vz::lab::MessageDialog> guard(dialog);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QTRY_VERIFY(guard.isNull());
    vz::LevelGrid shown;
    for (int n = 1; n <= kCells; ++n)
        shown.set(n, std::uint8_t(m_open->cell(n)->text().toInt()));
    QCOMPARE(vz::lab::readMessage(shown).text, std::string("cafe"));
    QCOMPARE(errorBoxes.count(), 0);
}

void LabTest::savingAsJpegTellsWhatTheFileChanged()
{
    lab().openPictureAt(picturePath());
    hideThroughDialog(QStringLiteral("HELLO"));
    vz::LevelGrid shown;
    for (int n = 1; n <= kCells; ++n)
        shown.set(n, std::uint8_t(m_open->cell(n)->text().toInt()));

    lab().saveAction()->trigger();
    const QString path = m_folder->filePath(QStringLiteral("lesson.jpg"));
    QVERIFY(m_files->nameToSave(path));
    const LabBox box = answerLabBox();
    QCOMPARE(box.title, QStringLiteral("Save the picture"));
    QCOMPARE(box.icon, QMessageBox::Information);

    // The count is the file's, read back here on its own.
    const vz::lab::Result<vz::LevelGrid> back = vz::lab::openPictureFile(path);
    QVERIFY(back.hasValue());
    int levels = 0, bits = 0;
    for (int n = 1; n <= kCells; ++n) {
        levels += back.value().at(n) != shown.at(n);
        bits += (back.value().at(n) ^ shown.at(n)) & 1;
    }
    QVERIFY2(levels > 0 && bits > 0, "the test's picture must lose levels as JPEG");
    for (const QString &part : {QStringLiteral("\"lesson.jpg\" is saved as JPEG."),
                                QStringLiteral("%1 of the 100 levels differ").arg(levels),
                                QStringLiteral("%1 of the 100 lowest bits changed").arg(bits),
                                QStringLiteral("the lowest bits do not survive")})
        QVERIFY2(box.text.contains(part), qPrintable(QStringLiteral("%1 not in: %2").arg(part, box.text)));

    // Opened again, the message is gone: the lowest bits no longer say HELLO.
    lab().openPictureAt(path);
    lab().readAction()->trigger();
    const QString read = answerLabBox().text;
    QVERIFY2(!read.contains(QStringLiteral("\u201CHELLO\u201D")), qPrintable(read));
}

void LabTest::readSaysWhenTheBitsHoldNoMessage()
{
    // Every level odd: eight 0 bits never come, so no message ends anywhere.
    QImage odd(10, 10, QImage::Format_Grayscale8);
    odd.fill(255);
    lab().openPictureAt(written(QStringLiteral("white.pgm"), encoded(odd, "pgm")));
    lab().readAction()->trigger();
    const LabBox box = answerLabBox();
    QCOMPARE(box.icon, QMessageBox::Information);
    for (const QString &part : {QStringLiteral("The lowest bits hold no message"), QStringLiteral("\\xFF"),
                                QStringLiteral("JPEG does not keep the lowest bits")})
        QVERIFY2(box.text.contains(part), qPrintable(QStringLiteral("%1 not in: %2").arg(part, box.text)));
}

VZ_TEST_MAIN(LabTest)
#include "lab_test.moc"
