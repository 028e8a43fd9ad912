#include "toolkit/widgets/form.h"

#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/formbuilder.h"
#include "toolkit/widgets/platform.h"
#include "toolkit/widgets/shapecontrol.h"

#include <QCloseEvent>
#include <QFile>

#include <string>
#include <string_view>
#include <utility>

namespace vz::toolkit {

Form::Form(const FormContext &context, QWidget *parent)
    : QWidget(parent), m_frame(*this, context.platform.windowSystem), m_commits(*this, context.errors),
      m_contextMenuKey(*this)
{
}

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
            throw LayoutError("The stored layout of window class " + className().toStdString() +
                                  " was not found");
        return;
    }
    const QByteArray stored = file.readAll();
    applyLayout(parseLayout(std::string_view(stored.constData(), std::size_t(stored.size()))));
    if (m_onCreate)
        m_onCreate();
}

void Form::applyLayout(const LayoutDescription &layout)
{
    BuiltLayout built = FormBuilder(*this, className(), [this](std::string_view name) {
                            return resolveHandler(name);
                        }).build(layout);
    m_frame.fix(built.clientSize, built.position);
    m_controls = std::move(built.controls);
    m_firstInTabOrder = built.firstInTabOrder;
    m_onCreate = std::move(built.onCreate);
    for (QWidget *control : std::as_const(m_controls)) {
        if (auto *edit = qobject_cast<EditControl *>(control))
            m_commits.addEdit(edit, built.editingDone.value(edit));
        else if (auto *shape = qobject_cast<ShapeControl *>(control))
            m_commits.addShape(shape);
    }
    layoutApplied();
}

void Form::showAsMain()
{
    if (m_firstInTabOrder)
        m_firstInTabOrder->setFocus(Qt::OtherFocusReason);
    m_frame.show();
    m_commits.watchWindowSystemInput();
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

} // namespace vz::toolkit
