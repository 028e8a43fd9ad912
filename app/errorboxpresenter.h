#pragma once

#include "errorpresenter.h"

// The program's own error display: one modal ErrorBox, answered by the user.
class ErrorBoxPresenter : public ErrorPresenter
{
public:
    bool present(const QString &title, const QString &text, QWidget *parent) override;
};
