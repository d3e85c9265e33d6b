// The manager window driven offscreen: set-up, direction, the fill, the
// actions on the selected invoice against the peer, its files and deleting.
#include <QHeaderView>
#include <QLabel>
#include <QTimer>

#include "common/shellhooks.h"
#include "windows/korvanman_fixture.h"
#include "support/keys.h"

namespace korvan {
// Declared here so the menu test can register the manager's opener itself after the shell's plugs
// have been cleared.
void plug_korvanman();
}

namespace korvan::test {
namespace {

using Window = KorvanmanTest;

// The icon shows the picture of that resource.
bool shows(const QImage& image, const char* resource) {
  // Both sides are rendered at 24 pixels before comparing; a missing resource or an empty image
  // gives false, so two null pictures never count as a match.
  const QIcon want(QString::fromLatin1(resource));
  return !want.isNull() && !image.isNull() && image == want.pixmap(24).toImage();
}
// Renders the icon at the same 24-pixel size as the resource so that the image comparison is like
// for like.
bool shows(const QIcon& icon, const char* resource) { return shows(icon.pixmap(24).toImage(), resource); }

TEST_F(Window, OpensOnTheStoredDirectionAndAnOddCodeIsOutgoing) {
  store("I", 11, sentUbl(), "Kupac");
  store("U", 21, purchaseEnvelope(21), u8s("Đorđević d.o.o."));
  struct Case {
    const char* stored;
    const char* combo;
    const char* ui;
    qint64 listed;
    const char* first;
    const char* second;
    const char* firstIcon;
  };
  // Stored "U" opens on incoming documents; the odd code "X" and an empty code both fall to
  // outgoing, with its buttons and the id-11 row.
  for (const Case& c : {Case{"U", "Ulazni dokumenti", "U", 21, "Prihvati dokument", "Odbij dokument", ":/res/accept.png"},
                        Case{"X", "Izlazni dokumenti", "I", 11, "Otkaži dokument", "Storniraj dokument", ":/res/reject.png"},
                        Case{"", "Izlazni dokumenti", "I", 11, "Otkaži dokument", "Storniraj dokument", ":/res/reject.png"}}) {
    SCOPED_TRACE(c.stored);
    // The direction is written before each open because the window reads it only while opening.
    ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", c.stored, ini));
    MyKORVANMAN* w = open();
    EXPECT_EQ(w->ocmboUI->currentText(), c.combo);
    EXPECT_EQ(w->cUI, c.ui);
    // One invoice of each direction is stored, so whichever direction is shown lists exactly one
    // row.
    ASSERT_EQ(w->oTABELA->rowCount(), 1);
    EXPECT_EQ(rowOf(w, c.listed), 0);
    EXPECT_EQ(w->obOTKAZI_PRIHVATI->text(), u8s(c.first));
    EXPECT_EQ(w->obSTORNIRAJ_ODBIJ->text(), u8s(c.second));
    EXPECT_TRUE(shows(w->obOTKAZI_PRIHVATI->icon(), c.firstIcon));
    EXPECT_TRUE(shows(w->obSTORNIRAJ_ODBIJ->icon(), ":/res/brisi.png"));
    // Each case's window is ended before the next case opens a fresh one on the new stored code.
    w->ZAVRSI(false);
  }
  // After the opens, the config keeps KORVANMAN as the last opened item.
  EXPECT_EQ(GETPRIVATEPROFILESTRING("Config", "POSLEDNJI_KOJI", "", ini), "KORVANMAN");
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

// The menu's opener makes the window as a sub-window of the area, with the
// key and the message for a missing key it is given.
TEST_F(Window, TheMenuOpensItWithItsArguments) {
  store("I", 11, sentUbl(), "K");
  // An empty id list lets the download with a key make its one request and find nothing to fetch.
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[]})")});
  // Only the manager's plug is registered here, so the opener looked up below can only come from
  // plug_korvanman.
  clearShellPlugs();
  plug_korvanman();
  const MenuOpener opener = menuOpener("KORVANMAN");
  ASSERT_TRUE(opener);
  // A real key and an empty key: the empty one must end in the message passed in the arguments,
  // not in a request.
  for (const QString key : {"KLJUC-2", ""}) {
    SCOPED_TRACE(key.toStdString());
    boxes.shown.clear();
    QWidget* sub = opener(MenuContext{mw, area, QApplication::font(), u8s("Upravljanje eFakturama"),
                                      {key, "Poruka bez ključa", "100200300"}});
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(area->activeSubWindow(), sub);
    EXPECT_EQ(sub->windowTitle(), u8s("Upravljanje eFakturama"));
    auto* table = sub->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 1);
    QPushButton* onlyNew = button(sub, "Preuzmi samo nove sa sajta (F2)");
    ASSERT_NE(onlyNew, nullptr);
    onlyNew->click();
    if (key.isEmpty()) {
      EXPECT_EQ(boxes.texts(), QStringList{"Poruka bez ključa"});
    } else {
      // With a key, the single download request carries that key in its ApiKey header.
      ASSERT_EQ(peer.requests().size(), 1);
      EXPECT_EQ(peer.requests()[0].header("ApiKey"), key);
      EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
    }
    sub->close();
  }
  // After both passes there is still one request, so the empty-key pass sent nothing.
  EXPECT_EQ(peer.requests().size(), 1);
  // Plugs are cleared again so later tests do not inherit this registration.
  clearShellPlugs();
}

