#pragma once

#include "form.h"

#include <array>

class BitSquare;
class ValueCell;

// The main window: a 10 x 10 grid of value cells, each a grey level painted in its grey, beside a
// 10 x 10 grid of bit squares showing each level's lowest bit. Everything it shows at start-up comes
// from its stored layout.
class TVedurazaravaza : public Form
{
    Q_OBJECT

public:
    static constexpr int kCellCount = 100;

    explicit TVedurazaravaza(QWidget *parent = nullptr);

    // The creation handler: there is nothing to compute, the layout holds the whole initial state.
    void FormCreate(QObject *sender);
    // The commit of cell n (1..100); serves the handlers Edit1EditingDone ... Edit100EditingDone.
    void EditEditingDone(int n);

    // Cell n's controls, Edit<n> and Shape<n>.
    ValueCell *cell(int n) const;
    BitSquare *square(int n) const;

protected:
    Handler resolveHandler(std::string_view name) override;
    // Names every cell and square for screen readers and keeps their descriptions and tooltips telling
    // what their colours show.
    void layoutApplied() override;

private:
    void teachCell(int n) const;
    void teachSquare(int n) const;
};
