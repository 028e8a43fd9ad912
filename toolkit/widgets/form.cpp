#include "form.h"

#include "editcontrol.h"
#include "formbuilder.h"
#include "shapecontrol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>

#include <string>
#include <string_view>
#include <utility>

Form::Form(QWidget *parent) : QWidget(parent), m_frame(*this) {}

Form::~Form() = default;

QString Form::className() const
{
    const QString qualified = QString::fromLatin1(metaObject()->className());
    return qualified.mid(qualified.lastIndexOf(QLatin1Char(':')) + 1);
}

QString Form::storedLayoutPath(const QString &className)
{
    return QStringLiteral(":/layouts/%1.layout").arg(className.toLower());
}

void Form::load(bool requireStoredLayout)
{
    QFile file(storedLayoutPath(className()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (requireStoredLayout)
            throw vz::LayoutError("The stored layout of window class " + className().toStdString() +
                                  " was not found");
        return;
    }
    const QByteArray stored = file.readAll();
    applyLayout(vz::parseLayout(std::string_view(stored.constData(), std::size_t(stored.size()))));
    if (m_onCreate)
        m_onCreate();
}

void Form::applyLayout(const vz::LayoutDescription &layout)
{
    BuiltLayout built = FormBuilder(*this, className(), [this](std::string_view name) {
                            return resolveHandler(name);
                        }).build(layout);
    m_frame.fix(built.clientSize, built.position);
    m_controls = std::move(built.controls);
    m_firstInTabOrder = built.firstInTabOrder;
    m_onCreate = std::move(built.onCreate);
    // The window's own part in what its controls do.
    for (QWidget *control : std::as_const(m_controls)) {
        if (auto *edit = qobject_cast<EditControl *>(control)) {
            edit->setHeldKeys(m_heldKeys);
            connect(edit, &EditControl::entered, this,
                    [this, edit](Qt::FocusReason reason) { editEntered(edit, reason); });
        } else if (auto *shape = qobject_cast<ShapeControl *>(control)) {
            connect(shape, &ShapeControl::pressed, this, &Form::commitFocusedEdit);
        }
    }
    layoutApplied();
}

void Form::showAsMain()
{
    if (m_firstInTabOrder)
        m_firstInTabOrder->setFocus(Qt::OtherFocusReason);
    m_frame.show();
}

void Form::noticeWindowSystemInput()
{
    if (isActiveWindow() || !isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Entered edits see the window come back (their focus returns with it) before the key or click acts.
    QApplication::setActiveWindow(this);
    // And the window manager hears it too, so that its idea and ours stay the same.
    activateWindow();
}

void Form::commitFocusedEdit()
{
    if (auto *edit = qobject_cast<EditControl *>(focusWidget()))
        edit->commit();
}

void Form::editEntered(EditControl *edit, Qt::FocusReason reason)
{
    EditControl *left = m_enteredEdit;
    m_enteredEdit = edit;
    if (!left || left == edit || !left->isEntered())
        return;
    left->leave();
    if (reason == Qt::ActiveWindowFocusReason)
        left->commit();
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame.resized();
}

void Form::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    m_frame.moved();
}

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The first activation comes once the window manager has taken the window in: mapped in its frame,
    // placed, and tracked by a compositor if one runs. A compositor may have missed the first paint, made
    // while it was still taking the window in, and go on showing black where nothing is painted again;
    // painting the whole window once more shows the first picture on the screen.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_wholeWindowRepainted) {
        m_wholeWindowRepainted = true;
        update();
    }
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}