TEST_F(Window, ButtonsColumnsAndOneOwnerOfF3) {
  MyKORVANMAN* w = open();
  EXPECT_EQ(w->oWND->windowTitle(), u8s("Upravljanje eFakturama"));
  EXPECT_TRUE(shows(w->oWND->windowIcon(), ":/res/promene.png"));
  struct Case {
    QPushButton* b;
    const char* text;
    const char* key;
    const char* icon;
  };
  for (const Case& c : {Case{w->obPREUZMI_NOVE, "Preuzmi samo nove sa sajta (F2)", "F2", ":/res/2levo.png"},
                        Case{w->obPREUZMI_SVE, "Preuzmi SVE sa sajta", "", ":/res/2levo.png"},
                        Case{w->obPREUZMI_PERIOD, "Preuzmi menjane u periodu", "", ":/res/2levo.png"},
                        Case{w->obOSVEZI, "Osveži", "", ":/res/reload.png"},
                        Case{w->obAZU_SEL, "Ažuriraj status (F3)", "F3", ":/res/reload.png"},
                        Case{w->obBRISI, "Briši (F4)", "F4", ":/res/brisi.png"},
                        Case{w->obSALJI_MEJLOM, "Pripremi za slanje mejlom (F8)", "F8", ":/res/mail.png"},
                        Case{w->obCUVAJ, "Sačuvaj u folder (F9)", "F9", ":/res/snimi.png"},
                        Case{w->obPRIK_ORIG_PDF, "Prikaži originalni PDF fajl", "", ":/res/stampa.png"},
                        Case{w->obPRIK_GENE_PDF, "Prikaži generički PDF fajl", "", ":/res/stampa.png"},
                        Case{w->obPRIK_XML, "Prikaži XML fajl", "", ":/res/2desno.png"},
                        Case{w->obPRIK_ATTACH, "Prikaži priloge", "", ":/res/attach.png"}}) {
    ASSERT_NE(c.b, nullptr) << c.text;
    EXPECT_EQ(c.b->text(), u8s(c.text));
    EXPECT_EQ(c.b->shortcut().toString(), c.key) << c.text;
    // The icon is compared by its rendered picture, not by its name.
    EXPECT_TRUE(shows(c.b->icon(), c.icon)) << c.text;
  }
  QStringList captions;
  // Header captions are read in column order, so a moved column fails the list comparison.
  for (int c = 0; c < w->oTABELA->columnCount(); ++c) captions << w->oTABELA->horizontalHeaderItem(c)->text();
  EXPECT_EQ(captions, QStringList({"Status", "Broj\ndokumenta", "Tip\ndokumenta", "Datum\nizdavanja", "Datum\nprometa",
                                   u8s("Datum\ndospeća"), "Iznos", "Komitent"}));
  // The window fits a 1366 x 768 screen below the main window's menu and tool bar.
  EXPECT_LE(w->oWND->minimumSizeHint().width(), 1366);
  // 120 pixels of the 768-pixel height are left for the main window above.
  EXPECT_LE(w->oWND->minimumSizeHint().height(), 768 - 120);
  // No other button of the window answers F3.
  int f3 = 0;
  // The bool comparison adds 0 or 1 for each button in the window's area, counting every F3 owner.
  for (QPushButton* b : w->oDA->findChildren<QPushButton*>()) f3 += b->shortcut() == QKeySequence(Qt::Key_F3);
  EXPECT_EQ(f3, 1);
  ASSERT_TRUE(w->obSLEDECI);
  // obSLEDECI exists but takes no shortcut, so it cannot compete for F3.
  EXPECT_TRUE(w->obSLEDECI->shortcut().isEmpty());
  // F3 as the user presses it reaches the refresh.
  w->oTABELA->setFocus();
  // The key click only reaches the table once it really holds focus.
  ASSERT_TRUE(waitForFocus(w->oTABELA));
  QTest::keyClick(w->oTABELA, Qt::Key_F3);
  // Lets the key's action run before the boxes are read.
  waitForAnimatedClicks();
  // With no row selected the refresh refuses with this text, which proves F3 reached it.
  EXPECT_EQ(boxes.texts(), QStringList{u8s("Nema ništa selektovano!")});
}

