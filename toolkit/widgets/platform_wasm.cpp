// The platform seam on a web page (Qt for WebAssembly), where the browser is the window system: one element
// of the page is the screen, the page keeps what the program reports, and there is no process that exits.

#include "toolkit/widgets/platform.h"

#include "toolkit/widgets/modalbox.h"
#include "toolkit/widgets/userfiles.h"
#include "toolkit/widgets/windowsystem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <emscripten/val.h>

#include <string>

namespace vz::toolkit {

using emscripten::val;

namespace {

// The page's hook, when the page that loaded the program provides it (index.html does).
void callPage(const char *function, const val &argument)
{
    val hook = val::global(function);
    if (hook.typeOf().as<std::string>() == "function")
        hook(argument);
}

// Qt 6.8 for WebAssembly gives a newly shown window's keyboard to the control after the one chosen for it:
// Edit2 instead of Edit1 on arrival, Cancel instead of OK in the error box (most likely it activates the
// window before the controls show, and takes the chosen one for hidden). Once the window shows, the control
// chosen before gets the keyboard back.
class FocusKeeper final : public QObject
{
public:
    // Keeps the focus control that `window` has now through its next show.
    static void keepThroughShow(QWidget &window)
    {
        if (QWidget *chosen = window.focusWidget())
            window.installEventFilter(new FocusKeeper(window, *chosen));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            if (m_chosen && m_chosen->isVisible())
                m_chosen->setFocus(Qt::ActiveWindowFocusReason);
            deleteLater();
        }
        return false;
    }

private:
    FocusKeeper(QWidget &window, QWidget &chosen) : QObject(&window), m_chosen(&chosen) {}

    QPointer<QWidget> m_chosen;
};

// Qt 6.8 for WebAssembly leaves the browser's keyboard with no window once a menu has closed: the keys typed
// next reach none, so a menu chosen from by the keyboard would end the keyboard's use of the program. The
// window under the menu takes the keyboard again once the menu has gone, or the box its item opened.
class KeyboardAfterMenus final : public QObject
{
public:
    // Watches every menu of the program; `window` is the one the keyboard goes back to.
    static void watch(QWidget &window) { qApp->installEventFilter(new KeyboardAfterMenus(window)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Hide && widget && widget->windowType() == Qt::Popup)
            QTimer::singleShot(0, this, [this] {
                QWidget *modal = QApplication::activeModalWidget();
                QWidget *target = modal ? modal : m_window.data();
                if (!target || !target->isVisible() || QApplication::activePopupWidget())
                    return;
                target->activateWindow();
                // Qt may still count that window active, and its control the focus, while the browser's
                // keyboard is on the page: the text field that Qt types through takes the keyboard again.
                QGuiApplication::inputMethod()->show();
            });
        return false;
    }

private:
    explicit KeyboardAfterMenus(QWidget &window) : QObject(&window), m_window(&window) {}

    QPointer<QWidget> m_window;
};

// Qt 6.8's platform plugin for the web turns no key into a context menu, as the desktop's turn the Menu key:
// in the main window, the Menu key opens the menu of the control that has the keyboard. The window passes a
// keyboard's menu event on to that control, at its text cursor, as on the desktop; it comes after the key,
// as there. (Shift+F10 is the window's own shortcut on every platform.)
class MenuKey final : public QObject
{
public:
    static void install(QWidget &window) { qApp->installEventFilter(new MenuKey(window)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != m_window->windowHandle())
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->key() == Qt::Key_Menu && !key->isAutoRepeat())
            QCoreApplication::postEvent(watched, new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(),
                                                                       QPoint(), key->modifiers()));
        return false;
    }

private:
    explicit MenuKey(QWidget &window) : QObject(&window), m_window(&window) {}

    QWidget *m_window;
};

class WasmWindowSystem final : public WindowSystem
{
public:
    // Before the main window is first shown: the page takes its caption as its title, and the screen is at
    // least the window's size, so a smaller page scrolls rather than cuts the window. The page has no frame
    // to fix and no place to put it.
    bool prepareFixedFrame(QWidget &window, QPoint /*designPosition*/) const override
    {
        val::global("document").set("title", window.windowTitle().toStdString());
        val size = val::object();
        size.set("width", window.width());
        size.set("height", window.height());
        // The page makes its screen element at least this large; Qt's screen follows the element when the
        // page tells it that its size changed.
        callPage("vzPrepareScreen", size);
        FocusKeeper::keepThroughShow(window);
        KeyboardAfterMenus::watch(window);
        MenuKey::install(window);
        return false;
    }

    QString programFilePath() const override
    {
        // The program's file is not on the page's file system; the page says what it loaded.
        const val name = val::global("vzProgramName");
        if (name.typeOf().as<std::string>() != "string")
            return WindowSystem::programFilePath();
        return QString::fromStdString(name.as<std::string>()) + QStringLiteral(".wasm");
    }

