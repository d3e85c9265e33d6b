// Columns that keep to the table's width, on a real table shown offscreen.
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <numeric>
#include <gtest/gtest.h>

#include "ui/kolona.h"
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

// As the table narrows, the columns give way in turns: all of them down to
// their readable widths; then the number columns down to their values; then
// the text columns down to their captions. A value that grows while the
// numbers are down to their values widens its column at once.
TEST(TableFit, ColumnsGiveWayInTurnsTextStaysReadableLongest) {
  QTableWidget t(2, 4);
  t.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t.setHorizontalHeaderLabels({"A", "B", "N1", "N2"});
  const QList<int> wanted = {200, 100, 150, 150};
  for (int c = 0; c < 4; ++c) t.setColumnWidth(c, wanted[c]);
  const QStringList values = {"2", "1.234,56"};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) t.setItem(r, c, new QTableWidgetItem(c >= 2 ? values[c - 2] : QString("tekst")));
  t.resize(700, 200);
  t.show();
  QApplication::processEvents();
  const QList<int> readable = {120, 80, 120, 100};
  const QList<ColumnNeed> needs = {{ColumnNeed::Text, readable[0]}, {ColumnNeed::Text, readable[1]},
                                   {ColumnNeed::Number, readable[2]}, {ColumnNeed::Number, readable[3]}};
  fitColumnsToWidth(&t, needs);
  const QHeaderView* h = t.horizontalHeader();
  QList<int> caption, value;
  for (int c = 0; c < 4; ++c) caption << h->sectionSizeHint(c);
  for (int c = 2; c < 4; ++c) value << std::max(caption[c], cellWidthFor(&t, values[c - 2]));
  auto sum = [](const QList<int>& w) { return std::accumulate(w.begin(), w.end(), 0); };
  const int readableSum = sum(readable);
  const int valuesSum = readable[0] + readable[1] + value[0] + value[1];
  const int floorSum = caption[0] + caption[1] + value[0] + value[1];
  ASSERT_LT(floorSum, valuesSum);
  ASSERT_LT(valuesSum, readableSum);

  setRoom(t, 650);
  EXPECT_EQ(widths(t), wanted) << "room for all";
  setRoom(t, (readableSum + 600) / 2);
  for (int c = 0; c < 4; ++c) {
    EXPECT_GT(t.columnWidth(c), readable[c]) << c;
    EXPECT_LT(t.columnWidth(c), wanted[c]) << c;
  }
  setRoom(t, readableSum);
  EXPECT_EQ(widths(t), readable);
  setRoom(t, (valuesSum + readableSum) / 2);
  EXPECT_EQ(t.columnWidth(0), readable[0]) << "text keeps its readable width";
  EXPECT_EQ(t.columnWidth(1), readable[1]);
  for (int c = 2; c < 4; ++c) {
    EXPECT_GT(t.columnWidth(c), value[c - 2]) << c;
    EXPECT_LT(t.columnWidth(c), readable[c]) << c << " numbers give way first";
  }
  setRoom(t, (floorSum + valuesSum) / 2);
  EXPECT_EQ(t.columnWidth(2), value[0]) << "numbers down to their values";
  EXPECT_EQ(t.columnWidth(3), value[1]);
  for (int c = 0; c < 2; ++c) {
    EXPECT_GE(t.columnWidth(c), caption[c]) << c;
    EXPECT_LT(t.columnWidth(c), readable[c]) << c << " text gives way last";
  }
  EXPECT_LE(sum(widths(t)), (floorSum + valuesSum) / 2);
  setRoom(t, floorSum / 2);
  EXPECT_EQ(widths(t), QList<int>({caption[0], caption[1], value[0], value[1]})) << "no further: a scroll";

  // A longer value while the numbers are down to their values: its column widens.
  setRoom(t, (floorSum + valuesSum) / 2);
  t.item(1, 2)->setText("1.234.567,89");
  EXPECT_GE(t.columnWidth(2), cellWidthFor(&t, "1.234.567,89"));
  // A row added with a longer value, as a table being read adds them; and taken away again.
  const int before = t.columnWidth(3);
  const QString longer = "123.456,78";
  ASSERT_GT(cellWidthFor(&t, longer), before);
  ASSERT_LE(cellWidthFor(&t, longer), readable[3]) << "within the column's picture";
  t.insertRow(0);
  t.setItem(0, 3, new QTableWidgetItem(longer));
  EXPECT_GE(t.columnWidth(3), cellWidthFor(&t, longer));
  t.removeRow(0);
  EXPECT_EQ(t.columnWidth(3), before);
}

}  // namespace
}  // namespace korvan