TEST_F(Window, FillShowsColoursTagsAndFollowsTheCombo) {
  store("I", 11, sentUbl(), "Prvi");
  store("I", 12, sentUbl(), "Drugi");
  store("I", 13, sentUbl(), "Treci");
  store("U", 21, purchaseEnvelope(21), u8s("Đorđević d.o.o."));
  MyKORVANMAN* w = open();
  ASSERT_EQ(w->oTABELA->rowCount(), 3);
  EXPECT_EQ(rowOf(w, 13), 0);  // highest id first
  EXPECT_EQ(cell(w, 0, "KOMITENT"), "Treci");
  // The stored issue date is shown as day.month.year.
  EXPECT_EQ(cell(w, 0, "DATIZD"), "05.03.2023");
  // Amounts are shown with two decimals and a decimal comma.
  EXPECT_EQ(cell(w, 0, "IZNOS"), "100,00");
  for (int c = 0; c < w->oTABELA->columnCount(); ++c)
    EXPECT_EQ(w->oTABELA->item(0, c)->whatsThis(), w->aTABELA[0].value(LR_RECNO).toString());
  EXPECT_FALSE(w->oTABELA->item(0, 0)->flags() & Qt::ItemIsEditable);
  // aMENJANO maps an id to its change kind: an added one is painted yellow, a changed one salmon,
  // and an unlisted one stays unpainted.
  w->aMENJANO = {{12, EFM_DODAT}, {11, EFM_IZMENJEN}};
  w->obOSVEZI->click();
  EXPECT_EQ(colour(w, 12), QColor("yellow").name());
  EXPECT_EQ(colour(w, 11), QColor("salmon").name());
  EXPECT_EQ(colour(w, 13), "");
  w->ocmboUI->setCurrentIndex(1);
  // Switching the combo to index 1 saves the incoming code "U" at once.
  EXPECT_EQ(iniValue("UI"), "U");
  ASSERT_EQ(w->oTABELA->rowCount(), 1);
  EXPECT_EQ(cell(w, 0, "KOMITENT"), u8s("Đorđević d.o.o."));
  EXPECT_EQ(w->obOTKAZI_PRIHVATI->text(), "Prihvati dokument");
  EXPECT_TRUE(calls().isEmpty()) << "a refill talks to no server";
}

