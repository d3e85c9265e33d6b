// Builds and writes an invoice of 500 lines with a 10 MB PDF embedded, and
// times the coreutils base64 encoder on the same PDF for comparison.
// Target: the build and write at most 1.2x the base64 run (RESULT ratio).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "common/presenter.h"
#include "einvoice/ui/libkorvan.h"
#include "einvoice/ublwriter.h"
#include "support/scriptedpresenter.h"

using namespace korvan;

namespace {

// The eight columns, in the same order as the eight cells each table row gets below;
// FUNC_NAPRAVI_XML receives this list together with the table.
QList<MyKOLONA> columns() {
  return {MyKOLONA::New("ART_SIFRA", "Šifra", "C", 10),   MyKOLONA::New("ART_NAZIV", "Naziv", "C", 30),
          MyKOLONA::New("ART_BARKOD", "Barkod", "C", 13), MyKOLONA::New("ART_JMERE", "J.m.", "C", 4),
          MyKOLONA::New("KOLICINA", "Količina", "N", 12, 3), MyKOLONA::New("CENB", "Cena", "N", 12, 4),
          MyKOLONA::New("RABATP", "Rabat %", "N", 7, 2),  MyKOLONA::New("STOPA", "PDV %", "N", 7, 2)};
}

// Takes the list by value, so sorting leaves the caller's list as it was. With an odd count it
// returns the middle value; with 11 runs that is index 5, the sixth smallest. The list must not be
// empty.
double median(QList<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // A platform the caller has already set is kept; otherwise offscreen lets the QTableWidget be
  // built without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  // The seller's settings are written as an ini file with CRLF line ends, and FUNC_NAPRAVI_XML
  // reads them by this path on each run.
  const QString ini = dir.filePath("aplik.ini");
  QFile f(ini);
  f.open(QIODevice::WriteOnly);
  f.write("[Firma]\r\nNAZIV=Prodavac\r\nPIB=100200300\r\nMATBROJ=1\r\nZIRO=160-1\r\nOBVPDV=T\r\n");
  f.close();

  const QString pdf = dir.filePath("Racun.pdf");
  QByteArray bytes("%PDF-1.4\n");
  // 10 MiB is 10,485,760 bytes, and the 9-byte header stays in front. The loop writes 4-byte words
  // from offset 9 while a whole word still fits, so the last word ends at offset 10,485,756 and
  // the final 3 bytes stay as resize left them.
  bytes.resize(10 * 1024 * 1024);
  auto* rnd = QRandomGenerator::global();
  for (qsizetype i = 9; i + 4 <= bytes.size(); i += 4) {
    const quint32 v = rnd->generate();
    memcpy(bytes.data() + i, &v, 4);
  }
  QFile p(pdf);
  p.open(QIODevice::WriteOnly);
  p.write(bytes);
  p.close();

  const QList<MyKOLONA> cols = columns();
  QTableWidget table(500, cols.size());
  for (int r = 0; r < 500; ++r) {
    // The quantity, price and percentage cells use a decimal comma. For r = 3: quantity "4,5",
    // price "103,25", rabat "10" (every third row, r % 3 == 0, else "0"), VAT "20" (odd r; even r
    // gets "10"). Each name holds an ampersand, which XML text cannot carry bare.
    const QStringList cells = {QString("A%1").arg(r), QString("Artikal broj %1 & dodatak").arg(r), "8600000000000",
                               "KOM", QString("%1,5").arg(r % 7 + 1), QString("%1,25").arg(100 + r), r % 3 ? "0" : "10",
                               r % 2 ? "20" : "10"};
    // setItem hands each item to the table, which owns and deletes it.
    for (int c = 0; c < cells.size(); ++c) table.setItem(r, c, new QTableWidgetItem(cells[c]));
  }

  ScriptedPresenter quiet;  // any message would be recorded, not shown
  QList<double> ours, theirs, text;
  qint64 size = 0;
  // Our build and base64 take turns, so that a busy moment of the machine
  // falls on both; the medians of many turns are compared.
  constexpr int kRuns = 11;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer t;
    t.start();
    auto rec = FUNC_NAPRAVI_XML("1/2022", QDate(2022, 12, 14), QDate(2022, 12, 24), "", QDate(2022, 12, 14), "", "", "",
                                "Kupac", "Beograd", "Ulica 1", "101112131", "2", "11000", "", "", ini, pdf, &table,
                                QFont(), cols, true, "", "", std::nullopt);
    // The time is recorded before the result is checked, so a failed run still adds its time; the
    // program then exits at once.
    ours << t.nsecsElapsed() / 1e6;
    if (!rec) {
      // The recorded message texts are the only clue to why the build failed.
      std::fprintf(stderr, "build failed: %s\n", qPrintable(quiet.texts().join(" / ")));
      return 1;
    }
    // The size is taken on every run, and the last run's value is printed.
    size = QFile(rec->cFN_XML_FULL).size();
    t.restart();
    // Only the text is built from the record already made, so this time is part of the build and
    // write and not added to it.
    const QByteArray doc = UBL_DOCUMENT(*rec);
    text << t.nsecsElapsed() / 1e6;

    QProcess b64;
    // The encoder writes into a file, as the build does, instead of into a pipe this process would
    // have to read.
    b64.setStandardOutputFile(dir.filePath("pdf.b64"));
    t.restart();
    // "-w 0" turns off coreutils base64's line wrapping. The timed span also covers starting the
    // process.
    b64.start("base64", {"-w", "0", pdf});
    b64.waitForFinished(-1);
    theirs << t.nsecsElapsed() / 1e6;
  }
  const double a = median(ours), b = median(theirs);
  std::printf("document: 500 lines, 10 MB PDF, %lld bytes written\n", static_cast<long long>(size));
  std::printf("build and write: %.1f ms (median of %d, best %.1f ms)\n", a, kRuns,
              *std::min_element(ours.begin(), ours.end()));
  std::printf("  of which the document text alone: %.1f ms (median)\n", median(text));
  std::printf("base64 (coreutils) of the PDF: %.1f ms (median of %d)\n", b, kRuns);
  // Guarded against a zero base64 time. For example, 120 ms over 100 ms prints 1.20, just at the
  // target.
  std::printf("ratio: %.2f x (target at most 1.2 x)\n", b > 0 ? a / b : 0.0);
  std::printf("RESULT document_bytes %lld\n", static_cast<long long>(size));
  std::printf("RESULT build_write_ms %.1f\n", a);
  std::printf("RESULT document_text_ms %.1f\n", median(text));
  std::printf("RESULT base64_ms %.1f\n", b);
  std::printf("RESULT ratio %.2f\n", b > 0 ? a / b : 0.0);
  return 0;
}
