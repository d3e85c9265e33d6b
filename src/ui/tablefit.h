#pragma once
// Room for a table on a small screen: a height that always shows some rows,
// and columns that narrow with the table instead of needing a sideways scroll.
#include <QList>

class QTableView;

namespace korvan {

// The table is never lower than its header, rows rows of the default row
// height and a horizontal scroll bar need: the layout takes the room from
// the widgets beside it.
void keepRowsVisible(QTableView* table, int rows);

// From now on the columns keep to the table's width. The widths they have
// now are the ones wanted, and so is a width the user drags (or the program
// sets) later; while the viewport is narrower than their sum, every visible
// column gives up the same share of what it wants beyond its least width:
// what its caption needs, or least[column] when that is more (never more
// than it wants). They get their widths back when there is room. A column
// hidden or shown later counts from the next resize or fitColumnsNow.
void fitColumnsToWidth(QTableView* table, const QList<int>& least = {});
void fitColumnsNow(QTableView* table);

}  // namespace korvan
