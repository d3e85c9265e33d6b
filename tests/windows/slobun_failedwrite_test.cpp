// The free-entry window's save of the buyer and of the articles, with each of
// its writes failing in turn as on a full disk: the failure is told, the
// engine has undone the save, the program goes on with everything typed, and
// the next save, once the disk has room, writes it. New keys split index
// pages; the first buyer makes the table and its index.
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <functional>
#include <map>

#include "common/dbf/dbftest.h"
#include "common/dbf/fileio.h"
#include "slobun_fixture.h"
#include "windows/slobun_tables.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Fails write number `at` (counted from 1) of one table's files with ENOSPC;
// counts them all.
struct FullDisk : dbf::WriteObserver {
  QString table;
  int at = 0, count = 0;
  QString failed;
  int beforeWrite(const QString& path, int64_t, int64_t) override {
    if (!QFileInfo(path).fileName().startsWith(table + ".")) return 0;
    if (++count != at) return 0;
    failed = path;
    return ENOSPC;
  }
};

using Fields = QList<QPair<QString, QVariant>>;

SlobunKupac buyer(const QString& pib, const QString& naziv) {
  return {.naziv = naziv, .pib = pib, .mesto = QString::fromUtf8("Niš"), .adresa = "Adresa " + pib,
          .postBroj = "18000", .email = pib + "@firma.rs", .matbroj = "12345678", .jbkjs = "", .ugovor = "UG-" + pib};
}

SlobunArtikal article(const QString& n, const QString& naziv) {
  return {.sifra = "A" + n, .barkod = "860" + n, .naziv = naziv, .jmere = "kom", .stopa = 20, .cenb = 100};
}

Fields fields(const SlobunKupac& k) {
  return {{"PIB", k.pib},         {"NAZIV", k.naziv}, {"ADRESA", k.adresa},   {"MESTO", k.mesto}, {"POST_BROJ", k.postBroj},
          {"EMAIL", k.email},     {"MATBROJ", k.matbroj}, {"JBKJS", k.jbkjs}, {"UGOVOR", k.ugovor}};
}

Fields fields(const SlobunArtikal& a) {
  return {{"SIFRA", a.sifra}, {"BARKOD", a.barkod}, {"NAZIV", a.naziv},
          {"JMERE", a.jmere}, {"STOPA", a.stopa},    {"CENB", a.cenb}};
}

Fields buyerRow(int i) { return fields(buyer(QString::number(100000000 + 2 * i), "Kupac")); }

Fields articleRow(int i) {
  const QString n = QString::number(2 * i).rightJustified(6, '0');
  return fields(article(n, "Artikal " + n));
}

struct Case {
  const char* name;                 // also the test's name
  const char* table;
  const char* title;                // the table's name in messages
  std::function<Fields(int)> row;   // row i of the table before the save; none: no table yet
  bool splits;                      // the save must split index pages
  SlobunKupac buyer;                // typed in the window
  SlobunArtikal article;            // typed in its first line
  Fields saved() const { return QString(table) == "KOMIT" ? fields(buyer) : fields(article); }
};

const QList<Case>& cases() {
  const SlobunKupac someBuyer = buyer("101112131", QString::fromUtf8("Kupac Ćirić"));
  const SlobunArtikal someArticle = article("900000", "Usluga");
  static const QList<Case> all = {
      {"TheFirstBuyerMakesTheTable", "KOMIT", "KOMITENATA", {}, false,
       buyer("100000001", QString::fromUtf8("Prvi kupac Šabac")), someArticle},
      {"ANewBuyer", "KOMIT", "KOMITENATA", buyerRow, true, buyer("100000001", QString::fromUtf8("Novi kupac Šabac")),
       someArticle},
      {"AChangedBuyer", "KOMIT", "KOMITENATA", buyerRow, false,
       buyer("100000004", QString::fromUtf8("Promenjen kupac Čačak")), someArticle},
      {"ANewArticle", "ART", "ARTIKALA", articleRow, true, someBuyer, article("000001", "Artikal 000001")},
      {"AnArticleWhoseBarcodeAndNameChange", "ART", "ARTIKALA", articleRow, false, someBuyer,
       {.sifra = "A000004", .barkod = "869999999", .naziv = QString::fromUtf8("Žuti artikal"), .jmere = "kg",
        .stopa = 10, .cenb = 7}},
  };
  return all;
}

