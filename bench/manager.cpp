// The manager window's fill on an INVOICE of 100,000 outgoing rows, offscreen:
// the store's listing, the whole POPUNI_TABELU without and with every row
// marked by a download, a bare QTableWidget fill of the same 800,000 texts,
// and python3-dbfread's read of the table.
// Target: the whole fill within 2x of the bare fill (RESULT ratio), and a
// refill with every row marked by a download within 1.2x of an unmarked
// refill (RESULT marked_ratio).
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/apppath.h"
#include "common/dbf/workarea.h"
#include "common/letters.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/ui/efmdblist.h"
#include "invoice_table.h"
#include "windows/mykorvanman.h"

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using namespace korvan;
  G_ISUTF8(true);
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir dir;
  SET_APPPATH(dir.path());
  QDir().mkpath(dir.path() + "/BAZE");
  QDir().mkpath(dir.path() + "/TMP");
  const QString path = dir.path() + "/BAZE/INVOICE";
  if (bench::buildInvoice(path, n, true).empty()) return 1;
  // The first open makes FALS; it is not timed.
  if (!EFMDB_OTVORI_BAZE()) return 1;
  EFMDB_ZATVORI_BAZE();

  // Each figure is the best of three runs: the machine may be busy with other work.
  constexpr int kRuns = 3;
  QList<QVariantList> rows;
  double listing = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    rows = EFMDB_PUNI_TABELA({}, "I");
    listing = std::min(listing, msSince(t0));
  }

  QMainWindow mw;
  auto* area = new QMdiArea;
  mw.setCentralWidget(area);
  mw.resize(1366, 768);
  mw.show();
  auto* w = new MyKORVANMAN;
  w->New(&mw, area, nullptr, QApplication::font(), "Upravljanje eFakturama");
  w->POSTAVI("K", "", "1");
  w->bODMAH_IZVRSI = {};  // filled below, timed
  w->PREGLED(nullptr);
  QCoreApplication::processEvents();
  // The change list of a download that added or changed every listed row.
  const auto m0 = Clock::now();
  EfmPromene everyRow;
  for (int i = 0; i < rows.size(); ++i) everyRow.mark(rows[i].value(LR_ID).toLongLong(), i % 2 ? EFM_IZMENJEN : EFM_DODAT);
  const double marking = msSince(m0);
  // Every run after the first replaces a full table, as "Osveži" does.
  double whole = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    w->POPUNI_TABELU();
    whole = std::min(whole, msSince(t0));
  }
  // The plain and the coloured fill take turns, each replacing a full table;
  // more turns than above, as the two are compared with each other.
  double plain = 1e30, marked = 1e30;
  for (int i = 0; i < 5; ++i) {
    w->aMENJANO.clear();
    auto t0 = Clock::now();
    w->POPUNI_TABELU();
    plain = std::min(plain, msSince(t0));
    w->aMENJANO = everyRow;
    t0 = Clock::now();
    w->POPUNI_TABELU();
    marked = std::min(marked, msSince(t0));
  }
  w->aMENJANO.clear();
  w->POPUNI_TABELU();
  const int shown = w->oTABELA->rowCount();
  const int columns = w->oTABELA->columnCount();
  QList<QStringList> texts;
  texts.reserve(shown);
  for (int r = 0; r < shown; ++r) {
    QStringList row;
    for (int c = 0; c < columns; ++c) row << w->oTABELA->item(r, c)->text();
    texts << row;
  }

  QTableWidget bare;
  bare.setColumnCount(columns);
  bare.show();
  QCoreApplication::processEvents();
  double bareFill = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    bare.setRowCount(0);
    bare.setRowCount(int(texts.size()));
    for (int r = 0; r < texts.size(); ++r)
      for (int c = 0; c < columns; ++c) bare.setItem(r, c, new QTableWidgetItem(texts[r][c]));
    bareFill = std::min(bareFill, msSince(t0));
  }

  const double dbfread = korvan::bench::dbfreadRun(path + ".dbf").second;

  std::printf("rows listed %lld, rows shown %d, cells %lld\n", qlonglong(rows.size()), shown,
              qlonglong(shown) * columns);
  std::printf("RESULT efmdb_puni_tabela_ms %.1f\n", listing);
  std::printf("RESULT popuni_tabelu_ms %.1f\n", whole);
  std::printf("RESULT bare_fill_ms %.1f\n", bareFill);
  std::printf("RESULT dbfread_ms %.1f\n", dbfread);
  std::printf("RESULT marking_ms %.1f\n", marking);
  std::printf("RESULT popuni_tabelu_refill_ms %.1f\n", plain);
  std::printf("RESULT popuni_tabelu_marked_ms %.1f\n", marked);
  std::printf("RESULT marked_ratio %.2f\n", plain > 0 ? marked / plain : 0.0);
  std::printf("RESULT ratio %.2f\n", bareFill > 0 ? whole / bareFill : 0.0);
  w->ZAVRSI(false);
  dbf::closeAllAreas();
  return 0;
}
