// The platform seam on a web page (Qt for WebAssembly), where the browser is the window system: one element
// of the page is the screen, the page keeps what the program reports, and there is no process that exits.

#include "toolkit/widgets/platform.h"

#include "toolkit/widgets/modalbox.h"
#include "toolkit/widgets/userfiles.h"
#include "toolkit/widgets/windowsystem.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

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

// Qt 6.8 puts its windows, and the elements that mirror their controls for screen readers, into the shadow
// root of this element, which it adds to the page's screen element.
constexpr char kQtWindowsHost[] = "#qt-shadow-container";

val qtWindowsHost()
{
    return val::global("document").call<val>("querySelector", std::string(kQtWindowsHost));
}

bool isElement(const val &value) { return !value.isNull() && !value.isUndefined(); }

// --- screen readers ----------------------------------------------------------------------------------------

// Once its "Enable Screen Reader" button is pressed, Qt 6.8.2 mirrors each control of a window as an element
// of the page behind its canvas: a text field for an edit, a plain block holding the name as text for a
// control shown as a picture. Each has the id of the object names down to it ("Application.<window>.
// <control>") and the control's description, but no name: a screen reader reads the cells out as unnamed
// fields. The window system gives each mirror the control's accessible name and description, and a picture
// the role of one, when the mirrors are made and whenever a name or a description changes.
class ScreenReaderMirrors
{
public:
    // Listens, once, for the press of a window's "Enable Screen Reader" button, after Qt's own handler.
    static void watch()
    {
        static bool watching = false;
        val host = qtWindowsHost();
        if (watching || !isElement(host))
            return;
        watching = true;
        host.call<void>("addEventListener", std::string("click"), val::module_property(kClickHandler));
    }

    // Qt's button goes once pressed, and its click reaches the host after Qt has made the mirrors.
    static void clicked(val event)
    {
        const val pressed = event.call<val>("composedPath")[0];
        if (!isElement(pressed) || !isElement(pressed["classList"]) ||
            !pressed["classList"].call<bool>("contains", std::string(kEnableButtonClass)))
            return;
        m_mirrored = true;
        for (QWidget *widget : QApplication::allWidgets())
            if (!widget->accessibleName().isEmpty() || !widget->accessibleDescription().isEmpty())
                label(*widget);
    }

    // Gives the mirror of `control`, where there is one, its name, description and role.
    static void label(const QWidget &control)
    {
        // Before the button is pressed there are no mirrors to look for, and the search would cost the page's
        // start-up a search of the page for each of the 400 names and descriptions its cells and squares get.
        if (!m_mirrored)
            return;
        val mirror = mirrorOf(control);
        if (!isElement(mirror))
            return;
        setAttribute(mirror, "aria-label", control.accessibleName());
        setAttribute(mirror, "aria-description", control.accessibleDescription());
        // Qt's plain block would read out its text, the name, a second time.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(&control));
        if (accessible && accessible->role() == QAccessible::Graphic)
            mirror.call<void>("setAttribute", std::string("role"), std::string("img"));
    }

    static constexpr char kClickHandler[] = "vzScreenReaderClick";

private:
    static constexpr char kEnableButtonClass[] = "hidden-visually-read-by-screen-reader";
    // Qt 6.8.2 makes the mirrors only once the button has been pressed (it has no other way to start them).
    static inline bool m_mirrored = false;

    static void setAttribute(val &element, const char *name, const QString &value)
    {
        if (value.isEmpty())
            element.call<void>("removeAttribute", std::string(name));
        else
            element.call<void>("setAttribute", std::string(name), value.toStdString());
    }