class SlobunFailedWrite : public SlobunTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    dbf::setWriteObserver(nullptr);
    SlobunTest::TearDown();
  }
  QString baze() const { return GETAPPPATH() + "BAZE"; }

  dbf::test::FolderFiles snapshot() const { return dbf::test::snapshotFolder(baze()); }
  void restore(const dbf::test::FolderFiles& files) const { dbf::test::restoreFolder(baze(), files); }

  // The table as python3-dbfread reads it (when asked) (before any open of the engine
  // could put back what a save left), then as the engine reads it: its
  // visible rows, and the keys of each tag in its order as the records hold
  // them. Record numbers are left out: a new row whose save failed stays
  // behind as a hidden record.
  QStringList state(const QString& table, bool dbfread = true) const {
    const QString dbf = baze() + "/" + table + ".dbf";
    if (!QFileInfo::exists(dbf)) return {};
    QStringList out;
    if (dbfread)
      for (const QStringList& r : dbf::test::dbfreadRecords(dbf)) out << "dbfread " + r.join('|');
    auto t = dbf::Table::open(dbf, false, true);
    if (!t) return out << "not opened";
    for (t->top(); !t->eof(); t->skip()) {
      QStringList r;
      for (int i = 1; i <= t->fieldCount(); ++i) r << t->value(i).toString().trimmed();
      out << "row " + r.join('|');
    }
    for (int order = 1; order <= t->tagCount(); ++order)
      for (const auto& entry : dbf::test::engineTag(*t, order)) out << t->tagName(order) + " " + entry.first;
    return out;
  }

  // What the user typed: buyer fields, contract, the first line's cells.
  static QStringList typedIn(MySLOBUN* w) {
    QStringList out;
    for (QLineEdit* e : {w->oleKOMIT_PIB, w->oleKOMIT_NAZIV, w->oleKOMIT_MESTO, w->oleKOMIT_POST_BROJ,
                         w->oleKOMIT_ADRESA, w->oleKOMIT_MATBROJ, w->oleKOMIT_JBKJS, w->oleKOMIT_EMAIL, w->oleUGOVOR})
      out << e->text();
    for (const char* f : {"ART_SIFRA", "ART_BARKOD", "ART_NAZIV", "ART_JMERE", "KOLICINA", "CENB", "STOPA", "VREDP"})
      out << cell(w, 1, f);
    return out;
  }
  MySLOBUN* typed(const Case& c) {
    MySLOBUN* w = open(true);
    w->oleGODINA->setText("2022");
    w->oleBRDOK->setText("15");
    const SlobunKupac& k = c.buyer;
    w->oleKOMIT_PIB->setText(k.pib);
    w->oleKOMIT_NAZIV->setText(k.naziv);
    w->oleKOMIT_MESTO->setText(k.mesto);
    w->oleKOMIT_POST_BROJ->setText(k.postBroj);
    w->oleKOMIT_ADRESA->setText(k.adresa);
    w->oleKOMIT_MATBROJ->setText(k.matbroj);
    w->oleKOMIT_EMAIL->setText(k.email);
    w->oleUGOVOR->setText(k.ugovor);
    const SlobunArtikal& a = c.article;
    type(w, 1, "ART_SIFRA", a.sifra);
    type(w, 1, "ART_BARKOD", a.barkod);
    type(w, 1, "ART_NAZIV", a.naziv);
    type(w, 1, "ART_JMERE", a.jmere);
    type(w, 1, "STOPA", QString::number(a.stopa));
    type(w, 1, "KOLICINA", "2");
    type(w, 1, "CENB", QString::number(a.cenb));
    return w;
  }
  // "Napravi XML fajl": the save of buyer and articles, then the document.
  void save(MySLOBUN* w) {
    boxes.shown.clear();
    EXPECT_NO_THROW(w->obPRAVI_XML->click());
  }
  QStringList failures() const {
    return boxes.texts().filter(QString::fromUtf8("Greška"));
  }
  // Appends a row in an open of its own (not forced to disk: the table is
  // only being made ready).
  void insert(const Case& c, const Fields& row) const {
    auto t = dbf::Table::open(baze() + "/" + c.table, true);
    ASSERT_TRUE(t && t->appendBlank());
    for (const auto& [field, value] : row) t->put(field, value);
    t->close();
  }
  // Fills the table so that the case's save splits index pages when it must:
  // its row is tried after each row added.
  void prepare(const Case& c) {
    if (!c.row) return;
    bool opened = false;
    ASSERT_TRUE(QString(c.table) == "KOMIT" ? OTVORI_KOMIT_TABELU(opened) : OTVORI_ART_TABELU(opened));
    ZATVORI_AKO(c.table, opened);
    int n = 0;
    for (; n < 12; ++n) insert(c, c.row(n));
    while (c.splits && !HasFailure()) {
      const auto before = snapshot();
      const qint64 size = QFileInfo(baze() + "/" + c.table + ".cdx").size();
      insert(c, c.saved());
      const bool split = QFileInfo(baze() + "/" + c.table + ".cdx").size() > size;
      restore(before);
      if (split) break;
      ASSERT_LT(n, 400) << "the save never splits a page";
      insert(c, c.row(n++));
    }
  }
};

