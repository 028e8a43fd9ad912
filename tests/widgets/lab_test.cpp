// The hiding lab in the real window: its actions with their dialogs answered as a user answers them, the
// cells written through the commit rule, every refusal leaving the grid as it was, drops on the two grids,
// the menus that hold the actions, and the lab on a web page's terms (files through the chooser and
// downloads, the picture in the page's address). The user's files are a stand-in answered by the test;
// opening and saving also go once through Qt's own file dialog.

#include "standinfiles.h"
#include "windowfixture.h"

#include "lab/files/picturefiles.h"
#include "lab/files/picturelink.h"
#include "lab/hidinglab.h"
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
#include <QImage>
#include <QImageWriter>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <functional>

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

bool typeIntoInputDialog(const QString &text)
{
    QInputDialog *dialog = openedDialog<QInputDialog>();
    if (!dialog)
        return false;
    dialog->setTextValue(text);
    dialog->accept();
    return true;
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

QStringList texts(const QList<QAction *> &actions)
{
    QStringList list;
    for (const QAction *action : actions)
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

const QStringList kLabActions{QStringLiteral("Open a picture\u2026"), QStringLiteral("Hide a picture\u2026"),
                              QStringLiteral("Hide a message\u2026"), QStringLiteral("Read the hidden message"),
                              QStringLiteral("Save the picture\u2026")};
// Beside them where the program runs in a page.
const QString kCopyLink = QStringLiteral("Copy a link to this picture");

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
    void saveWritesTheLevelsTheTextsHold_data();
    void saveWritesTheLevelsTheTextsHold();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void dropsOnTheTwoGrids();
    void groundAndCellMenusHoldTheActions();
    void rightPressOnASquareOpensNoMenu();
    void startsWithThePictureOfThePageAddress_data();
    void startsWithThePictureOfThePageAddress();
    void pageTakesFilesThroughTheChooserAndDownloads();
    void linkPutsThePictureIntoThePageAddress();

private:
    QString written(const QString &name, const QByteArray &bytes) const;
    QString picturePath() const { return written(QStringLiteral("picture.pgm"), encoded(pictureImage(), "pgm")); }
    vz::lab::HidingLab &lab() const { return m_open->window()->lab(); }
    // The window again, with the user's files as the program reaches them: in Qt's own file dialogs.
    void useQtFileDialogs();
    // The window again, on a web page at `page`, whose files stand in as the browser's.
    void openOnPage(const QUrl &page);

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
    lab().actions().at(2)->trigger();
    QVERIFY(typeIntoInputDialog(QStringLiteral("HELLO")));

    // "HELLO" and its zero byte take cells 1 to 48; H = 01001000 from Edit1 down.
    const QString bits = QStringLiteral("01001000 01000101 01001100 01001100 01001111 00000000").remove(' ');
    for (int n = 1; n <= kCells; ++n) {
        const int level = m_open->cell(n)->text().toInt();
        QVERIFY2(std::abs(level - before.at(n)) <= 1, qPrintable(QStringLiteral("Edit%1 moved by more than one").arg(n)));
        QCOMPARE(m_open->cell(n)->colour(), grey(level));
        const bool black = n <= bits.size() ? bits[n - 1] == '1' : before.at(n) % 2 == 1;
        QCOMPARE(m_open->square(n)->brushColour(), black ? kBlack : kWhite);
    }

    lab().actions().at(3)->trigger();
    const LabBox box = answerLabBox();
    QCOMPARE(box.title, QStringLiteral("Read the hidden message"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY2(box.text.endsWith(QStringLiteral("\n\nHELLO")), qPrintable(box.text));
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

void LabTest::saveWritesTheLevelsTheTextsHold_data()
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

void LabTest::saveWritesTheLevelsTheTextsHold()
{
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(QString, saved);
    useQtFileDialogs();
    // A hexadecimal text read as a commit reads it, and a text typed into the focused cell but not yet
    // committed: the picture is what the texts hold.
    EditControl *hex = m_open->cell(5);
    typeInto(hex, QStringLiteral("$FF"));
    pressAndReleaseEnter(hex);
    EditControl *focused = m_open->cell(6);
    typeInto(focused, QStringLiteral(" 7"));
    vz::LevelGrid expected = startupLevels();
    expected.set(5, 255);
    expected.set(6, 7);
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
    drainEvents();

    const vz::lab::Result<vz::LevelGrid> reopened = vz::lab::openPictureFile(m_folder->filePath(saved));
    QVERIFY2(reopened.hasValue(), reopened.hasValue() ? "" : reopened.error().reason.c_str());
    QVERIFY(reopened.value() == expected);
    const QString changed = difference(before, gridState(*m_open));  // saving writes no cell
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

void LabTest::refusalChangesNothing_data()
{
    QTest::addColumn<QString>("action");  // open, hide, drop, message, read, save
    QTest::addColumn<QString>("input");   // the file's name, the message or the name saved to
    QTest::addColumn<QByteArray>("file");  // what the file holds, when there is one to open
    QTest::addColumn<QString>("cell7");   // typed into Edit7, which keeps the focus; "committed: " commits it
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("said");  // parts of the box's text
    const QByteArray png = encoded(pictureImage(), "png");
    const QByteArray letter("Dear students,\nthis is no picture.\n");
    const QString open = QStringLiteral("Open a picture");
    const QString hide = QStringLiteral("Hide a picture");
    const QString message = QStringLiteral("Hide a message");
    const QString save = QStringLiteral("Save the picture");
    const QString read = QStringLiteral("Read the hidden message");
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
        << "hide" << "picture.png" << png << "committed: 300" << hide
        << QStringList{"No picture can be hidden in the cells.", "Edit7 (column 1, row 7)", "outside"};
    QTest::newRow("a message of 13 characters") << "message" << "HELLO, WORLD!" << QByteArray() << "" << message
                                                << QStringList{"The message cannot be hidden.", "13 characters"};
    QTest::newRow("a message with \u00E9") << "message" << "caf\u00E9" << QByteArray() << "" << message
                                           << QStringList{"Character 4", "not ASCII"};
    QTest::newRow("a message, a red cell") << "message" << "HELLO" << QByteArray() << "committed: 300" << message
                                           << QStringList{"No message can be hidden", "Edit7"};
    QTest::newRow("read, a cell that holds no number") << "read" << "" << QByteArray() << "abc" << read
                                                       << QStringList{"cannot be read", "Edit7", "\"abc\""};
    QTest::newRow("save, a red cell") << "save" << "picture.png" << QByteArray() << "committed: 300" << save
                                      << QStringList{"The picture cannot be saved.", "Edit7", "outside"};
    QTest::newRow("save, a text that is no number") << "save" << "picture.png" << QByteArray() << "12a" << save
                                                    << QStringList{"Edit7", "\"12a\", which is not a number"};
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
    const QString committed = QStringLiteral("committed: ");
    typeInto(cell, cell7.startsWith(committed) ? cell7.mid(committed.size()) : cell7.isEmpty() ? cell->text() : cell7);
    if (cell7.startsWith(committed))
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
        lab().actions().at(1)->trigger();
        if (cell7.isEmpty())
            QVERIFY(m_files->chooseToOpen(path));
    } else if (action == QLatin1String("message")) {
        lab().actions().at(2)->trigger();
        if (cell7.isEmpty())
            QVERIFY(typeIntoInputDialog(input));
    } else if (action == QLatin1String("read")) {
        lab().actions().at(3)->trigger();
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
    // Each item says its action's name to a screen reader.
    QAccessibleInterface *items = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(items);
    QCOMPARE(items->childCount(), kLabActions.size());
    for (int i = 0; i < kLabActions.size(); ++i)
        QCOMPARE(items->child(i)->text(QAccessible::Name), kLabActions[i]);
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
    // The shortcuts show beside their actions.
    QCOMPARE(lab().openAction()->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(lab().saveAction()->shortcut(), QKeySequence(QKeySequence::Save));
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    changed = difference(before, gridState(*m_open));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(errorBoxes.count(), 0);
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
    QCOMPARE(texts(lab().actions()), kLabActions + QStringList{kCopyLink});
    lab().openAction()->trigger();
    QVERIFY(m_files->chooseToOpen(QStringLiteral("picture.png"), encoded(pictureImage(), "png")));

    lab().actions().last()->trigger();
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

VZ_TEST_MAIN(LabTest)
#include "lab_test.moc"
