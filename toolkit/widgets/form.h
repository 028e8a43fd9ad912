#pragma once

#include "fixedframe.h"
#include "layoutdescription.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string_view>

class EditControl;
class HeldKeys;

// A top-level window built from the stored layout of its class (formbuilder.h), and its behaviour as a
// window: shown at its designed place with a fixed frame, the entered edit kept track of, a press on a
// shape committing the edit that has the focus.
class Form : public QWidget
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Builds the window from the stored layout of its class and runs its creation handler. A class with no
    // stored layout is an error when `requireStoredLayout` is set, and an empty window otherwise.
    void load(bool requireStoredLayout);
    // Builds the window from `layout`; the window entry must name this class.
    void applyLayout(const vz::LayoutDescription &layout);

    // The class name as the layout names it.
    QString className() const;

    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // Which key presses are repeats of a held key, for the edits built from now on.
    void setHeldKeys(const HeldKeys *keys) { m_heldKeys = keys; }

    // Shows the window at its designed place and size, with the focus in the first control in tab order.
    void showAsMain();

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

private:
    // Where the layout data of a window class is stored.
    static QString storedLayoutPath(const QString &className);
    // A press on a shape commits the edit that holds the window's focus.
    void commitFocusedEdit();
    // `edit` became entered: the edit entered before it, which kept that state while the window was away,
    // is left, and committed when the click that activated the window moved the focus.
    void editEntered(EditControl *edit, Qt::FocusReason reason);

    QHash<QString, QWidget *> m_controls;
    QWidget *m_firstInTabOrder = nullptr;
    Handler m_onCreate;
    FixedFrame m_frame;
    const HeldKeys *m_heldKeys = nullptr;
    QPointer<EditControl> m_enteredEdit;
    bool m_wholeWindowRepainted = false;  // once, at the first activation
};
