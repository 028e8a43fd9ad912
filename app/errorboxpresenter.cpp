/*
 * Shows one modal error box and reports true only when it was accepted.
 */
#include "errorboxpresenter.h"

#include "errorbox.h"

bool ErrorBoxPresenter::present(const QString &title, const QString &text, QWidget *parent)
{
    ErrorBox box(title, text, parent);
    return box.exec() == QDialog::Accepted;
}
