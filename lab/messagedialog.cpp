/*
 * Asks for a short text in a field that turns away whatever messageRefusal refuses. Each edit goes
 * through the validator, which keeps the reason of a refusal; the field's rejection signal then
 * brings that reason into the line below, and the next change of text clears it. OK hands the text
 * to the receiver, which can answer through refuse with a reason of its own.
 */
#include "lab/messagedialog.h"

#include "lab/rules/hiding.h"
#include "unit1/rules/cellgrid.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <optional>

namespace vz::lab {

namespace {

// Each character takes the lowest bits of this many cells.
constexpr int kCellsPerCharacter = 8;

// Takes a text exactly when the lab can hide it, and keeps the reason of the last one it refused.
class MessageValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int & /*position*/) const override
    {
        // Counted in code points, so a character that takes two UTF-16 units is one in the length
        // and the position a refusal gives.
        const std::optional<Refusal> refusal = messageRefusal(input.toStdU32String());
        m_lastRefusal = refusal ? QString::fromStdString(refusal->reason) : QString();
        // Intermediate is not needed: every beginning of an allowed text is allowed too, and the
        // empty text is Acceptable.
        return refusal ? Invalid : Acceptable;
    }

    QString lastRefusal() const { return m_lastRefusal; }

private:
    mutable QString m_lastRefusal;
};

} // namespace

MessageDialog::MessageDialog(QWidget *parent) : QDialog(parent)
{
    auto *label = new QLabel(QStringLiteral("A message of up to %1 characters of ASCII: English letters, digits, "
                                            "spaces and signs. Each character takes the lowest bits of %2 cells, "
                                            "so %1 and the mark that ends them fill the %3 cells.")
                                 .arg(kMaxMessageLength)
                                 .arg(kCellsPerCharacter)
                                 .arg(kCellCount),
                             this);
    label->setWordWrap(true);
    m_field = new QLineEdit(this);
    // Owned by the field, so it is there whenever the field's signal runs the lambda that captures
    // it.
    auto *validator = new MessageValidator(m_field);
    m_field->setValidator(validator);
    label->setBuddy(m_field);
    m_why = new QLabel(this);
    m_why->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(m_why);
    layout->addWidget(buttons);

    connect(m_field, &QLineEdit::inputRejected, this,
            [this, validator] { m_why->setText(validator->lastRefusal()); });
    // What was refused is told until the text changes again.
    connect(m_field, &QLineEdit::textChanged, m_why, &QLabel::clear);
    // Not joined to QDialog::accept, which would close the dialog before the receiver has
    // answered.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { emit messageOffered(message()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString MessageDialog::message() const { return m_field->text(); }

QString MessageDialog::why() const { return m_why->text(); }

void MessageDialog::refuse(const QString &reason)
{
    // The field's text is left alone, so no textChanged comes to clear the reason.
    m_why->setText(reason);
    m_field->setFocus(Qt::OtherFocusReason);
}

} // namespace vz::lab
