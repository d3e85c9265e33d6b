// The manager's downloads against the peer: the ids of a direction (only
// new, or all) and the changes of a period, with what each run asks, fetches,
// shows and remembers.
#include <map>

#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "common/libdbf.h"
#include "windows/korvanman_fixture.h"
#include "support/cursorwatch.h"
#include "support/keys.h"

namespace korvan::test {
namespace {

using Download = KorvanmanTest;

// The ids whose documents were fetched, in order.
QList<qint64> fetched(const Peer& peer) {
  QList<qint64> out;
  for (const PeerRequest& r : peer.requests())
    if (r.path.endsWith("-invoice/xml")) out << r.queryValue("invoiceId").toLongLong();
  return out;
}

// Lists the date query value of every changes request the peer received, in order, for both
// directions.
QStringList daysAsked(const Peer& peer) {
  QStringList out;
  for (const PeerRequest& r : peer.requests())
    if (r.path.endsWith("-invoice/changes")) out << r.queryValue("date");
  return out;
}

TEST_F(Download, IdsOfTheDirectionOnlyNewOrAll) {
  struct Case {
    const char* name;
    bool onlyNew;
    int yes;  // the answer to the question of "all"
    QByteArray ids;
    QList<qint64> want;
    QStringList shown;
    bool silent = false;  // the ids call gets no answer
  };
  const QString question = u8s("Ova operacija može da potraje...\nDa li sigurno želite da preuzmete SVE dokumente sa sajta?");
  // Before each case ids 11 and 12 are stored, 13 is marked FALS and the peer can serve 11, 12 and
  // 14. Only new should fetch just the ids that are neither stored nor FALS. All refetches stored
  // ids but still skips FALS and non-integer ones.
  const QList<Case> cases = {
      {"only new, every id stored: nothing fetched", true, 1, R"({"SalesInvoiceIds":[12,11]})", {}, {}},
      {"only new skips stored and FALS ids", true, 1, R"({"SalesInvoiceIds":[11,14,13]})", {14}, {}},
      {"all, answered No: nothing asked", false, 0, R"({"SalesInvoiceIds":[11]})", {}, {question}},
      {"all fetches every id but FALS and odd ones", false, 1, R"({"SalesInvoiceIds":[11,"x7",13,12]})", {11, 12},
       {question, u8s("Preskočeni su Id-jevi koji nisu celi brojevi: x7")}},
      {"an error object of the system", true, 1, R"({"ErrorCode":"E","Message":"Bad key"})", {},
       {u8s("Greška pri obradi odgovora servera: Ne postoji 'SalesInvoiceIds'!")}},
      {"not JSON", true, 1, "<html>Bad gateway</html>", {},
       {u8s("Greška pri obradi odgovora servera: Odgovor nije JSON fajl!")}},
      {"the ids call does not run", false, 1, "", {}, {question, u8s("Greška pri pozivanju 'curl.exe'!")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with closed tables and an empty BAZE folder, so ids stored in one case
    // cannot carry into the next.
    dbf::closeAllAreas();
    QDir(GETAPPPATH() + "BAZE").removeRecursively();
    store("I", 11, sentUbl(), "K");
    store("I", 12, sentUbl(), "K");
    EFMDB_PISI_FALS({}, "I", 13);
    for (qint64 id : {11, 12, 14}) peer.document("sales", id, salesEnvelope(id));
    peer.script("POST", "sales-invoice/ids", {c.silent ? PeerAnswer::silent() : PeerAnswer::json(c.ids)});
    // Short limits let the silent case time out within seconds instead of waiting under the
    // default limits.
    EFM_SET_LIMITS(c.silent ? EfmLimits{.connectSeconds = 3, .totalSeconds = 3, .stallSeconds = 3} : EfmLimits{});
    MyKORVANMAN* w = open();
    // Marking 11 as changed before the run lets the colour checks show whether the run keeps or
    // drops earlier marks.
    w->aMENJANO = {{11, EFM_IZMENJEN}};
    const int before = int(peer.requests().size());
    boxes.shown.clear();
    // Only the question of all reads this answer; only-new runs show no question.
    boxes.answers = {c.yes};
    c.onlyNew ? w->obPREUZMI_NOVE->click() : w->obPREUZMI_SVE->click();
    const QList<PeerRequest> r = peer.requests().mid(before);
    // Answer 0 declines before any request goes out.
    if (c.yes == 0) {
      EXPECT_TRUE(r.isEmpty());
    } else {
      ASSERT_FALSE(r.isEmpty());
      EXPECT_EQ(r[0].method + " " + r[0].path, "POST /api/publicApi/sales-invoice/ids");
      // The ids call is a POST with the key in the ApiKey header, text/plain accepted and an empty
      // body.
      EXPECT_EQ(r[0].header("ApiKey"), "KLJUC");
      EXPECT_EQ(r[0].header("accept"), "text/plain");
      EXPECT_TRUE(r[0].body.isEmpty());
      if (!c.silent) {
        // The raw answer is also saved to TMP/odg_send.xml.
        EXPECT_EQ(readFile(GETAPPPATH() + "TMP/odg_send.xml"), c.ids) << "the answer file";
      }
    }
    QList<qint64> got;
    for (const PeerRequest& q : r)
      if (q.path.endsWith("/xml")) got << q.queryValue("invoiceId").toLongLong();
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(boxes.texts(), c.shown);
    // The table is refilled from the store after each run: the two stored rows, plus 14 when it
    // was fetched.
    EXPECT_EQ(w->oTABELA->rowCount(), 2 + int(c.want.contains(14))) << "the list refilled whatever happened";
    // A run with ids starts the marks afresh: only what it fetched is coloured.
    if (QString(c.name).startsWith("only new, every")) {
      EXPECT_EQ(colour(w, 11), "");
    }
    if (c.want.contains(14)) {
      // A newly fetched id is yellow, while a stored id fetched again is salmon.
      EXPECT_EQ(colour(w, 14), QColor("yellow").name());
    }
    if (c.want.contains(11)) {
      EXPECT_EQ(colour(w, 11), QColor("salmon").name());
    }
    w->ZAVRSI(false);
  }
}

TEST_F(Download, AStopInTheIdsLoopFetchesNoMoreAndRefills) {
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[5,6,7]})")});
  for (qint64 id : {5, 6, 7}) peer.document("sales", id, salesEnvelope(id));
  MyKORVANMAN* w = open();
  {
    // With the stop armed on the progress text of the second of three ids, only 5 is fetched;
    // leaving the block disarms it.
    StopAt stop("         2/");
    w->PREUZMI_SVE(true);
  }
  EXPECT_EQ(fetched(peer), QList<qint64>{5});
  // The table is still refilled and no message is shown for the stop.
  ASSERT_EQ(w->oTABELA->rowCount(), 1);
  EXPECT_EQ(colour(w, 5), QColor("yellow").name());
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

// The disk fills up while one invoice of a download is saved: its write
// fails, which is told, and the save is undone; the download goes on, and
// the next one fetches that invoice again.
TEST_F(Download, AFailedWriteOfASaveIsToldUndoneAndFetchedAgain) {
  // Invoice 6's document is padded with 200000 spaces, so its memo write exceeds the threshold,
  // while 5 and 7 stay below it.
  const QByteArray big = salesEnvelope(6).replace("<cbc:DueDate>", QByteArray(200000, ' ') + "<cbc:DueDate>");
  const qint64 threshold = salesEnvelope(5).size() + 100000;
  // The observer fails only writes to INVOICE.fpt of at least threshold bytes, returning ENOSPC,
  // and failed counts how often it did.
  struct FullDisk : dbf::WriteObserver {
    qint64 threshold = 0;
    int failed = 0;
    int beforeWrite(const QString& path, int64_t, int64_t length) override {
      if (!path.endsWith("INVOICE.fpt") || length < threshold) return 0;
      ++failed;
      return ENOSPC;
    }
  } disk;
  disk.threshold = threshold;
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[5,6,7]})")});
  peer.document("sales", 5, salesEnvelope(5));
  peer.document("sales", 6, big);
  peer.document("sales", 7, salesEnvelope(7));
  MyKORVANMAN* w = open();
  // The observer is installed only around the click, so opening the window and the later checks
  // write normally.
  dbf::setWriteObserver(&disk);
  w->obPREUZMI_NOVE->click();
  dbf::setWriteObserver(nullptr);
  EXPECT_EQ(disk.failed, 1);
  EXPECT_EQ(fetched(peer), (QList<qint64>{5, 6, 7}));
  // The message names the file, the disk-full error and the invoice id, and no _ERROR.TXT is
  // written.
  EXPECT_EQ(boxes.texts(), QStringList{"Greška pri upisu: " + GETAPPPATH() + "BAZE/INVOICE.fpt (DOS Error 112: disk je pun)\r\n" +
                                       u8s("Izmena nije upisana u bazu.\nId e-fakture: 6")});
  EXPECT_FALSE(QFileInfo::exists(GETAPPPATH() + "_ERROR.TXT"));
  EXPECT_EQ(w->oTABELA->rowCount(), 2);
  // Undoing the save leaves neither the invoice nor a bare id row, so the next only-new run treats
  // 6 as new.
  EXPECT_FALSE(EFMDB_POSTOJI_INVOICE({}, "I", 6, {}));
  {  // no row of 6 at all, not even one with its id only
    auto t = dbf::Table::open(GETAPPPATH() + "BAZE/INVOICE", false, true);
    QStringList ids;
    for (t->top(); !t->eof(); t->skip()) ids << t->value("INV_ID").toString().trimmed();
    EXPECT_EQ(ids, QStringList({"5", "7"}));
  }
  boxes.shown.clear();
  w->obPREUZMI_NOVE->click();
  EXPECT_EQ(fetched(peer), (QList<qint64>{5, 6, 7, 6}));  // 6 again, and only 6
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(w->oTABELA->rowCount(), 3);
  EXPECT_TRUE(EFMDB_POSTOJI_INVOICE({}, "I", 6, {}));
  w->ZAVRSI(false);
}

TEST_F(Download, IncomingIdsGoToTheirOwnDirection) {
  // UI=U in the KorvanMan section switches the window to the incoming direction, so it calls
  // purchase-invoice/ids and reads PurchaseInvoiceIds.
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", "U", ini));
  peer.script("POST", "purchase-invoice/ids", {PeerAnswer::json(R"({"PurchaseInvoiceIds":[7002]})")});
  peer.document("purchase", 7002, purchaseEnvelope(7002));
  MyKORVANMAN* w = open();
  w->PREUZMI_SVE(true);
  EXPECT_EQ(fetched(peer), QList<qint64>{7002});
  ASSERT_EQ(w->oTABELA->rowCount(), 1);
  EXPECT_EQ(cell(w, 0, "KOMITENT"), u8s("Đorđević d.o.o."));
  EXPECT_EQ(cell(w, 0, "STATUS"), u8s("Viđeno"));
  EXPECT_EQ(colour(w, 7002), QColor("yellow").name());
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(Download, PeriodRuns) {
  struct Case {
    const char* name;
    const char* remembered;         // POSL_DAT2 before the run
    std::optional<QPair<QDate, QDate>> period;  // absent: the dates offered
    std::map<int, PeerAnswer> days;  // day of March 2024 -> answer (default: no changes)
    QStringList asked;
    QList<qint64> want;
    const char* after;               // POSL_DAT2 after the run
    QStringList messages;            // the parts the one end message holds ({} : no message)
    bool stopAtFirst = false;        // "Prekid" while the first invoice is refreshed
    const char* stopAtBox = nullptr; // "Prekid" when the days' box shows this
    bool holdStore = false;          // the store held by another copy during the run
  };
  // An empty list: a day with no changes.
  const PeerAnswer none = PeerAnswer::json("[]");
  // Builds a changes answer with a comma before every item but the first, for example ids({31,
  // 33}) gives [{"SalesInvoiceId":31},{"SalesInvoiceId":33}].
  auto ids = [](std::initializer_list<int> list) {
    QByteArray a = "[";
    for (int id : list) a += (a.size() > 1 ? "," : "") + QByteArray("{\"SalesInvoiceId\":") + QByteArray::number(id) + "}";
    return PeerAnswer::json(a + "]");
  };
  setLibdbfDelay([](double) {});  // a held store is not waited for
  // POSL_DAT2 moves to the period's end only when the whole run succeeds. A failed day, a stop, a
  // failed refresh or a store that does not open keeps the old value. Skipped non-integer ids do
  // not count as failures, and a period that ends before it starts asks no day yet stores its end
  // date.
  const QList<Case> cases = {
      {"empty date asks yesterday only", "", std::nullopt, {}, {"2024-03-09"}, {}, "09.03.2024", {}},
      {"an id of three days is fetched once, a FALS id again", "", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 3)},
       {{1, ids({31})}, {2, ids({31, 33})}, {3, ids({31})}}, {"2024-03-01", "2024-03-02", "2024-03-03"}, {31, 33},
       "03.03.2024", {}},
      {"a silent third day", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 4)},
       {{1, ids({41})}, {3, PeerAnswer::silent()}, {4, ids({42})}},
       {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04"}, {41, 42}, "28.02.2024",
       {u8s("03.03.2024: Greška pri pozivanju 'curl.exe'! Server nije odgovorio na vreme: isteklo je vreme čekanja.")}},
      {"an error object is no list of changes", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 2)},
       {{1, PeerAnswer::errorObject("Unauthorized", "Pogrešan ključ", 401)}, {2, ids({42})}},
       {"2024-03-01", "2024-03-02"}, {42}, "28.02.2024",
       {"01.03.2024: Greška pri obradi odgovora servera: nije dobijena lista promena (Pogrešan ključ)"}},
      {"a stop keeps the date", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 1)}, {{1, ids({51, 52})}},
       {"2024-03-01"}, {51}, "28.02.2024", {"Preuzimanje je prekinuto."}, true},
      {"a period that ends before it starts asks nothing", "", std::pair{QDate(2024, 3, 5), QDate(2024, 3, 4)}, {}, {},
       {}, "04.03.2024", {}},
      {"a day whose answer is not JSON", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 2)},
       {{1, ids({41})}, {2, PeerAnswer::nonJson()}}, {"2024-03-01", "2024-03-02"}, {41}, "28.02.2024",
       {u8s("02.03.2024: Greška pri obradi odgovora servera: Odgovor nije JSON fajl!")}},
      {"a stop in the days' loop asks no more days and fetches nothing", "28.02.2024",
       std::pair{QDate(2024, 3, 1), QDate(2024, 3, 3)}, {{1, ids({41})}}, {"2024-03-01"}, {}, "28.02.2024",
       {"Preuzimanje je prekinuto."}, false, "02.03.2024"},
      {"a refresh that fails keeps the date", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 1)},
       {{1, ids({61, 42})}}, {"2024-03-01"}, {61, 42}, "28.02.2024", {u8s("Nije ažurirano e-faktura: 1 (Id: 61).")}},
      {"a store that does not open keeps the date", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 1)},
       {{1, ids({42})}}, {"2024-03-01"}, {}, "28.02.2024", {"Lokalna baza nije otvorena"}, false, nullptr, true},
      {"ids that are no whole numbers are skipped", "28.02.2024", std::pair{QDate(2024, 3, 1), QDate(2024, 3, 1)},
       {{1, PeerAnswer::json(R"([{"SalesInvoiceId":"4x"},{"SalesInvoiceId":42}])")}}, {"2024-03-01"}, {42},
       "01.03.2024", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbf::closeAllAreas();
    QDir(GETAPPPATH() + "BAZE").removeRecursively();
    // FALS is set for 33 before each case: in the three-day case 33 is still fetched, while 31,
    // listed on three days, is fetched once.
    EFMDB_PISI_FALS({}, "I", 33);
    ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "POSL_DAT2", c.remembered, ini));
    // Days 1 to 9 of the month get the case's answer, or an empty list when the case gives none.
    for (int d = 1; d <= 9; ++d) {
      const auto it = c.days.find(d);
      peer.changes("sales", QDate(2024, 3, d), {it == c.days.end() ? none : it->second});
    }
    for (qint64 id : {31, 33, 41, 42, 51, 52}) peer.document("sales", id, salesEnvelope(id));
    // Id 51 answers 404 and 61 answers non-JSON, so these two fetches fail.
    peer.scriptQuery("GET", "sales-invoice/xml", "invoiceId=51",
                     {PeerAnswer::json("Not found UBL file for invoice Id 51", 404)});
    peer.scriptQuery("GET", "sales-invoice/xml", "invoiceId=61", {PeerAnswer::nonJson()});
    EFM_SET_LIMITS({.connectSeconds = 3, .totalSeconds = 3, .stallSeconds = 3});
    MyKORVANMAN* w = open();
    const int before = int(peer.requests().size());
    boxes.shown.clear();
    // With stopAtFirst, the missing-file message caused by 51's 404 presses the stop, so 52 is
    // never fetched.
    boxes.onShow = [&c](const Box& b) {
      if (c.stopAtFirst && b.text.startsWith("Ne postoji fajl sa Id")) stopTheBox();
      return -1;
    };
    QList<QDate> offered;
    Seen seen;
    // Invalid dates leave the dialog's offered dates in place; offered and seen collect what the
    // dialog offered and how it looked.
    answerDates(c.period ? c.period->first : QDate(), c.period ? c.period->second : QDate(), &offered, &seen);
    std::optional<StopAt> stop;
    if (c.stopAtBox) stop.emplace(c.stopAtBox);
    std::unique_ptr<dbf::Table> holder;
    // holdStore keeps INVOICE.dbf open through a second table for the whole run, so the window
    // cannot open its store.
    if (c.holdStore) {
      ASSERT_TRUE(holder = dbf::Table::open(GETAPPPATH() + "BAZE/INVOICE.dbf", true));
    }
    w->obPREUZMI_PERIOD->click();
    // The holder and the stop are released right after the run, so the next case starts without
    // them.
    holder.reset();
    stop.reset();
    if (!c.period) {
      // Without entered dates, both offered dates are the day before the fixture's current day.
      EXPECT_EQ(offered, (QList<QDate>{QDate(2024, 3, 9), QDate(2024, 3, 9)}));
      EXPECT_EQ(seen.title, "Preuzimanje menjanih u periodu");
      EXPECT_EQ(seen.icon, QIcon(":/res/2levo.png").pixmap(24).toImage());
      EXPECT_EQ(seen.labels, QStringList({u8s("Početni datum"), "Krajnji datum"}));
    }
    QStringList asked;
    QList<qint64> got;
    for (const PeerRequest& r : peer.requests().mid(before)) {
      if (r.path.endsWith("-invoice/changes")) asked << r.queryValue("date");
      if (r.path.endsWith("-invoice/xml")) got << r.queryValue("invoiceId").toLongLong();
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(iniValue("POSL_DAT2"), c.after);
    QStringList ends;
    // Only messages with the incomplete-download heading count as the end message; there must be
    // exactly one, and it must hold every expected part.
    for (const QString& t : boxes.texts())
      if (t.startsWith("Preuzimanje menjanih nije potpuno")) ends << t;
    if (c.messages.isEmpty()) {
      EXPECT_TRUE(ends.isEmpty()) << boxes.texts().join("|").toStdString();
    } else {
      ASSERT_EQ(ends.size(), 1) << boxes.texts().join("|").toStdString();
      for (const QString& m : c.messages) EXPECT_TRUE(ends[0].contains(m)) << ends[0].toStdString();
      // A call error folded into the end message must not also show on its own.
      EXPECT_FALSE(boxes.texts().contains(u8s("Greška pri pozivanju 'curl.exe'!"))) << "said twice";
    }
    for (qint64 id : c.want) {
      // 51 and 61 were not stored, so they have no yellow row.
      if (id != 51 && id != 61) {
        EXPECT_EQ(colour(w, id), QColor("yellow").name()) << id;
      }
    }
    boxes.onShow = {};
    w->ZAVRSI(false);
  }
  // Across all cases, FALS id 33 is fetched only once, in the one case that lists it.
  EXPECT_EQ(fetched(peer).count(33), 1);
  EXPECT_FALSE(daysAsked(peer).isEmpty());
  // Restores the default delay for the tests that follow.
  setLibdbfDelay({});
}

