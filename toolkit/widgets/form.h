#pragma once

#include "layoutdescription.h"
#include "valuecell.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string_view>

// A top-level window built from the stored layout of its class: the window's own properties, then its
// controls in creation order, with their events bound to handlers by the names the layout gives.
class Form : public QWidget
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit Form(QWidget *parent = nullptr);

    // Builds the window from the stored layout of its class and runs its creation handler. A class with no
    // stored layout is an error when `requireStoredLayout` is set, and an empty window otherwise.
    void load(bool requireStoredLayout);
    // Builds the window from `layout`; the window entry must name this class.
    void applyLayout(const vz::LayoutDescription &layout);

    // The class name as the layout names it.
    QString className() const;

    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // Shows the window at its designed place and size, with the focus in the first control in tab order.
    void showAsMain();

    // The value cell that is entered: it holds the focus, or held it when the window stopped being active.
    ValueCell *enteredCell() const { return m_enteredCell; }
    void setEnteredCell(ValueCell *cell) { m_enteredCell = cell; }

    // Input from the window system reached this window: it holds the keyboard or was clicked, so it is the
    // active window, also when the window manager gave it the focus without saying so (some do after a
    // modal box, whatever order they activate windows in). Makes it the active window, with the focus
    // events that go with it, before the input is handled.
    void noticeWindowSystemInput();

signals:
    void closed();

protected:
    // The handler that a layout name stands for; an unknown name is an error.
    virtual Handler resolveHandler(std::string_view name) = 0;
    // Runs once the controls exist, before the creation handler.
    virtual void layoutApplied() {}

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    // Where the layout data of a window class is stored.
    static QString storedLayoutPath(const QString &className);
    // A press on a passive control, such as a bit square, commits the cell that holds the window's focus.
    void commitFocusedCell();
    // A fixed frame that a window manager still let the user drag goes back to its designed size, and to
    // where it stood before the drag: a drag of a left or top edge moves the corner as it resizes.
    void keepDesignedSize();
#ifdef Q_OS_WIN
    // Puts the window rectangle's corner, as Windows reports it, at the designed place.
    void placeWindowRect();
#endif
    bool isRestingAtDesignedSize() const;
    void applyWindowEntry(const vz::LayoutEntry &entry);
    QWidget *createControl(const vz::LayoutEntry &entry);
    Handler handler(const vz::LayoutEntry &entry, std::string_view key);

    QHash<QString, QWidget *> m_controls;
    QWidget *m_firstInTabOrder = nullptr;
    Handler m_onCreate;
    bool m_fixedFrame = false;
    QSize m_designSize;
    QPoint m_designPosition;
    bool m_placementChecked = false;  // the window manager's first placement was looked at
    bool m_wholeWindowRepainted = false;  // once taken in by the window manager
    QPoint m_restPosition;  // the frame's corner when it last stood in its designed size
    QTimer m_sizeCheck;
    QPointer<ValueCell> m_enteredCell;
};