    // The one element whose id ends in the object names from the control's window down to the control.
    static val mirrorOf(const QWidget &control)
    {
        if (control.objectName().isEmpty())
            return val::undefined();
        QStringList names;
        for (const QWidget *widget = &control; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
            names.prepend(widget->objectName());
        val host = qtWindowsHost();
        if (!isElement(host) || !isElement(host["shadowRoot"]))
            return val::undefined();
        const val escaped = val::global("CSS").call<val>("escape", (QLatin1Char('.') + names.join(QLatin1Char('.'))).toStdString());
        const val found = host["shadowRoot"].call<val>("querySelectorAll",
                                                       "[id$=\"" + escaped.as<std::string>() + "\"]");
        return found["length"].as<int>() == 1 ? found[0] : val::undefined();
    }
};

// --- files dropped on the page -----------------------------------------------------------------------------

// Qt 6.8.2 reads every file dropped on a window whole (up to 1 GB) into its in-memory file system, decodes a
// single picture file among them without bounds, and only then hands the program the files' paths, which it
// removes as soon as the drop has been handled; while the file is dragged over, Qt tells no path at all.
// The window system takes file drags before Qt sees them: it asks the window where a drop would land, so
// that the pointer shows it, and on a drop checks the file's size, as the browser tells it, before it asks
// the browser for the contents.
class PageDrops final : public QObject
{
public:
    static void take(QWidget &window, qint64 mostBytes, std::function<bool(QPoint)> takesAt,
                     std::function<void(QPoint, const UserFiles::ChosenFile &)> dropped)
    {
        val host = qtWindowsHost();
        if (!isElement(host)) {
            val::global("console").call<void>("error", std::string("No files can be dropped: Qt's screen is missing."));
            return;
        }
        static bool listening = false;
        if (!listening) {
            listening = true;
            // Before Qt's own handlers, which are inside the host.
            for (const char *type : {"dragenter", "dragover", "drop"})
                host.call<void>("addEventListener", std::string(type), val::module_property(kDragHandler), true);
        }
        receivers().append(new PageDrops(window, mostBytes, std::move(takesAt), std::move(dropped)));
    }

    static void dragged(val event)
    {
        val transfer = event["dataTransfer"];
        if (!isElement(transfer) || !carriesFiles(transfer))
            return;  // text and the like: Qt's own
        // The browser would open a file dropped where the page takes none, and leave the page.
        event.call<void>("preventDefault");
        event.call<void>("stopPropagation");
        const QPoint global = globalPoint(event);
        PageDrops *receiver = nullptr;
        for (const QPointer<PageDrops> &each : receivers())
            if (each && each->takesAt(global)) {
                receiver = each.data();
                break;
            }
        const bool taken = receiver && fileCount(transfer) == 1;
        transfer.set("dropEffect", std::string(taken ? "copy" : "none"));
        if (taken && event["type"].as<std::string>() == "drop")
            receiver->read(transfer["files"][0], global);
    }

    static void read(int token, val contents)
    {
        for (const QPointer<PageDrops> &each : receivers())
            if (each && each->m_reading.count(token))
                each->finish(token, contents, QString());
    }

    static void failed(int token, val error)
    {
        const QString why = isElement(error) ? QString::fromStdString(error.call<std::string>("toString"))
                                             : QStringLiteral("the browser gave no reason");
        for (const QPointer<PageDrops> &each : receivers())
            if (each && each->m_reading.count(token))
                each->finish(token, val::undefined(), why);
    }

    static constexpr char kDragHandler[] = "vzPageDrag";
    static constexpr char kReadHandler[] = "vzDroppedFileRead";
    static constexpr char kFailureHandler[] = "vzDroppedFileFailed";

private:
    using ChosenFile = UserFiles::ChosenFile;

    struct Reading
    {
        QPoint at;  // in the window
        QString name;
    };

    PageDrops(QWidget &window, qint64 mostBytes, std::function<bool(QPoint)> takesAt,
              std::function<void(QPoint, const ChosenFile &)> dropped)
        : QObject(&window), m_window(&window), m_mostBytes(mostBytes), m_takesAt(std::move(takesAt)),
          m_dropped(std::move(dropped))
    {
    }

    static QList<QPointer<PageDrops>> &receivers()
    {
        static QList<QPointer<PageDrops>> all;
        return all;
    }

    static bool carriesFiles(const val &transfer)
    {
        return val::global("Array").call<val>("from", transfer["types"]).call<bool>("includes", std::string("Files"));
    }