TEST_F(Download, F2AsTheUserPressesItAndACancelledPeriod) {
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[5]})")});
  peer.document("sales", 5, salesEnvelope(5));
  MyKORVANMAN* w = open();
  w->oTABELA->setFocus();
  ASSERT_TRUE(waitForFocus(w->oTABELA));
  // F2 on the focused table starts an ids download, which the fetch of 5 confirms.
  QTest::keyClick(w->oTABELA, Qt::Key_F2);
  waitForAnimatedClicks();
  // The run can finish after the key is handled, so the test waits up to five seconds for the
  // table to fill.
  EXPECT_TRUE(QTest::qWaitFor([w] { return w->oTABELA->rowCount() > 0; }, 5000));
  EXPECT_EQ(fetched(peer), QList<qint64>{5});
  EXPECT_EQ(w->oTABELA->rowCount(), 1);
  const int before = int(peer.requests().size());
  // Cancelling the period dialog sends no request and leaves POSL_DAT2 unset.
  whenModal([](QWidget* d) { button(d, "Cancel")->click(); });
  w->PREUZMI_PERIOD();
  EXPECT_EQ(peer.requests().size(), before);
  EXPECT_EQ(iniValue("POSL_DAT2"), "<absent>");
}

// While the ids or changes call runs, the event loop goes on under the wait
// cursor: the window does not freeze.
void runsUnderTheWaitCursor(const Peer& peer, const ScriptedPresenter& boxes, const std::function<void()>& run) {
  // The shape is taken when the peer receives the first request; afterwards no override cursor may
  // remain, exactly one request must have been made and no message shown.
  const CursorAtFirstRequest cursor(peer);
  run();
  EXPECT_EQ(cursor.shape(), int(Qt::WaitCursor));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(peer.requests().size(), 1);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(Download, TheIdsCallRunsUnderTheWaitCursor) {
  // A slow answer keeps the call in progress while the cursor shape is taken.
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::slow(600, R"({"SalesInvoiceIds":[]})")});
  MyKORVANMAN* w = open();
  runsUnderTheWaitCursor(peer, boxes, [w] { w->PREUZMI_SVE(true); });
}