    // The browser keeps what a page reports in its console.
    void errorShown(const QString &title, const QString &text) const override
    {
        val::global("console").call<void>("error", (title + QStringLiteral(": ") + text).toStdString());
    }

    // Qt for WebAssembly leaves no window active when a modal box closes, so keys reach none: the window
    // under the box is made active again, as a desktop's window manager does.
    void modalBoxClosed(QWidget *owner) const override
    {
        if (owner && owner->isVisible())
            owner->activateWindow();
    }

    // Linked with ASYNCIFY, Qt suspends the program in a modal loop until the browser hands it the next
    // event; linked without (CMake's VZ_WASM_NESTED_EVENT_LOOPS), a modal box opens and returns.
    bool runsNestedEventLoops() const override { return VZ_WASM_NESTED_EVENT_LOOPS; }

    // A drag's loop would spin without ever handing the browser back: with ASYNCIFY, the one suspension
    // Emscripten allows is the error box's; without, there is none.
    bool runsDragLoops() const override { return false; }

    void openModal(QDialog &dialog) const override
    {
        FocusKeeper::keepThroughShow(dialog);
        // Modal to the whole program, as exec() makes it, not only to its window as open() would: Qt 6.4 for
        // WebAssembly takes no more clicks into a window-modal box once one has landed on the window under it.
        dialog.setWindowModality(Qt::ApplicationModal);
        // A click on the window under the box still makes that window the focus window, whose keys the box
        // then never sees; the box takes the keyboard back, as a desktop's window manager keeps it there.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &dialog, [box = &dialog](QWindow *focused) {
            if (focused && focused != box->windowHandle() && focused->type() != Qt::Popup &&
                QApplication::activeModalWidget() == box)
                box->activateWindow();
        });
        dialog.show();
    }

    // The page shows that the program has ended and offers to start again, and writes the code to its
    // console.
    void programEnded(int exitCode) const override
    {
        const QString name = QFileInfo(programFilePath()).completeBaseName();
        const QString line = QStringLiteral("%1: exit code %2").arg(name).arg(exitCode);
        val::global("console").call<void>("log", line.toStdString());
        callPage("vzProgramEnded", val(exitCode));
    }
};

// The user's files through the browser, and the page's address.
class WasmUserFiles final : public UserFiles
{
public:
    using UserFiles::UserFiles;

    // The program reaches the user's files only as the browser hands them over or takes them.
    bool reachesUserFiles() const override { return false; }

    // The browser's own chooser; Qt reads the chosen file whole and hands over its name and contents. A
    // chooser closed without a choice gives no name.
    void chooseFileToOpen(QWidget & /*parent*/, const QString & /*title*/, const QString &nameFilter,
                          std::function<void(const ChosenFile &)> chosen) const override
    {
        QFileDialog::getOpenFileContent(
            nameFilter, [chosen = std::move(chosen)](const QString &name, const QByteArray &contents) {
                if (!name.isEmpty())
                    chosen({name, QString(), contents});
            });
    }

    // A download goes where the browser puts downloads, under the name the program gives it: the user
    // names it in a box, whose ending chooses the format.
    void chooseFileToSave(QWidget &parent, const QString &title, const QString &nameFilters,
                          const QString &suggestedName, std::function<void(const QString &)> chosen) const override
    {
        static const QRegularExpression ending(QStringLiteral("\\*(\\.\\w+)"));
        QStringList endings;
        for (const QRegularExpressionMatch &match : ending.globalMatch(nameFilters))
            endings << match.captured(1);
        endings.removeDuplicates();
        auto *box = new QInputDialog(&parent);
        box->setWindowTitle(title);
        box->setLabelText(QStringLiteral("The download's name; its ending chooses the format (%1):")
                              .arg(endings.join(QStringLiteral(", "))));
        box->setTextValue(suggestedName);
        // The name's field has the keyboard when the box shows, as QInputDialog gives it only while showing,
        // after the moment that FocusKeeper keeps.
        if (auto *field = box->findChild<QLineEdit *>())
            field->setFocus(Qt::OtherFocusReason);
        QObject::connect(box, &QInputDialog::textValueSelected, box, std::move(chosen));
        openModalBox(windowSystem(), box, false);
    }

    void offerDownload(const QByteArray &contents, const QString &fileName) const override
    {
        QFileDialog::saveFileContent(contents, fileName);
    }

    std::optional<QUrl> pageAddress() const override
    {
        return QUrl(QString::fromStdString(val::global("location")["href"].as<std::string>()));
    }

    void setPageAddressFragment(const QString &fragment) const override
    {
        val::global("history").call<void>("replaceState", val::null(), std::string(),
                                          (QStringLiteral("#") + fragment).toStdString());
    }
};

} // namespace

const Platform &Platform::current()
{
    static const WasmWindowSystem windowSystem;
    static const WasmUserFiles userFiles(windowSystem);
    static const Platform wasm{windowSystem, userFiles};
    return wasm;
}

} // namespace vz::toolkit