    // While a file is dragged the browser tells only what kinds of items it carries, not the files.
    static int fileCount(const val &transfer)
    {
        const val items = transfer["items"];
        int files = 0;
        for (int i = 0; i < items["length"].as<int>(); ++i)
            if (items[i]["kind"].as<std::string>() == "file")
                ++files;
        return files;
    }

    // Qt's global coordinates: the screen's, from the top left of the element that holds Qt's windows.
    static QPoint globalPoint(const val &event)
    {
        const val box = qtWindowsHost().call<val>("getBoundingClientRect");
        const QPoint inScreen(qRound(event["clientX"].as<double>() - box["left"].as<double>()),
                              qRound(event["clientY"].as<double>() - box["top"].as<double>()));
        const QScreen *screen = QGuiApplication::primaryScreen();
        return inScreen + (screen ? screen->geometry().topLeft() : QPoint());
    }

    // Nothing reaches the window under a box or a menu, as no click does.
    bool takesAt(QPoint global) const
    {
        if (!m_window || !m_window->isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        const QPoint at = m_window->mapFromGlobal(global);
        return m_window->rect().contains(at) && m_takesAt(at);
    }

    void read(val file, QPoint global)
    {
        const QPoint at = m_window->mapFromGlobal(global);
        const QString name = QString::fromStdString(file["name"].as<std::string>());
        const auto size = static_cast<qint64>(file["size"].as<double>());
        if (size > m_mostBytes) {
            m_dropped(at, {name, QString(), QByteArray(), size, QString()});
            return;
        }
        const int token = ++m_lastToken;
        m_reading[token] = {at, name};
        const val onRead = val::module_property(kReadHandler).call<val>("bind", val::null(), token);
        const val onFailure = val::module_property(kFailureHandler).call<val>("bind", val::null(), token);
        file.call<val>("arrayBuffer").call<void>("then", onRead, onFailure);
    }

    void finish(int token, const val &contents, const QString &failure)
    {
        const auto found = m_reading.find(token);
        if (found == m_reading.end())
            return;
        const Reading reading = found->second;
        m_reading.erase(found);
        ChosenFile file{reading.name, QString(), QByteArray(), std::nullopt, failure};
        if (failure.isEmpty()) {
            const val bytes = val::global("Uint8Array").new_(contents);
            const auto length = bytes["length"].as<std::size_t>();
            file.contents = QByteArray(qsizetype(length), Qt::Uninitialized);
            val(emscripten::typed_memory_view(length, reinterpret_cast<std::uint8_t *>(file.contents.data())))
                .call<void>("set", bytes);
        }
        m_dropped(reading.at, file);
    }

    QPointer<QWidget> m_window;
    qint64 m_mostBytes;
    std::function<bool(QPoint)> m_takesAt;
    std::function<void(QPoint, const ChosenFile &)> m_dropped;
    std::map<int, Reading> m_reading;  // the files the browser is reading, by the token their answer bears
    static inline int m_lastToken = 0;
};

EMSCRIPTEN_BINDINGS(vz_platform_wasm)
{
    emscripten::function(ScreenReaderMirrors::kClickHandler, &ScreenReaderMirrors::clicked);
    emscripten::function(PageDrops::kDragHandler, &PageDrops::dragged);
    emscripten::function(PageDrops::kReadHandler, &PageDrops::read);
    emscripten::function(PageDrops::kFailureHandler, &PageDrops::failed);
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
        // Every event of the program passes here: the type first, which rules out nearly all.
        if (event->type() != QEvent::Hide)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->windowType() == Qt::Popup)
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
        ScreenReaderMirrors::watch();
        return false;
    }

    void accessibleTextChanged(const QWidget &control) const override { ScreenReaderMirrors::label(control); }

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
                    chosen({name, QString(), contents, std::nullopt, {}});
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

    void takeDroppedFiles(QWidget &window, qint64 mostBytes, std::function<bool(QPoint)> takesAt,
                          std::function<void(QPoint, const ChosenFile &)> dropped) const override
    {
        PageDrops::take(window, mostBytes, std::move(takesAt), std::move(dropped));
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