// A refill over a filled table: every cell belongs to its new row, and what
// was selected is gone, as that row may now show another invoice.
TEST_F(Window, ARefillReplacesEveryCellAndForgetsTheSelection) {
  store("I", 11, sentUbl(), "Prvi");
  store("I", 12, sentUbl(), "Drugi");
  MyKORVANMAN* w = open();
  w->aMENJANO = {{12, EFM_DODAT}};
  // The first fill paints 12 yellow, so the refills below can show that no old brush survives.
  w->POPUNI_TABELU();
  ASSERT_EQ(colour(w, 12), QColor("yellow").name());
  // Passes add 13, then 14, and then 0 deletes the top row, which by then is 14.
  for (const int added : {13, 14, 0}) {
    SCOPED_TRACE(added);
    if (added) store("I", added, sentUbl(), QString("Novi %1").arg(added));
    else ASSERT_TRUE(EFMDB_BRISI({}, EfmdbSlog{w->aTABELA[0].value(LR_RECNO).toUInt(), "I", 14}));
    // Selecting 11 before the refill lets the end of the pass check that the selection was
    // dropped.
    select(w, 11);
    // With no changes listed, every cell of the refilled table must have no brush, including the
    // cells that showed 12 in yellow.
    w->aMENJANO.clear();
    w->obOSVEZI->click();
    ASSERT_EQ(w->oTABELA->rowCount(), w->aTABELA.size());
    for (int r = 0; r < w->oTABELA->rowCount(); ++r)
      for (int c = 0; c < w->oTABELA->columnCount(); ++c) {
        const QTableWidgetItem* it = w->oTABELA->item(r, c);
        ASSERT_NE(it, nullptr) << r << "," << c;
        EXPECT_EQ(it->whatsThis(), w->aTABELA[r].value(LR_RECNO).toString()) << r << "," << c;
        EXPECT_EQ(it->background().style(), Qt::NoBrush) << r << "," << c;
      }
    // The newest id tops the list: 13, then 14, and after 14 is deleted, 13 again.
    EXPECT_EQ(cell(w, 0, "KOMITENT"), added ? QString("Novi %1").arg(added) : QString("Novi 13"));
    boxes.shown.clear();
    // A Yes is ready in case a question came; the refusal proves nothing was selected and 11 stays
    // stored.
    boxes.answers = {1};
    w->BRISI();
    EXPECT_EQ(boxes.texts(), QStringList{u8s("Nema ništa selektovano!")});
    EXPECT_TRUE(EFMDB_POSTOJI_INVOICE({}, "I", 11));
  }
}

TEST_F(Window, AStoppedFillKeepsOnlyTheRowsFilled) {
  for (int id = 1; id <= 6; ++id) store("I", id, sentUbl(), "K");
  MyKORVANMAN* w = open();
  ASSERT_EQ(w->oTABELA->rowCount(), 6);
  {
    // The stop holds only inside this block and fires when the progress shows the third record.
    StopAt stop("       3/");
    w->POPUNI_TABELU();
  }
  // Highest id first, the two rows filled before the stop are ids 6 and 5, so row 1 shows D-5.
  EXPECT_EQ(w->oTABELA->rowCount(), 2);
  EXPECT_EQ(w->aTABELA.size(), 2);
  EXPECT_EQ(cell(w, 1, "BRDOK"), "D-5");
}

