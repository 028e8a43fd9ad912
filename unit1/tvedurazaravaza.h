#pragma once

#include "form.h"
#include "teachingtext.h"

class EditControl;
class ShapeControl;

// The main window: a 10 x 10 grid of cells, each an edit holding a grey level painted in its grey, beside
// a 10 x 10 grid of bit squares, shapes showing each level's lowest bit. Everything it shows at start-up
// comes from its stored layout.
class TVedurazaravaza : public Form
{
    Q_OBJECT

public:
    // One cell and one square for each place of the grid.
    static constexpr int kCellCount = vz::kCellCount;

    explicit TVedurazaravaza(ErrorDisplay &errors, QWidget *parent = nullptr);

    // The creation handler: there is nothing to compute, the layout holds the whole initial state.
    void FormCreate(QObject *sender);
    // The commit of cell n (1..100); serves the handlers Edit1EditingDone ... Edit100EditingDone.
    void commitCell(int n);

    // Cell n's controls, Edit<n> and Shape<n>.
    EditControl *cell(int n) const;
    ShapeControl *square(int n) const;

protected:
    Handler resolveHandler(std::string_view name) override;
    // Names every cell and square for screen readers and keeps their descriptions and tooltips telling
    // what their colours show.
    void layoutApplied() override;

private:
    void teachCell(int n) const;
    void teachSquare(int n) const;
};
