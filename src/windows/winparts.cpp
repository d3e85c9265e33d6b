/*
 * Small builders shared by the invoice windows: a size unit taken from the main window or from a
 * probe widget, a monospace font, buttons, a scroll area around the field grid, and sizing of the
 * line table. scrollingFields moves the grid into the area and caps the area's height;
 * fitFieldsHeight applies that cap again. roomForLines turns each column's type and length into a
 * width need and lets fitColumnsToWidth share the table's width among the columns.
 */
#include "windows/winparts.h"

#include <QGridLayout>
#include <QIcon>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/kolona.h"
#include "ui/tablefit.h"

namespace korvan {

double mainWindowUnit(const QMainWindow* main, const QFont& font) {
  if (main) return NPOINTSIZE(main);
  // The probe exists only for this call and carries font, so the unit follows that font.
  QWidget probe;
  probe.setFont(font);
  return NPOINTSIZE(&probe);
}

QFont courierFont() {
  QFont courier(QStringLiteral("Courier New"));
  // Courier New is tried first, then courier; the Monospace hint covers systems that have neither.
  courier.setFamilies({QStringLiteral("Courier New"), QStringLiteral("courier")});
  courier.setStyleHint(QFont::Monospace);
  return courier;
}

QPushButton* windowButton(const QString& text, const char* icon, const char* name, const QKeySequence& key) {
  auto* b = new QPushButton(QIcon(QString::fromLatin1(icon)), text);
  b->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) b->setShortcut(key);
  return b;
}

QScrollArea* scrollingFields(QVBoxLayout* layV, QGridLayout* grid, const QString& name) {
  // The grid must leave layV before it can be set on the inner widget, since a layout has only one
  // parent.
  layV->removeItem(grid);
  grid->setParent(nullptr);
  auto* fields = new QWidget;
  fields->setLayout(grid);
  auto* area = new QScrollArea;
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(fields);
  // Stretch 1 lets the area take spare height, up to the cap that fitFieldsHeight sets.
  layV->addWidget(area, 1);
  fitFieldsHeight(area);
  return area;
}

void fitFieldsHeight(QScrollArea* area) {
  if (!area || !area->widget()) return;
  const QSize fields = area->widget()->sizeHint();
  // The cap is the fields' hint height plus both frame edges plus a horizontal scroll bar, so a
  // sideways bar never hides the last row: e.g. 300 + 0 + 17 = 317 with no frame.
  area->setMaximumHeight(fields.height() + 2 * area->frameWidth() + area->horizontalScrollBar()->sizeHint().height());
}

void roomForLines(QVBoxLayout* layV, QTableView* table, const QList<MyKOLONA>& kolone) {
  if (!layV || !table) return;
  layV->setStretchFactor(table, 1);
  keepRowsVisible(table, 8);
  // A number column's whole picture; a text column's first 13 characters (a
  // whole EAN-13 barcode, some ten letters of a name), or its whole length.
  constexpr int kReadableChars = 13;
  QList<ColumnNeed> needs;
  for (const MyKOLONA& k : kolone) {
    if (k.TIP == QLatin1String("N") || k.TIP == QLatin1String("D")) {
      // A date column is always measured as "00.00.0000"; a number column of length 10 is measured
      // as ten zeros.
      const QString picture = k.TIP == QLatin1String("D") ? QStringLiteral("00.00.0000") : QString(k.DUZ, QLatin1Char('0'));
      needs << ColumnNeed{ColumnNeed::Number, cellWidthFor(table, picture)};
    } else {
      // A text column of length 30 is measured as 13 zeros, and one of length 5 as 5 zeros.
      needs << ColumnNeed{ColumnNeed::Text, cellWidthFor(table, QString(std::min(k.DUZ, kReadableChars), QLatin1Char('0')))};
    }
  }
  fitColumnsToWidth(table, needs);
}

}  // namespace korvan