TEST_F(Window, RefusalsBeforeAnythingIsSent) {
  store("I", 11, sentUbl(), "K");
  store("U", 21, purchaseEnvelope(21), "K");
  struct Case {
    const char* ui;
    bool select;
    const char* key;
    std::function<void(MyKORVANMAN*)> act;
    QStringList shown;
  };
  const QString none = u8s("Nema ništa selektovano!");
  const QString noKey = u8s("Nije unet 'API ključ' u opciji 'Podaci firme'!");
  // Each case refuses for one reason: the wrong direction, no selection, or no key.
  const QList<Case> cases = {
      {"U", true, "K", [](MyKORVANMAN* w) { w->OTKAZI_SEL(false); }, {"Samo IZLAZNI dokumenti mogu da se otkazuju!"}},
      {"U", true, "K", [](MyKORVANMAN* w) { w->OTKAZI_SEL(true); }, {"Samo IZLAZNI dokumenti mogu da se storniraju!"}},
      {"I", true, "K", [](MyKORVANMAN* w) { w->PRIHV_ODBIJ_SEL(true); }, {"Samo ULAZNI dokumenti mogu da se prihvataju!"}},
      {"I", true, "K", [](MyKORVANMAN* w) { w->PRIHV_ODBIJ_SEL(false); }, {"Samo ULAZNI dokumenti mogu da se odbijaju!"}},
      {"I", false, "K", [](MyKORVANMAN* w) { w->OTKAZI_SEL(false); }, {none}},
      {"U", false, "K", [](MyKORVANMAN* w) { w->BRISI(); }, {none}},
      {"I", false, "K", [](MyKORVANMAN* w) { w->PRIK_FAJL(1); }, {none}},
      {"I", false, "K", [](MyKORVANMAN* w) { w->PRIK_ATTACH(); }, {none}},
      {"I", true, "", [](MyKORVANMAN* w) { w->AZU_SEL(); }, {noKey}},
      {"I", true, "", [](MyKORVANMAN* w) { w->OTKAZI_SEL(true); }, {noKey}},
      {"U", true, "", [](MyKORVANMAN* w) { w->PRIHV_ODBIJ_SEL(false); }, {noKey}},
      {"I", true, "", [](MyKORVANMAN* w) { w->PREUZMI_SVE(true); }, {noKey}},
  };
  for (int i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", c.ui, ini));
    // An empty key opens the window without an API key.
    MyKORVANMAN* w = open(c.key);
    // Selects the only row of the chosen direction.
    if (c.select) w->oTABELA->setCurrentCell(0, 1);
    boxes.shown.clear();
    c.act(w);
    EXPECT_EQ(boxes.texts(), c.shown);
    w->ZAVRSI(false);
  }
  // In test mode a cancel without a key also says where the key comes from.
  writeFile(GETAPPPATH() + "TEST.!!!", "");
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", "I", ini));
  MyKORVANMAN* w = open("");
  w->oTABELA->setCurrentCell(0, 1);
  boxes.shown.clear();
  w->OTKAZI_SEL(false);
  EXPECT_EQ(boxes.texts(), QStringList({noKey, "EFM+API_KLJUC"}));
  // No refusal in this test reached the server.
  EXPECT_TRUE(calls().isEmpty());
}

TEST_F(Window, CancelAndStornoSendTheirReasonThenRefresh) {
  store("I", 11, sentUbl(), "K");
  MyKORVANMAN* w = open();
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    select(w, 11);
    const int before = int(peer.requests().size());
    boxes.answers = {1};  // Yes
    Seen seen;
    // The reason holds quotes, so the body check below also proves that they are escaped.
    answerText(u8s("Pogrešan iznos \"A\""), nullptr, nullptr, &seen);
    reverse ? w->obSTORNIRAJ_ODBIJ->click() : w->obOTKAZI_PRIHVATI->click();
    EXPECT_EQ(seen.title, reverse ? "Storniranje dokumenta" : "Otkazivanje dokumenta");
    EXPECT_EQ(seen.labels, QStringList{reverse ? "Razlog storniranja" : "Razlog otkazivanja"});
    EXPECT_TRUE(shows(seen.icon, reverse ? ":/res/brisi.png" : ":/res/reject.png"));
    EXPECT_EQ(boxes.texts().value(0), reverse ? "Da li sigurno stornirate selektovani dokument?"
                                              : "Da li sigurno otkazujete selektovani dokument?");
    boxes.shown.clear();
    // Only this pass's requests are taken: the action, the XML refresh and the status read.
    const QList<PeerRequest> r = peer.requests().mid(before);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].path, reverse ? "/api/publicApi/sales-invoice/storno" : "/api/publicApi/sales-invoice/cancel");
    // The two actions name their comment field differently, stornoComment and cancelComments, and
    // the inner quotes arrive escaped.
    EXPECT_EQ(QString::fromUtf8(r[0].body),
              QString("{\"invoiceId\": 11, \"") + (reverse ? "stornoComment" : "cancelComments") +
                  u8s("\": \"Pogrešan iznos \\\"A\\\"\"}"));
    EXPECT_EQ(r[1].path, "/api/publicApi/sales-invoice/xml");
    EXPECT_EQ(r[1].query, "invoiceId=11");
    EXPECT_EQ(r[2].path, "/api/publicApi/sales-invoice");
  }
  // No to the question sends nothing.
  const int before = int(peer.requests().size());
  // Answer 0 is No.
  boxes.answers = {0};
  w->OTKAZI_SEL(false);
  EXPECT_EQ(peer.requests().size(), before);
}

