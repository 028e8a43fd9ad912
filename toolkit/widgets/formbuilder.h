#pragma once

#include "toolkit/core/layoutdescription.h"

#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace vz::toolkit {

class EditControl;

// What a window's layout gives it beyond the controls made as its children.
struct BuiltLayout
{
    QHash<QString, QWidget *> controls;  // by name
    QWidget *firstInTabOrder = nullptr;
    QSize clientSize;
    QPoint position;                      // the outer corner, frame included
    std::function<void()> onCreate;       // the creation handler, if the layout names one
    // Each edit's editing-done handler, for the edits whose entry names one; when it runs is the window's
    // to decide (commitcoordinator.h).
    QHash<EditControl *, std::function<void()>> editingDone;
};

// Builds a window from its stored layout, as uic's setupUi() builds one from a .ui file: the window's own
// properties, its controls in creation order, the tab order, and the controls' signals connected to the
// handlers the layout names. Throws LayoutError for a layout it cannot build.
class FormBuilder
{
public:
    using Handler = std::function<void()>;
    // The handler a layout name stands for in the window's class; an empty one for an unknown name.
    using Resolver = std::function<Handler(std::string_view name)>;

    FormBuilder(QWidget &window, const QString &className, Resolver resolve);

    BuiltLayout build(const LayoutDescription &layout);

private:
    void applyWindowEntry(const LayoutEntry &entry, BuiltLayout &built);
    QWidget *createControl(const LayoutEntry &entry, BuiltLayout &built);
    QWidget *createEdit(const LayoutEntry &entry, BuiltLayout &built);
    QWidget *createShape(const LayoutEntry &entry);
    Handler handler(const LayoutEntry &entry, std::string_view key) const;

    QWidget &m_window;
    QString m_className;
    Resolver m_resolve;
};

} // namespace vz::toolkit
