#include "ui/tablefit.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace korvan {
namespace {

const char* const kFitName = "korvanColumnFit";

// Watches the viewport's width; holds the widths the columns were given.
class ColumnFit : public QObject {
 public:
  ColumnFit(QTableView* table, const QList<int>& least) : QObject(table), table_(table), given_(least) {
    setObjectName(QLatin1String(kFitName));
    // A stretched last column is wanted as wide as it was given, not as stretched.
    QHeaderView* h = table->horizontalHeader();
    const bool stretch = h->stretchLastSection();
    if (stretch) h->setStretchLastSection(false);
    for (int c = 0; c < h->count(); ++c) wanted_ << h->sectionSize(c);
    if (stretch) h->setStretchLastSection(true);
    table->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionResized, this, &ColumnFit::resized);
  }

  // Each visible column gets its least width and the same share of what it
  // wanted beyond that, as much as the viewport holds.
  void fit() {
    const QHeaderView* h = table_->horizontalHeader();
    // Columns added later are wanted as wide as they are.
    for (int c = int(wanted_.size()); c < h->count(); ++c) wanted_ << h->sectionSize(c);
    const int room = table_->viewport()->width();
    lastWidth_ = room;
    QList<int> least(h->count(), 0);
    long long wanted = 0, leastSum = 0;
    for (int c = 0; c < h->count(); ++c) {
      if (h->isSectionHidden(c)) continue;
      least[c] = std::min(std::max(h->sectionSizeHint(c), given_.value(c)), wanted_[c]);
      wanted += wanted_[c];
      leastSum += least[c];
    }
    double share = 1.0;
    if (wanted > room) share = wanted > leastSum ? std::max(0.0, double(room - leastSum) / double(wanted - leastSum)) : 0.0;
    fitting_ = true;
    for (int c = 0; c < h->count(); ++c)
      if (!h->isSectionHidden(c)) table_->setColumnWidth(c, least[c] + int((wanted_[c] - least[c]) * share));
    fitting_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == table_->viewport() && table_->viewport()->width() != lastWidth_)
      fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* table_;
  const QList<int> given_;
  // A width set by the user (or the program) is wanted from now on. Not the
  // fit's own widths, a section hidden (to 0) or shown again (from 0), nor a
  // stretched last section, which the header sizes to the room.
  void resized(int c, int oldSize, int newSize) {
    const QHeaderView* h = table_->horizontalHeader();
    if (fitting_ || oldSize == 0 || newSize == 0 || c >= wanted_.size()) return;
    if (h->stretchLastSection() && c == lastVisible(h)) return;
    if (h->sectionResizeMode(c) != QHeaderView::Interactive && h->sectionResizeMode(c) != QHeaderView::Fixed) return;
    wanted_[c] = newSize;
  }

  static int lastVisible(const QHeaderView* h) {
    for (int v = h->count() - 1; v >= 0; --v)
      if (!h->isSectionHidden(h->logicalIndex(v))) return h->logicalIndex(v);
    return -1;
  }

  QList<int> wanted_;
  int lastWidth_ = -1;
  bool fitting_ = false;  // the fit is setting the widths
};

ColumnFit* fitOf(QTableView* table) {
  return dynamic_cast<ColumnFit*>(table->findChild<QObject*>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly));
}

}  // namespace

void keepRowsVisible(QTableView* table, int rows) {
  if (!table) return;
  const QHeaderView* header = table->horizontalHeader();
  const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
  table->setMinimumHeight(2 * table->frameWidth() + headerHeight +
                          rows * table->verticalHeader()->defaultSectionSize() +
                          table->horizontalScrollBar()->sizeHint().height());
}

void fitColumnsToWidth(QTableView* table, const QList<int>& least) {
  if (!table) return;
  ColumnFit* f = fitOf(table);
  if (!f) f = new ColumnFit(table, least);
  f->fit();
}

void fitColumnsNow(QTableView* table) {
  if (!table) return;
  if (ColumnFit* f = fitOf(table)) f->fit();
}

}  // namespace korvan