TEST_F(Window, AFailedRejectKeepsItsReasonAndOffersItAgain) {
  store("U", 21, purchaseEnvelope(21), "K");
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", "U", ini));
  // The first reply fails and the second succeeds, so the first reject fails and the later accept
  // succeeds.
  peer.script("POST", "purchase-invoice/acceptRejectPurchaseInvoice",
              {PeerAnswer::json(R"({"Success":false})"), PeerAnswer::json(R"({"Success":true})")});
  peer.document("purchase", 21, purchaseEnvelope(21));
  MyKORVANMAN* w = open();
  select(w, 21);
  boxes.answers = {1};
  QString offered = "<not asked>";
  Seen seen;
  answerText(u8s("Nije naručeno"), &offered, nullptr, &seen);
  w->obSTORNIRAJ_ODBIJ->click();
  // On the first try no earlier reason exists, so the reason dialog starts empty.
  EXPECT_EQ(offered, "");
  EXPECT_EQ(seen.title, "Odbijanje dokumenta");
  EXPECT_EQ(seen.labels, QStringList{"Razlog odbijanja"});
  EXPECT_TRUE(shows(seen.icon, ":/res/brisi.png"));
  EXPECT_EQ(boxes.texts().value(0), "Da li sigurno odbijate selektovani dokument?");
  // A failed answer is shown with the server's raw reply.
  EXPECT_EQ(boxes.texts().value(1), u8s("Nije uspelo, odgovor servera:\n{\"Success\":false}"));
  QList<PeerRequest> r = peer.requests();
  // Even the failed reject is followed by a refresh of the document.
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(QString::fromUtf8(r[0].body), u8s("{\"invoiceId\": 21, \"accepted\": false, \"comment\": \"Nije naručeno\"}"));
  EXPECT_EQ(r[1].path, "/api/publicApi/purchase-invoice/xml");
  // The second try starts with the reason kept.
  select(w, 21);
  boxes.answers = {1};
  // Cancelling the reason dialog records what it offered: the reason kept from the failed try.
  answerText(std::nullopt, &offered);
  w->PRIHV_ODBIJ_SEL(false);
  EXPECT_EQ(offered, u8s("Nije naručeno"));
  EXPECT_EQ(peer.requests().size(), 3) << "a cancelled reason sends nothing";
  // Accepting asks for no reason and sends an empty comment.
  select(w, 21);
  boxes.answers = {1};
  w->obOTKAZI_PRIHVATI->click();
  r = peer.requests();
  // The accept adds three requests of its own, and its body is the fourth request overall.
  ASSERT_EQ(r.size(), 6);
  EXPECT_EQ(QString::fromUtf8(r[3].body), "{\"invoiceId\": 21, \"accepted\": true, \"comment\": \"\"}");
}

