#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace vz::lab {

// Asks for the message the lab hides: a field that takes only what fits in the lowest bits (up to
// kMaxMessageLength characters of printable ASCII), refusing a key or a paste that does not as it is typed
// and saying why in a line of the dialog. OK offers the message and leaves the dialog open: its receiver
// closes it once the message is hidden, or refuses it, and the dialog shows why with the text kept.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageDialog(QWidget *parent = nullptr);

    QString message() const;
    // The field, as a test types into it.
    QLineEdit *field() const { return m_field; }
    // What the dialog says now of what it took or refused.
    QString why() const;

    // The offered message was refused for `reason`: the dialog stays open with the message as typed.
    void refuse(const QString &reason);

signals:
    // OK, or Enter in the field: the message as typed.
    void messageOffered(const QString &message);

private:
    QLineEdit *m_field = nullptr;
    QLabel *m_why = nullptr;
};

} // namespace vz::lab
