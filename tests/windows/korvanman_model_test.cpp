// The manager's decisions without widgets: direction codes, row colours,
// the ids and changes answers, and the names of saved files.
#include <gtest/gtest.h>

#include "common/letters.h"
#include "windows/korvanman_model.h"

namespace korvan::kman {
namespace {

// Converts literals holding Serbian letters from UTF-8.
QString u8(const char* s) { return QString::fromUtf8(s); }

TEST(KorvanmanModel, DirectionOtherThanUIsOutgoingAsTheComboShows) {
  // Only exactly "U" means incoming. Empty, lowercase "u" and "UI" all fall back to "I".
  for (const char* c : {"I", "", "X", "i", "u", "UI"}) EXPECT_EQ(direction(c), "I") << c;
  EXPECT_EQ(direction("U"), "U");
}

TEST(KorvanmanModel, FirstMarkOfTheIdDecidesTheColour) {
  // Id 5 appears twice. Its first mark, EFM_IZMENJEN, gives salmon even though a later EFM_DODAT
  // follows; an id with no entry, such as 8, gets no colour.
  const EfmPromene changes = {{5, EFM_IZMENJEN}, {7, EFM_DODAT}, {5, EFM_DODAT}};
  EXPECT_EQ(boja(5, changes), Boja::Losos);
  EXPECT_EQ(boja(7, changes), Boja::Zuta);
  EXPECT_EQ(boja(8, changes), Boja::Nema);
  // The colours of listed rows, as each row's own lookup gives them.
  auto row = [](qint64 id) { return QVariantList{1u, id}; };
  const QList<QVariantList> rows = {row(8), row(7), row(5), row(7)};
  const QList<Boja> want = {Boja::Nema, Boja::Zuta, Boja::Losos, Boja::Zuta};
  for (qsizetype i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(red(rows[i], changes).boja, want[i]) << i;
    // With an empty change list, every row is uncoloured.
    EXPECT_EQ(red(rows[i], {}).boja, Boja::Nema) << i;
  }
  EXPECT_EQ(imeBoje(Boja::Zuta), "yellow");
  EXPECT_EQ(imeBoje(Boja::Losos), "salmon");
  EXPECT_EQ(imeBoje(Boja::Nema), "");
}

TEST(KorvanmanModel, RowValuesInColumnOrder) {
  // Stored order: record number, id, number, type, status, partner, amount, then the dates. red()
  // reorders these to polja() order, so vrednosti[3] (DATIZD) comes from store index 7 and
  // vrednosti[0] (STATUS) from index 4.
  const QVariantList store = {17u, qint64(7001), "R-1", u8("Račun"), "Poslato", u8("Đorđević d.o.o."), 1234.5,
                              QDate(2023, 3, 5), QDate(), QDate(2023, 4, 4), QString(), "", ""};
  const Red r = red(store, {{7001, EFM_DODAT}});
  EXPECT_EQ(r.recno, 17u);
  EXPECT_EQ(r.id, 7001);
  EXPECT_EQ(r.boja, Boja::Zuta);
  ASSERT_EQ(r.vrednosti.size(), polja().size());
  EXPECT_EQ(polja(), QStringList({"STATUS", "BRDOK", "TIPDOK", "DATIZD", "DATPROM", "DATDOSP", "IZNOS", "KOMITENT"}));
  EXPECT_EQ(r.vrednosti[0].toString(), "Poslato");
  EXPECT_EQ(r.vrednosti[3].toDate(), QDate(2023, 3, 5));
  // An empty date stays a QDate value that is not valid, rather than becoming a null or other
  // type.
  EXPECT_EQ(r.vrednosti[4].typeId(), QMetaType::QDate);
  EXPECT_FALSE(r.vrednosti[4].toDate().isValid());
  EXPECT_DOUBLE_EQ(r.vrednosti[6].toDouble(), 1234.5);
  EXPECT_EQ(r.vrednosti[7].toString(), u8("Đorđević d.o.o."));
}

TEST(KorvanmanModel, IdsAnswers) {
  struct Case {
    const char* dir;
    QByteArray answer;
    QList<qint64> ids;
    QStringList skipped;
    const char* problem;
  };
  for (const Case& c : {
           // The key must match the direction: "I" reads SalesInvoiceIds and "U" reads
           // PurchaseInvoiceIds. A missing key, an error object or text that is not JSON yields
           // only a problem text.
           Case{"I", R"({"SalesInvoiceIds":[3,1,"2"]})", {3, 1, 2}, {}, ""},
           Case{"U", R"({"PurchaseInvoiceIds":[]})", {}, {}, ""},
           Case{"U", R"({"PurchaseInvoiceIds":[9,1.5,-4,"x1",0,"12",true,null,{"a":1}]})", {9, 12},
                {"1.5", "-4", "x1", "0", "true", "null", "{\"a\":1}"}, ""},
           Case{"I", R"({"PurchaseInvoiceIds":[1]})", {}, {}, "Greška pri obradi odgovora servera: Ne postoji 'SalesInvoiceIds'!"},
           Case{"U", R"({"ErrorCode":"E1","Message":"Bad key"})", {}, {},
                "Greška pri obradi odgovora servera: Ne postoji 'PurchaseInvoiceIds'!"},
           Case{"I", "<html>502</html>", {}, {}, "Greška pri obradi odgovora servera: Odgovor nije JSON fajl!"},
       }) {
    SCOPED_TRACE(c.answer.toStdString());
    const Ids got = readIds(c.answer, c.dir);
    EXPECT_EQ(got.ids, c.ids);
    EXPECT_EQ(got.skipped, c.skipped);
    EXPECT_EQ(got.problem, u8(c.problem));
  }
}

TEST(KorvanmanModel, ChangesCollectEachIdOncePerCompany) {
  QList<Promena> list;
  // readChanges appends to the caller's list, so entries add up across calls. Id 5 seen twice for
  // the same company is stored once.
  Changes c = readChanges(R"([{"SalesInvoiceId":5},{"SalesInvoiceId":6},{"SalesInvoiceId":5}])", "I", "101", "K", list);
  EXPECT_TRUE(c.entryProblems.isEmpty());
  EXPECT_TRUE(c.dayProblem.isEmpty());
  // An entry without the key adds one entry problem. The string "7" is accepted as 7, and 2.5 goes
  // to skipped; the list gains only 7, since 6 is already there.
  c = readChanges(R"([{"SalesInvoiceId":6},{"Other":1},{"SalesInvoiceId":""},{"SalesInvoiceId":"7"},{"SalesInvoiceId":2.5}])",
                  "I", "101", "K", list);
  EXPECT_EQ(c.entryProblems, QStringList{u8("Greška pri obradi odgovora servera: Ne postoji 'SalesInvoiceId'!")});
  EXPECT_EQ(c.skipped, QStringList{"2.5"});
  EXPECT_EQ(list, (QList<Promena>{{5, "101", "K"}, {6, "101", "K"}, {7, "101", "K"}}));
  // Another company's entry with the same id is its own.
  readChanges(R"([{"PurchaseInvoiceId":5}])", "U", "202", "L", list);
  EXPECT_EQ(list.size(), 4);
}

TEST(KorvanmanModel, ADayCountsAsReadOnlyForAList) {
  struct Case {
    QByteArray answer;
    const char* problem;
  };
  // An error object fails the whole day. Its Message is shown, or its ErrorCode when there is no
  // Message, and nothing is added to the list.
  for (const Case& c : {Case{"[]", ""},
                        Case{R"({"ErrorCode":"Unauthorized","Message":"Pogrešan ključ"})",
                             "Greška pri obradi odgovora servera: nije dobijena lista promena (Pogrešan ključ)"},
                        Case{R"({"ErrorCode":"E9"})", "Greška pri obradi odgovora servera: nije dobijena lista promena (E9)"},
                        Case{"not json", "Greška pri obradi odgovora servera: Odgovor nije JSON fajl!"}}) {
    SCOPED_TRACE(c.answer.toStdString());
    QList<Promena> list;
    EXPECT_EQ(readChanges(c.answer, "I", "1", "K", list).dayProblem, u8(c.problem));
    EXPECT_TRUE(list.isEmpty());
  }
}

TEST(KorvanmanModel, TheEndLineOfAPeriodNamesTheIdsThatFailed) {
  QList<qint64> many;
  // kShownIds + 2 ids, so the line names the first kShownIds and ends with "i još 2".
  for (int i = 1; i <= kShownIds + 2; ++i) many << 1000 + i;
  QStringList first;
  for (int i = 0; i < kShownIds; ++i) first << QString::number(many[i]);
  struct Case {
    QList<qint64> ids;
    QString line;
  };
  for (const Case& c : {Case{{61}, u8("Nije ažurirano e-faktura: 1 (Id: 61).")},
                        Case{{72, 9, 73}, u8("Nije ažurirano e-faktura: 3 (Id: 72, 9, 73).")},
                        Case{many, u8("Nije ažurirano e-faktura: %1 (Id: %2 i još 2).")
                                       .arg(many.size())
                                       .arg(first.join(", "))}}) {
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(nijeAzurirano(c.ids), c.line);
  }
  // Formats the single-id note as "Id e-fakture: <id>".
  EXPECT_EQ(idNote(9001), "Id e-fakture: 9001");
}

TEST(KorvanmanModel, FoldersAndFileNames) {
  G_ISUTF8(true);
  // An empty folder stays empty. Otherwise backslashes become "/" and one trailing "/" is ensured.
  EXPECT_EQ(folder(""), "");
  EXPECT_EQ(folder("/srv/e"), "/srv/e/");
  EXPECT_EQ(folder("C:\\Fakture\\"), "C:/Fakture/");
  EXPECT_EQ(dateFolder("/b/", "I", QDate(2023, 3, 5)), "/b/IZLAZNI/2023-03-05");
  // "I" maps to IZLAZNI and "U" to ULAZNI. An invalid date becomes the folder 0000-00-00.
  EXPECT_EQ(dateFolder("/b/", "U", QDate()), "/b/ULAZNI/0000-00-00");

  struct Case {
    const char* stored;
    const char* cleaned;
  };
  // Trailing blanks are trimmed, Đ and Cyrillic are transliterated (Đ as DJ), "/" and "\" become
  // "-", and < > | " : ? * and control characters are dropped. Inner blanks stay, so "<Kupac> |
  // ..." keeps two spaces; input that is only blanks or only dropped signs becomes empty.
  for (const Case& c : {Case{"Đorđević d.o.o.   ", "DJordjevic d.o.o."}, Case{"Čačak/Šabac", "Cacak-Sabac"},
                        Case{"A\\B", "A-B"}, Case{"<Kupac> | \"Jug\": 1?*", "Kupac  Jug 1"},
                        Case{"Tab\tNovi\nred", "TabNovired"}, Case{"Ђорђе", "DJordje"}, Case{"  ", ""},
                        Case{"<>|", ""}}) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(partner(u8(c.stored)), u8(c.cleaned));
  }
  // The three files are the invoice's own PDF from the embedded object, the system PDF from
  // env:DocumentPdf, and the whole document as XML, marked by an empty element.
  const QList<Fajl> f = fajlovi(7001, u8("Đorđević d.o.o."));
  ASSERT_EQ(f.size(), 3);
  EXPECT_EQ(f[0].element, "cbc:EmbeddedDocumentBinaryObject");
  EXPECT_EQ(f[0].name + "." + f[0].extension, "7001 DJordjevic d.o.o..pdf");
  EXPECT_EQ(f[1].element, "env:DocumentPdf");
  EXPECT_EQ(f[1].name + "." + f[1].extension, "7001_generic DJordjevic d.o.o..pdf");
  EXPECT_EQ(f[2].element, "");
  EXPECT_EQ(f[2].name + "." + f[2].extension, "7001 DJordjevic d.o.o..xml");
  // With an empty partner, no blank is added after the id.
  EXPECT_EQ(fajlovi(8, "")[1].name, "8_generic");
}

}  // namespace
}  // namespace korvan::kman