TEST_F(Window, ARefreshWhoseDocumentIsGoneRecordsItInFals) {
  // The row is stored with status Poslato, so the check below can show the 404 leaves it
  // unchanged.
  store("I", 11, sentUbl(), "K", QDate(2023, 3, 5), "Poslato");
  peer.scriptQuery("GET", "sales-invoice/xml", "invoiceId=11",
                   {PeerAnswer::json("Not found UBL file for invoice Id 11", 404)});
  MyKORVANMAN* w = open();
  select(w, 11);
  w->obAZU_SEL->click();
  EXPECT_EQ(boxes.texts(), QStringList{"Ne postoji fajl sa Id 11"});
  // The missing document is recorded as Fals in the store, while the row keeps its status.
  EXPECT_TRUE(EFMDB_JESTE_FALS({}, "I", 11));
  EXPECT_EQ(cell(w, 0, "STATUS"), "Poslato");
  // A served document refreshes the row and marks it changed.
  peer.document("sales", 11, salesEnvelope(11, "Novi kupac"));
  boxes.shown.clear();
  select(w, 11);
  w->AZU_SEL();
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(cell(w, 0, "KOMITENT"), "Novi kupac");
  // Salmon marks the row as changed after the refresh.
  EXPECT_EQ(colour(w, 11), QColor("salmon").name());
}

TEST_F(Window, ShowingFilesWritesThemIntoTmpAndOpensOnlyWhatWasWritten) {
  store("U", 21, purchaseEnvelope(21), u8s("Đorđević d.o.o."));
  store("I", 11, sentUbl(), "K");
  // Embeds base64 content that is not a PDF, so the PDF check must refuse it.
  const QByteArray notPdf = "<Invoice><cbc:EmbeddedDocumentBinaryObject>" + QByteArray("MZ\x90").toBase64() +
                            "</cbc:EmbeddedDocumentBinaryObject></Invoice>";
  store("I", 12, notPdf, "K");
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", "U", ini));
  MyKORVANMAN* w = open();
  const QString tmp = GETAPPPATH() + "TMP/";
  select(w, 21);
  w->obPRIK_ORIG_PDF->click();
  w->obPRIK_GENE_PDF->click();
  w->obPRIK_XML->click();
  // Each of the three buttons hands exactly one written file to the shell.
  ASSERT_EQ(shell.calls.size(), 3);
  EXPECT_EQ(shell.calls[0].target, tmp + "21.pdf");
  EXPECT_EQ(shell.calls[1].target, tmp + "21_generic.pdf");
  EXPECT_EQ(shell.calls[2].target, tmp + "21.xml");
  // The written files hold the document's own PDF, the system's PDF and the XML itself.
  EXPECT_EQ(readFile(tmp + "21.pdf"), ownPdf());
  EXPECT_EQ(readFile(tmp + "21_generic.pdf"), systemPdf());
  EXPECT_EQ(readFile(tmp + "21.xml"), purchaseEnvelope(21));
  EXPECT_TRUE(boxes.shown.isEmpty());

  // A sent row has no system PDF: an earlier file of that name is not opened.
  w->ocmboUI->setCurrentIndex(0);
  // A leftover file of the generic name must not be opened for a sent row.
  writeFile(tmp + "11_generic.pdf", "stale");
  select(w, 11);
  w->obPRIK_GENE_PDF->click();
  EXPECT_EQ(boxes.texts(), QStringList{"Ne postoje podaci za ovu vrstu fajla!"});
  // The shell count stays at 3, so nothing was opened.
  EXPECT_EQ(shell.calls.size(), 3);
  // Content that is no PDF is not handed to the PDF viewer.
  boxes.shown.clear();
  select(w, 12);
  w->obPRIK_ORIG_PDF->click();
  EXPECT_EQ(boxes.texts(), QStringList{u8s("Sadržaj elementa cbc:EmbeddedDocumentBinaryObject nije PDF fajl, ne otvaram ga!")});
  EXPECT_EQ(shell.calls.size(), 3);
  // A double click off the status column asks which file.
  boxes.shown.clear();
  // Answers count buttons from one: 3 picks XML here, as the shell then opens 11.xml.
  boxes.answers = {3};
  select(w, 11);
  w->DBL_KLIK(rowOf(w, 11), 1);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].text, "Izaberite fajl");
  EXPECT_EQ(boxes.shown[0].buttons, QStringList({"Originalni PDF", u8s("Generički PDF"), "XML", "Odustani"}));
  ASSERT_EQ(shell.calls.size(), 4);
  EXPECT_EQ(shell.calls[3].target, tmp + "11.xml");
  // On the status column it offers the operations of the direction.
  boxes.shown.clear();
  // Here 3 is the third button, Odustani, so nothing runs.
  boxes.answers = {3};
  w->DBL_KLIK(rowOf(w, 11), 0);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].text, "Izaberite opciju");
  EXPECT_EQ(boxes.shown[0].buttons, QStringList({u8s("Otkaži dokument"), "Storniraj dokument", "Odustani"}));
}