TEST_F(Download, TheChangesCallRunsUnderTheWaitCursor) {
  peer.changes("sales", QDate(2024, 3, 9), {PeerAnswer::slow(600, "[]")});
  MyKORVANMAN* w = open();
  answerDates(QDate(2024, 3, 9), QDate(2024, 3, 9));
  runsUnderTheWaitCursor(peer, boxes, [w] { w->PREUZMI_PERIOD(); });
}

// Documents the system answers malformed (cut short) or wrongly wrapped (no
// envelope): each failure names its invoice after its own text, the period's
// end message names the ids that failed, and the rest is stored.
TEST_F(Download, DocumentsThatCannotBeReadAreNamedInEachMessageAndAtTheEnd) {
  // The first 120 bytes of a valid envelope fail to parse. The unwrapped document has no envelope,
  // so it gives two messages: the missing tag and the format error.
  const QByteArray cut = salesEnvelope(72).left(120);
  const QByteArray unwrapped = "<?xml version=\"1.0\"?><Invoice><cbc:ID>R-73</cbc:ID></Invoice>";
  for (qint64 id : {71, 74}) peer.document("sales", id, salesEnvelope(id));
  peer.document("sales", 72, cut);
  peer.document("sales", 73, unwrapped);
  peer.changes("sales", QDate(2024, 3, 1), {PeerAnswer::json(R"([{"SalesInvoiceId":71},{"SalesInvoiceId":72},)"
                                                             R"({"SalesInvoiceId":73},{"SalesInvoiceId":74}])")});
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[71,72,73,74]})")});
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "POSL_DAT2", "01.03.2024", ini));
  MyKORVANMAN* w = open();

  // The failures of one run, each as (the message's start, the invoice it names).
  struct Failure {
    const char* start;
    qint64 id;
  };
  // Expected per-invoice messages, in order: one for 72, then two for 73.
  const QList<Failure> perInvoice = {{"Greška pri parsiranju XML fajla: ", 72},
                                     {"Ne postoji 'env:SalesInvoiceId' tag!", 73},
                                     {"Nije ispravno formatiran fajl!", 73}};
  auto check = [w, &perInvoice](const QStringList& shown) {
    ASSERT_GE(shown.size(), perInvoice.size()) << shown.join("|").toStdString();
    for (int i = 0; i < perInvoice.size(); ++i) {
      SCOPED_TRACE(perInvoice[i].start);
      EXPECT_TRUE(shown[i].startsWith(u8s(perInvoice[i].start))) << shown[i].toStdString();
      EXPECT_TRUE(shown[i].endsWith("\nId e-fakture: " + QString::number(perInvoice[i].id))) << shown[i].toStdString();
    }
    EXPECT_TRUE(rowOf(w, 71) >= 0 && rowOf(w, 74) >= 0) << "the readable ones are stored";
  };

  {
    SCOPED_TRACE("period");
    answerDates(QDate(2024, 3, 1), QDate(2024, 3, 1));
    w->PREUZMI_PERIOD();
    const QStringList shown = boxes.texts();
    check(shown);
    // The period run adds one end message listing both failed ids, and POSL_DAT2 stays at its
    // remembered value.
    ASSERT_EQ(shown.size(), perInvoice.size() + 1) << shown.join("|").toStdString();
    EXPECT_TRUE(shown.last().startsWith("Preuzimanje menjanih nije potpuno")) << shown.last().toStdString();
    EXPECT_TRUE(shown.last().contains(u8s("Nije ažurirano e-faktura: 2 (Id: 72, 73)."))) << shown.last().toStdString();
    EXPECT_FALSE(shown.last().contains("Id e-fakture")) << "the end message is no invoice's";
    EXPECT_EQ(iniValue("POSL_DAT2"), "01.03.2024");
  }
  {
    SCOPED_TRACE("all ids");
    boxes.shown.clear();
    // All ids asks its question first, answered yes here, and shows no end message afterwards.
    boxes.answers = {1};
    w->PREUZMI_SVE(false);
    QStringList shown = boxes.texts();
    ASSERT_FALSE(shown.isEmpty());
    shown.removeFirst();  // the question of "all"
    check(shown);
    EXPECT_EQ(shown.size(), perInvoice.size()) << shown.join("|").toStdString();
  }
  w->ZAVRSI(false);
}

TEST_F(Download, WithoutAKeyNothingIsAsked) {
  // With an empty key both downloads stop at the key check with the same message, and the peer
  // gets no request.
  MyKORVANMAN* w = open("");
  w->PREUZMI_PERIOD();
  w->PREUZMI_SVE(false);
  EXPECT_EQ(boxes.texts(), QStringList(2, u8s("Nije unet 'API ključ' u opciji 'Podaci firme'!")));
  EXPECT_TRUE(peer.requests().isEmpty());
}

}  // namespace
}  // namespace korvan::test
