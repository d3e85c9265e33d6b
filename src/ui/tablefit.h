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

// What a column keeps when the table is narrower than its columns want.
struct ColumnNeed {
  enum Kind {
    Text,    // readable: the width below which its text no longer reads (a whole code, some ten letters)
    Number,  // readable: its whole picture; below that it still shows every value it holds
  };
  Kind kind = Text;
  int readable = 0;  // pixels
};

// From now on the columns keep to the table's width. The widths they have now
// are the ones wanted, and so is a width the user drags (or the program sets)
// later. While the viewport is narrower than their sum they give way in turns,
// every column of a turn giving up the same share of what it has beyond the
// turn's width: first all of them down to their readable width; then the
// number columns down to what their values need (never a value cut); then the
// text columns down to what their captions need. No column is made wider than
// it wants, nor narrower than its caption. They get their widths back when
// there is room; a change of a number column's values fits them again. needs
// are per column (missing ones: text, readable 0). A column hidden or shown
// later counts from the next resize or fitColumnsNow.
void fitColumnsToWidth(QTableView* table, const QList<ColumnNeed>& needs = {});
void fitColumnsNow(QTableView* table);

}  // namespace korvan
