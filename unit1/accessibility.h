#pragma once

class QHelpEvent;
class QWidget;
class BitSquare;
class ValueCell;

// How the cells and squares explain themselves to students who cannot see their colours: the interfaces a
// screen reader reads, and the tooltips. Every text is derived from the control's name and current colour
// when it is asked for; nothing is kept.

// Lets Qt's accessibility ask this program for the interfaces of its value cells and bit squares. A value
// cell stays an editable text whose value is its text; a bit square is a read-only graphic.
void installAccessibleInterfaces();

// Tells a screen reader that the description of a shown `control` follows a new colour; only when one
// listens. Controls not shown yet, as while the window is built, are nobody's news.
void announceDescriptionChanged(QWidget *control);

// Shows the teaching text of a cell or a square as the tooltip that `event` asks for.
void showTeachingToolTip(ValueCell &cell, const QHelpEvent &event);
void showTeachingToolTip(BitSquare &square, const QHelpEvent &event);