TEST_P(SlobunFailedWrite, EachWriteOfTheSaveFailsInTurnAndTheNextSaveWritesIt) {
  const Case& c = cases()[GetParam()];
  FullDisk disk;
  disk.table = c.table;
  dbf::setWriteObserver(&disk);
  MySLOBUN* w = typed(c);
  const QStringList typing = typedIn(w);
  prepare(c);
  const auto start = snapshot();
  const QStringList before = state(c.table);

  const qint64 cdxSize = QFileInfo(baze() + "/" + c.table + ".cdx").size();
  disk.count = 0;
  save(w);
  const int writes = disk.count;
  ASSERT_GT(writes, 0);
  if (c.splits) {
    EXPECT_GT(QFileInfo(baze() + "/" + c.table + ".cdx").size(), cdxSize) << "no page was split";
  }
  EXPECT_TRUE(failures().isEmpty()) << boxes.texts().join("|").toStdString();
  ASSERT_NE(state(c.table), before);
  const QStringList after = state(c.table, false);

  QSet<QString> seconds;
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(writes) + " fails");
    restore(start);
    disk.count = 0;
    disk.at = at;
    save(w);
    ASSERT_FALSE(disk.failed.isEmpty());
    // An index is named as the file it was being built to become.
    const QString file = QString(disk.failed).replace(QRegularExpression("(\\.cdx)\\.\\w+$"), "\\1");
    const QStringList told = failures();
    ASSERT_EQ(told.size(), 1) << boxes.texts().join("|").toStdString();
    const QStringList lines = told[0].split("\r\n");
    ASSERT_EQ(lines.size(), 3) << told[0].toStdString();
    EXPECT_EQ(lines[0], QString::fromUtf8("Greška pri upisu: ") + file + " (DOS Error 112)");
    seconds << lines[1];
    EXPECT_EQ(lines[2], QString::fromUtf8(QString(c.table) == "KOMIT" ? "Kupac nije zapamćen."
                                                                      : "Artikli nisu zapamćeni."));
    EXPECT_EQ(state(c.table), before);
    EXPECT_FALSE(QFileInfo::exists(GETAPPPATH() + "_ERROR.TXT"));
    EXPECT_EQ(typedIn(w), typing);

    // The disk has room again: the same save writes everything typed.
    disk.at = 0;
    disk.failed.clear();
    save(w);
    EXPECT_TRUE(failures().isEmpty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(state(c.table, false), after);
  }
  // The first save makes the table's index on the way: a write of that
  // fails the open.
  QSet<QString> want = {QString::fromUtf8("Izmena nije upisana u bazu.")};
  if (!c.row) want << QString::fromUtf8("Baza %1 nije otvorena.").arg(c.title);
  EXPECT_EQ(seconds, want);
  w->ZAVRSI(false);
}

INSTANTIATE_TEST_SUITE_P(BuyersAndArticles, SlobunFailedWrite, ::testing::Range(0, int(cases().size())),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(cases()[i.param].name); });

}  // namespace
