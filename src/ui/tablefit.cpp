#include "ui/tablefit.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <array>

#include "ui/kolona.h"

namespace korvan {
namespace {

const char* const kFitName = "korvanColumnFit";

// Watches the viewport's width and the values of the number columns; holds
// the widths the columns were given.
class ColumnFit : public QObject {
 public:
  ColumnFit(QTableView* table, const QList<ColumnNeed>& needs)
      : QObject(table), table_(table), viewport_(table->viewport()), needs_(needs) {
    setObjectName(QLatin1String(kFitName));
    // A stretched last column is wanted as wide as it was given, not as stretched.
    QHeaderView* h = table->horizontalHeader();
    const bool stretch = h->stretchLastSection();
    if (stretch) h->setStretchLastSection(false);
    for (int c = 0; c < h->count(); ++c) wanted_ << h->sectionSize(c);
    if (stretch) h->setStretchLastSection(true);
    table->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionResized, this, &ColumnFit::resized);
    if (QAbstractItemModel* m = table->model()) {
      connect(m, &QAbstractItemModel::dataChanged, this, &ColumnFit::valuesChanged);
      connect(m, &QAbstractItemModel::rowsInserted, this,
              [this](const QModelIndex&, int first, int last) { rowsChanged(first, last, true); });
      connect(m, &QAbstractItemModel::rowsRemoved, this,
              [this](const QModelIndex&, int first, int last) { rowsChanged(first, last, false); });
      connect(m, &QAbstractItemModel::modelReset, this, [this] { measureAll(); });
      connect(m, &QAbstractItemModel::layoutChanged, this, [this] { measureAll(); });
    }
    measureAll(false);
  }

  // The columns' widths for the viewport's width: the widths wanted when they
  // fit, else the first turn of giving way (see tablefit.h) that makes room.
  void fit() {
    // Nothing to fit while the table is being taken apart (its model goes after its viewport).
    if (!viewport_) return;
    const QHeaderView* h = table_->horizontalHeader();
    // Columns added later are wanted as wide as they are.
    for (int c = int(wanted_.size()); c < h->count(); ++c) wanted_ << h->sectionSize(c);
    const int room = viewport_->width();
    lastWidth_ = room;
    // Each column's width at the end of each turn: levels[0] wanted, then readable,
    // then a number column's values, then a text column's caption.
    constexpr int kTurns = 4;
    QList<std::array<int, kTurns>> levels(h->count());
    std::array<long long, kTurns> sums{};
    for (int c = 0; c < h->count(); ++c) {
      if (h->isSectionHidden(c)) continue;
      const ColumnNeed need = needs_.value(c);
      const int wanted = wanted_[c];
      const int caption = std::min(h->sectionSizeHint(c), wanted);
      const int readable = std::min(wanted, std::max(caption, need.readable));
      const int values = need.kind == ColumnNeed::Number ? std::min(readable, std::max(caption, shownWidth(c))) : readable;
      levels[c] = {wanted, readable, values, need.kind == ColumnNeed::Number ? values : caption};
      for (int t = 0; t < kTurns; ++t) sums[t] += levels[c][t];
    }
    // The first turn whose end fits; its columns take the same share of what they give up.
    int turn = 1;
    while (turn < kTurns && sums[turn] > room) ++turn;
    double share = 0.0;
    if (sums[0] <= room) {
      turn = 0;
    } else if (turn < kTurns && sums[turn - 1] > sums[turn]) {
      share = double(room - sums[turn]) / double(sums[turn - 1] - sums[turn]);
    }
    fitting_ = true;
    for (int c = 0; c < h->count(); ++c) {
      if (h->isSectionHidden(c)) continue;
      const std::array<int, kTurns>& l = levels[c];
      const int width = turn == 0 ? l[0] : turn >= kTurns ? l[kTurns - 1] : l[turn] + int((l[turn - 1] - l[turn]) * share);
      table_->setColumnWidth(c, width);
    }
    fitting_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == viewport_ && viewport_->width() != lastWidth_)
      fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* table_;
  QPointer<QWidget> viewport_;
  const QList<ColumnNeed> needs_;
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

  bool isNumber(int c) const { return needs_.value(c).kind == ColumnNeed::Number; }
  int shownWidth(int c) const { return shown_.value(c); }

  // The width a number cell's value needs, cell by cell; the widest per column.
  int valueWidth(int row, int column) const {
    const QAbstractItemModel* m = table_->model();
    return cellWidthFor(table_, m->index(row, column).data(Qt::DisplayRole).toString());
  }
  void measureAll(bool refit = true) {
    if (!viewport_) return;
    const QAbstractItemModel* m = table_->model();
    const int rows = m ? m->rowCount() : 0;
    cells_.clear();
    shown_.clear();
    for (int c = 0; c < needs_.size(); ++c) {
      if (!isNumber(c) || !m || c >= m->columnCount()) continue;
      QList<int>& widths = cells_[c];
      for (int r = 0; r < rows; ++r) widths << valueWidth(r, c);
      shown_[c] = widths.isEmpty() ? 0 : *std::max_element(widths.cbegin(), widths.cend());
    }
    if (refit) fit();
  }
  // Rows come and go one at a time as a table is read: only they are measured.
  void rowsChanged(int first, int last, bool inserted) {
    if (!viewport_) return;
    for (auto it = cells_.begin(); it != cells_.end(); ++it) {
      QList<int>& widths = it.value();
      if (first > widths.size() || (!inserted && last >= widths.size())) return measureAll();
      if (inserted)
        for (int r = first; r <= last; ++r) widths.insert(r, valueWidth(r, it.key()));
      else
        widths.remove(first, last - first + 1);
    }
    refitIfWidestChanged();
  }
  void valuesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!viewport_) return;
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
      if (!cells_.contains(c)) continue;
      QList<int>& widths = cells_[c];
      for (int r = topLeft.row(); r <= bottomRight.row() && r < widths.size(); ++r) widths[r] = valueWidth(r, c);
    }
    refitIfWidestChanged();
  }
  // A number column whose widest value changed fits the columns again.
  void refitIfWidestChanged() {
    bool changed = false;
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
      const QList<int>& widths = it.value();
      const int widest = widths.isEmpty() ? 0 : *std::max_element(widths.cbegin(), widths.cend());
      if (widest != shown_.value(it.key())) {
        shown_[it.key()] = widest;
        changed = true;
      }
    }
    if (changed) fit();
  }

  QList<int> wanted_;
  QHash<int, QList<int>> cells_;  // number column -> each row's value width
  QHash<int, int> shown_;         // number column -> its widest value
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

void fitColumnsToWidth(QTableView* table, const QList<ColumnNeed>& needs) {
  if (!table) return;
  ColumnFit* f = fitOf(table);
  if (!f) f = new ColumnFit(table, needs);
  f->fit();
}

void fitColumnsNow(QTableView* table) {
  if (!table) return;
  if (ColumnFit* f = fitOf(table)) f->fit();
}

}  // namespace korvan
