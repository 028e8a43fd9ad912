#pragma once

#include "toolkit/core/layoutdescription.h"
#include "toolkit/widgets/commitcoordinator.h"
#include "toolkit/widgets/contextmenukey.h"
#include "toolkit/widgets/fixedframe.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <string_view>

namespace vz::toolkit {

class ErrorDisplay;
struct Platform;

// What a window is handed by the application that creates it: the error display that shows what its
// handlers let escape, and the platform it runs on. Both outlive the window.
struct FormContext
{
    ErrorDisplay &errors;
    const Platform &platform;
};

// A top-level window built from the stored layout of its class (formbuilder.h), and its behaviour as a
// window: shown at its designed place with a fixed frame, its edits committing on the occasions its
// commit coordinator knows (commitcoordinator.h), Shift+F10 opening the focused control's context menu
// (contextmenukey.h), every handler run through the application's error display.
class Form : public QWidget
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit Form(const FormContext &context, QWidget *parent = nullptr);
    ~Form() override;

    // Builds the window from the stored layout of its class and runs its creation handler. A class with no
    // stored layout is an error when `requireStoredLayout` is set, and an empty window otherwise.
    void load(bool requireStoredLayout);
    // Builds the window from `layout`; the window entry must name this class.
    void applyLayout(const LayoutDescription &layout);

    // The class name as the layout names it.
    QString className() const;

    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // Shows the window at its designed place and size, with the focus in the first control in tab order.
    void showAsMain();

signals:
    void closed();

protected:
    // The one that decides when the window's edits commit, for the parts of the window that write into them.
    CommitCoordinator &commits() { return m_commits; }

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

    QHash<QString, QWidget *> m_controls;
    QWidget *m_firstInTabOrder = nullptr;
    Handler m_onCreate;
    FixedFrame m_frame;
    CommitCoordinator m_commits;
    ContextMenuKey m_contextMenuKey;
    bool m_wholeWindowRepainted = false;  // once, at the first activation
};

} // namespace vz::toolkit
