// The manager's saving of a period and preparing for mail: the trees
// written, byte for byte, and what each way of ending does to the remembered
// date and the messages.
#include <QDirIterator>
#include <QLabel>
#include <QTimer>
#include <map>

#include "common/dbf/table.h"
#include "common/libdbf.h"
#include "windows/korvanman_fixture.h"

namespace korvan::test {
namespace {

using Tree = std::map<QString, QByteArray>;

// Every file below the folder by its relative path.
Tree tree(const QString& folder) {
  // Hidden files count as well. Keying by relative path in a std::map makes the comparison
  // independent of listing order and exact to the byte.
  Tree out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    out[QDir(folder).relativeFilePath(p)] = readFile(p);
  }
  return out;
}

class Save : public KorvanmanTest {
 protected:
  // Both folders are only named here; they are not created.
  void SetUp() override {
    KorvanmanTest::SetUp();
    saveTo = dir.filePath("arhiva");
    mailTo = dir.filePath("mejl");
  }
  // Runs "Sačuvaj u folder (F9)" over the period.
  void save(MyKORVANMAN* w, const QDate& from, const QDate& to, QList<QDate>* offered = nullptr,
            Seen* seen = nullptr) {
    // The answer must be queued before the click, because the click opens the modal date dialog.
    answerDates(from, to, offered, seen);
    w->obCUVAJ->click();
  }
  // Reads the folder setting at call time, so the expected text matches whatever form the test
  // stored, backslashes or trailing "/" included.
  QString saved() const { return u8s("Ulazni i izlazni dokumenti su sačuvani u folderu\n") + G_CFOLDER_CUVANJE(); }
  QString saveTo, mailTo;
};

// 7003 falls outside the period and 7005 has no date, so neither is written. 7004 has no partner
// and is saved as "7004.pdf"; 7002's partner becomes "Cacak-Sabac-Nis".
TEST_F(Save, APeriodOfBothDirectionsByteForByte) {
  store("I", 7001, sentUbl(), u8s("Đorđević d.o.o."), QDate(2023, 3, 5));
  store("U", 7002, purchaseEnvelope(7002), u8s("Čačak/Šabac\\Niš"), QDate(2023, 3, 6));
  store("U", 7003, purchaseEnvelope(7003), "Van perioda", QDate(2023, 4, 1));
  store("I", 7004, sentUbl(), "", QDate(2023, 3, 7));
  store("I", 7005, sentUbl(), "Bez datuma", QDate());
  // As an older program stored it: backslashes and no closing separator.
  G_CFOLDER_CUVANJE(QDir::toNativeSeparators(saveTo).replace('/', '\\'));
  MyKORVANMAN* w = open();
  QList<QDate> offered;
  Seen seen;
  save(w, QDate(2023, 3, 1), QDate(2023, 3, 31), &offered, &seen);
  // With no remembered date, both rows offer the fixture's today.
  EXPECT_EQ(offered, (QList<QDate>{QDate(2024, 3, 10), QDate(2024, 3, 10)}));
  EXPECT_EQ(seen.title, "Snimanje dokumenata u folder");
  EXPECT_EQ(seen.icon, QIcon(":/res/snimi.png").pixmap(24).toImage());
  EXPECT_EQ(seen.labels, QStringList({u8s("Početni datum izdavanja"), "Krajnji datum izdavanja"}));
  // Sent invoices (7001, 7004) have no "_generic" file. Of 7002's attachments, only the first
  // embedded PDF is written.
  const Tree want = {
      {"IZLAZNI/2023-03-05/7001 DJordjevic d.o.o..pdf", ownPdf()},
      {"IZLAZNI/2023-03-05/7001 DJordjevic d.o.o..xml", sentUbl()},
      {"IZLAZNI/2023-03-07/7004.pdf", ownPdf()},
      {"IZLAZNI/2023-03-07/7004.xml", sentUbl()},
      {"ULAZNI/2023-03-06/7002 Cacak-Sabac-Nis.pdf", ownPdf()},
      {"ULAZNI/2023-03-06/7002_generic Cacak-Sabac-Nis.pdf", systemPdf()},
      {"ULAZNI/2023-03-06/7002 Cacak-Sabac-Nis.xml", purchaseEnvelope(7002)},
  };
  EXPECT_EQ(tree(saveTo), want);
  EXPECT_EQ(boxes.texts(), QStringList{saved()});
  // The period's end date is remembered in dd.MM.yyyy form.
  EXPECT_EQ(iniValue("POSL_CUVAJ_DAT2"), "31.03.2023");
  EXPECT_TRUE(calls().isEmpty()) << "saving fetches nothing";
  // The next save starts where this one ended.
  boxes.shown.clear();
  save(w, QDate(2023, 3, 31), QDate(2023, 3, 31), &offered);
  // The next dialog starts from the remembered end, 31.03.2023.
  EXPECT_EQ(offered.value(0), QDate(2023, 3, 31));
}

TEST_F(Save, EndingsAndTheRememberedDate) {
  struct Case {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    bool stop;
    QStringList shown;  // {} for the success message
    bool dateMoves;
    std::function<void(const Tree&)> check;
  };
  const QList<Case> cases = {
      {"an empty period makes no folder and succeeds", {}, false, {}, true,
       [&](const Tree& t) { EXPECT_TRUE(t.empty()); EXPECT_FALSE(QFileInfo::exists(saveTo)); }},
      {"a file where the incoming date folder goes stops all",
       [](const QString& f) {
         // Puts a plain file where the incoming date folder must go, so creating that folder fails
         // and the message names it.
         QDir().mkpath(f + "/ULAZNI");
         writeFile(f + "/ULAZNI/2023-03-06", "in the way");
       },
       false, {"Ne mogu da napravim folder %1/ULAZNI/2023-03-06"}, false,
       [](const Tree& t) {
         // No IZLAZNI file exists after the failure: the incoming failure also ended the outgoing
         // part.
         for (const auto& [path, bytes] : t) EXPECT_FALSE(path.startsWith("IZLAZNI")) << path.toStdString();
       }},
      {"a stop ends both directions without success", {}, true, {}, false,
       [](const Tree& t) {
         for (const auto& [path, bytes] : t) EXPECT_FALSE(path.startsWith("IZLAZNI")) << path.toStdString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty base and an empty target folder. The areas are closed first
    // so the base files can be removed.
    dbf::closeAllAreas();
    QDir(GETAPPPATH() + "BAZE").removeRecursively();
    QDir(saveTo).removeRecursively();
    // Only the empty-period case skips storing invoices.
    const bool empty = QString(c.name).startsWith("an empty");
    if (!empty) {
      for (int id = 1; id <= 3; ++id) store("U", 7100 + id, purchaseEnvelope(7100 + id), "K", QDate(2023, 3, 6));
      store("I", 7001, sentUbl(), "K", QDate(2023, 3, 5));
    }
    if (c.prepare) c.prepare(saveTo);
    G_CFOLDER_CUVANJE(saveTo + "/");
    // A known older date, so the check below shows whether the save moved it.
    ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "POSL_CUVAJ_DAT2", "01.01.2023", ini));
    MyKORVANMAN* w = open();
    boxes.shown.clear();
    {
      // The StopAt lives only in this block, so its interval is restored before the checks run.
      std::optional<StopAt> stop;
      if (c.stop) stop.emplace("Ulazni          2/");
      save(w, QDate(2023, 3, 1), QDate(2023, 3, 31));
    }
    QStringList want;
    for (const QString& s : c.shown) want << s.arg(saveTo);
    // The success text appears only when nothing is expected and no stop happened. A stopped save
    // shows no box at all.
    EXPECT_EQ(boxes.texts(), c.shown.isEmpty() && !c.stop ? QStringList{saved()} : want);
    EXPECT_EQ(iniValue("POSL_CUVAJ_DAT2"), c.dateMoves ? "31.03.2023" : "01.01.2023");
    c.check(tree(saveTo));
    if (c.stop) {
      // Three files are the first incoming invoice's own PDF, system PDF and XML, so the stop
      // lands before the second invoice is written.
      EXPECT_EQ(tree(saveTo).size(), 3u) << "the first incoming invoice only";
    }
    w->ZAVRSI(false);
  }
}

// The store's own listing stopped, or a store that does not open, leaves
// rows unread: no success, nothing written, the date kept.
TEST_F(Save, AListingThatDidNotReadEveryRowIsNoSave) {
  store("U", 7101, purchaseEnvelope(7101), "K", QDate(2023, 3, 6));
  store("I", 7001, sentUbl(), "K", QDate(2023, 3, 5));
  G_CFOLDER_CUVANJE(saveTo);
  setLibdbfDelay([](double) {});
  struct Case {
    const char* name;
    bool stopListing;  // else the store is held by another copy
  };
  for (const Case& c : {Case{"the listing's box stopped", true}, Case{"the store held by another copy", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "POSL_CUVAJ_DAT2", "01.01.2023", ini));
    MyKORVANMAN* w = open();
    boxes.shown.clear();
    std::unique_ptr<dbf::Table> holder;
    std::optional<StopAt> stop;
    if (c.stopListing) stop.emplace(u8s("Očitavam bazu"));
    else ASSERT_TRUE(holder = dbf::Table::open(GETAPPPATH() + "BAZE/INVOICE.dbf", true));
    save(w, QDate(2023, 3, 1), QDate(2023, 3, 31));
    // Both are released before the checks and before the next case opens the window.
    stop.reset();
    holder.reset();
    EXPECT_FALSE(boxes.texts().contains(saved())) << boxes.texts().join("|").toStdString();
    // A stopped listing shows no message, while a store that cannot be opened shows some message,
    // but never the success text.
    EXPECT_EQ(boxes.texts().isEmpty(), c.stopListing) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(iniValue("POSL_CUVAJ_DAT2"), "01.01.2023");
    EXPECT_TRUE(tree(saveTo).empty());
    w->ZAVRSI(false);
  }
  setLibdbfDelay({});
}

TEST_F(Save, FoldersThatAreNotSetAreNamed) {
  store("I", 7001, sentUbl(), "K");
  MyKORVANMAN* w = open();
  select(w, 7001);
  // Both clicks run with a row selected, so each message is about the unset folder and nothing
  // else.
  w->obCUVAJ->click();
  w->obSALJI_MEJLOM->click();
  const QString again = u8s("!\nUnesite ga u opciji 'Podešavanja aplikacije', pa ponovite...");
  EXPECT_EQ(boxes.texts(), QStringList({u8s("Nije podešen folder za čuvanje") + again,
                                        u8s("Nije podešen folder za slanje mejlom") + again}));
  EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(Save, MailingWritesTheSelectedInvoiceAndOpensItsFolder) {
  store("U", 7002, purchaseEnvelope(7002), u8s("Đorđević d.o.o."), QDate());
  store("U", 7003, purchaseEnvelope(7003), "<Kupac> | \"Jug\"", QDate(2023, 3, 6));
  // "U" is stored under UI, so the window opens on the incoming direction, where 7002 and 7003 are
  // listed.
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", "U", ini));
  G_CFOLDER_SALJI_MEJLOM(mailTo);
  MyKORVANMAN* w = open();
  w->obSALJI_MEJLOM->click();
  // With no row selected, mailing only shows this message and writes nothing.
  EXPECT_EQ(boxes.texts(), QStringList{u8s("Nema ništa selektovano!")});
  boxes.shown.clear();
  select(w, 7002);
  w->obSALJI_MEJLOM->click();
  select(w, 7003);
  w->obSALJI_MEJLOM->click();
  // Each click writes only the selected invoice. 7002 has no date and goes to 0000-00-00; 7003's
  // partner loses < > | and quotes but keeps both inner blanks.
  const Tree want = {
      {"ULAZNI/0000-00-00/7002 DJordjevic d.o.o..pdf", ownPdf()},
      {"ULAZNI/0000-00-00/7002_generic DJordjevic d.o.o..pdf", systemPdf()},
      {"ULAZNI/0000-00-00/7002 DJordjevic d.o.o..xml", purchaseEnvelope(7002)},
      {"ULAZNI/2023-03-06/7003 Kupac  Jug.pdf", ownPdf()},
      {"ULAZNI/2023-03-06/7003_generic Kupac  Jug.pdf", systemPdf()},
      {"ULAZNI/2023-03-06/7003 Kupac  Jug.xml", purchaseEnvelope(7003)},
  };
  EXPECT_EQ(tree(mailTo), want);
  ASSERT_EQ(shell.calls.size(), 2);
  // Each mailing opens its own date folder through the shell as a "document" call.
  EXPECT_EQ(shell.calls[0].op, "document");
  EXPECT_EQ(shell.calls[0].target, mailTo + "/ULAZNI/0000-00-00");
  EXPECT_EQ(shell.calls[1].target, mailTo + "/ULAZNI/2023-03-06");
  // A successful mailing shows no message box, unlike a save.
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_TRUE(calls().isEmpty());
}

}  // namespace
}  // namespace korvan::test
