// Columns that keep to the table's width, on a real table shown offscreen.
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "ui/tablefit.h"

namespace korvan {
namespace {

// The table resized so that its viewport is room pixels wide, and the
// resizes (the header's own stretch among them) handled.
void setRoom(QTableWidget& t, int room) {
  t.resize(room + t.width() - t.viewport()->width(), t.height());
  QApplication::processEvents();
  ASSERT_EQ(t.viewport()->width(), room);
}

QList<int> widths(const QTableWidget& t) {
  QList<int> w;
  for (int c = 0; c < t.columnCount(); ++c) w << t.columnWidth(c);
  return w;
}

// A column border the user drags is the column's width from then on: a wider
// window, and a window as narrow as the columns' sum, keep it. The last
// column that the header stretches is not taken for a width the user set.
TEST(TableFit, AWidthTheUserDragsIsKeptThroughResizes) {
  for (const bool stretch : {false, true}) {
    SCOPED_TRACE(stretch ? "last column stretched" : "no stretch");
    QTableWidget t(0, 3);
    t.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t.setHorizontalHeaderLabels({"A", "B", "C"});
    for (int c = 0; c < 3; ++c) t.setColumnWidth(c, 100);
    t.horizontalHeader()->setStretchLastSection(stretch);
    t.resize(400, 200);
    t.show();
    QApplication::processEvents();
    setRoom(t, 300);
    fitColumnsToWidth(&t);
    ASSERT_EQ(widths(t), QList<int>({100, 100, 100}));

    t.horizontalHeader()->resizeSection(1, 160);  // as a drag of its right border does
    QApplication::processEvents();
    setRoom(t, 600);
    EXPECT_EQ(t.columnWidth(0), 100);
    EXPECT_EQ(t.columnWidth(1), 160);
    setRoom(t, 360);
    EXPECT_EQ(widths(t), QList<int>({100, 160, 100}));
    setRoom(t, 200);
    EXPECT_LT(t.columnWidth(1), 160) << "narrowed with the others";
    setRoom(t, 360);
    EXPECT_EQ(widths(t), QList<int>({100, 160, 100})) << "and back";
  }
}

}  // namespace
}  // namespace korvan