TEST_F(Window, AttachmentsWithANameAreListedReadOnly) {
  store("U", 21, purchaseEnvelope(21), "K");
  store("U", 22, "<Invoice><cbc:EmbeddedDocumentBinaryObject>QQ==</cbc:EmbeddedDocumentBinaryObject></Invoice>", "K");
  ASSERT_TRUE(WRITEPRIVATEPROFILESTRING("KorvanMan", "UI", "U", ini));
  MyKORVANMAN* w = open();
  // Invoice 21 lists two named attachments, one with a path-like name; invoice 22 embeds an object
  // without a name, so it lists none.
  for (const auto& [id, names] : QList<QPair<qint64, QStringList>>{{21, {"racun.pdf", "..\\..\\ugovor.pdf"}}, {22, {}}}) {
    SCOPED_TRACE(id);
    select(w, id);
    QStringList shown;
    bool addable = true;
    whenModal([&](QWidget* d) {
      auto* t = d->findChild<QTableWidget*>();
      for (int r = 0; t && r < t->rowCount(); ++r) shown << (t->item(r, 0) ? t->item(r, 0)->text() : "");
      // Stays true if an Add button exists or no Close button does; expecting false proves a
      // read-only dialog that can be closed.
      addable = button(d, "Dodaj (F2)") != nullptr || button(d, "Zatvori") == nullptr;
      // Rejecting closes the modal so that the click returns.
      qobject_cast<QDialog*>(d)->reject();
    });
    w->obPRIK_ATTACH->click();
    EXPECT_EQ(shown.size(), names.size()) << shown.join("|").toStdString();
    for (const QString& n : names) EXPECT_TRUE(shown.join("|").contains(n)) << n.toStdString();
    EXPECT_FALSE(addable);
  }
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  // The path-like name wrote nothing named ugovor.pdf into the test folder.
  EXPECT_FALSE(QFile::exists(dir.filePath("ugovor.pdf")));
  // A document that does not parse shows its error and no dialog.
  store("U", 23, "<Invoice><cbc:ID>", "K");
  // Refills so that the new row can be selected.
  w->POPUNI_TABELU();
  select(w, 23);
  w->PRIK_ATTACH();
  EXPECT_EQ(boxes.texts(), QStringList{u8s("Greška pri parsiranju XML fajla:          4")});
  // The parse error leaves no modal dialog behind.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Window, DeletingAsksAndRemovesOnlyTheLocalRow) {
  store("I", 11, sentUbl(), "K");
  store("I", 12, sentUbl(), "K");
  MyKORVANMAN* w = open();
  select(w, 12);
  // Answering No keeps both rows.
  boxes.answers = {0};
  w->obBRISI->click();
  EXPECT_EQ(w->oTABELA->rowCount(), 2);
  select(w, 12);
  boxes.answers = {1};
  w->obBRISI->click();
  // Both tries asked the same question.
  EXPECT_EQ(boxes.texts(), QStringList({u8s("Da li sigurno brišete selektovanu stavku?"),
                                        u8s("Da li sigurno brišete selektovanu stavku?")}));
  ASSERT_EQ(w->oTABELA->rowCount(), 1);
  EXPECT_EQ(rowOf(w, 11), 0);
  EXPECT_FALSE(EFMDB_POSTOJI_INVOICE({}, "I", 12));
  // Deleting touches only the local store and makes no server call.
  EXPECT_TRUE(calls().isEmpty());
}

}  // namespace
}  // namespace korvan::test
