// One user's way through the manager against the peer: folders set in
// "Podešavanja aplikacije", the invoices downloaded (all, by period, only
// new) and coloured, an operation, a file shown, a row deleted, a period
// saved and one invoice prepared for mail.
#include <QDirIterator>

#include "settings/podesapp.h"
#include "support/scriptedfiledialogs.h"
#include "ui/windlg.h"
#include "windows/korvanman_fixture.h"

namespace korvan::test {
namespace {

using Flow = KorvanmanTest;

QStringList files(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

TEST_F(Flow, DownloadActViewDeleteSaveAndMail) {
  // The two folders, one chosen with the folder dialog, one typed.
  const QString mail = dir.filePath("mejl"), archive = dir.filePath("arhiva");
  {
    ScriptedFileDialogs folders;
    folders.answers = {{mail}};
    boxes.answers = {1};  // "Izbor foldera?"
    whenActive([&](QWidget* d) {
      button(d, "Izbor foldera")->click();
      d->findChild<QLineEdit*>("EDIT_2_2_1")->setText(archive);
      button(d, "Ok")->click();
    });
    PODESAPP(QApplication::font());
  }
  ASSERT_EQ(G_CFOLDER_SALJI_MEJLOM(), mail);
  ASSERT_EQ(G_CFOLDER_CUVANJE(), archive);

  peer.script("POST", "sales-invoice/ids",
              {PeerAnswer::json(R"({"SalesInvoiceIds":[101,102]})"),
               PeerAnswer::json(R"({"SalesInvoiceIds":[101,102,103]})")});
  peer.changes("sales", QDate(2024, 3, 9), {PeerAnswer::json(R"([{"SalesInvoiceId":102}])")});
  for (qint64 id : {101, 102, 103}) peer.document("sales", id, salesEnvelope(id, "Kupac d.o.o."));
  MyKORVANMAN* w = open();
  ASSERT_EQ(w->oTABELA->rowCount(), 0);

  // All: both new, yellow.
  boxes.shown.clear();
  boxes.answers = {1};
  w->obPREUZMI_SVE->click();
  ASSERT_EQ(w->oTABELA->rowCount(), 2);
  EXPECT_EQ(colour(w, 101), QColor("yellow").name());
  EXPECT_EQ(colour(w, 102), QColor("yellow").name());
  // Yesterday 102 changed its buyer: salmon now; the marks start afresh.
  peer.document("sales", 102, salesEnvelope(102, "Kupac Novi"));
  answerDates(QDate(2024, 3, 9), QDate(2024, 3, 9));
  w->obPREUZMI_PERIOD->click();
  EXPECT_EQ(colour(w, 102), QColor("salmon").name());
  EXPECT_EQ(colour(w, 101), "");
  EXPECT_EQ(iniValue("POSL_DAT2"), "09.03.2024");
  // Only new: 103 alone.
  const int before = int(peer.requests().size());
  w->obPREUZMI_NOVE->click();
  QList<qint64> fetched;
  for (const PeerRequest& r : peer.requests().mid(before))
    if (r.path.endsWith("/xml")) fetched << r.queryValue("invoiceId").toLongLong();
  EXPECT_EQ(fetched, QList<qint64>{103});
  ASSERT_EQ(w->oTABELA->rowCount(), 3);
  EXPECT_EQ(colour(w, 103), QColor("yellow").name());

  // Storno of 101 with a reason, then its refresh.
  select(w, 101);
  boxes.answers = {1};
  answerText(u8s("Greška u ceni"));
  w->obSTORNIRAJ_ODBIJ->click();
  EXPECT_EQ(peer.requests().at(peer.requests().size() - 3).path, "/api/publicApi/sales-invoice/storno");
  // Its system PDF.
  select(w, 101);
  w->obPRIK_GENE_PDF->click();
  ASSERT_EQ(shell.calls.size(), 1);
  EXPECT_EQ(readFile(shell.calls[0].target), systemPdf());
  // 103 goes from the list.
  select(w, 103);
  boxes.answers = {1};
  w->obBRISI->click();
  EXPECT_EQ(w->oTABELA->rowCount(), 2);
  EXPECT_EQ(rowOf(w, 103), -1);

  // The period of their issue date saved, then 102 prepared for mail.
  answerDates(QDate(2024, 3, 1), QDate(2024, 3, 1));
  w->obCUVAJ->click();
  // The served envelopes embed no PDF of their own: the system's PDF and the XML.
  EXPECT_EQ(files(archive), QStringList({"IZLAZNI/2024-03-01/101 Kupac d.o.o..xml",
                                         "IZLAZNI/2024-03-01/101_generic Kupac d.o.o..pdf",
                                         "IZLAZNI/2024-03-01/102 Kupac Novi.xml",
                                         "IZLAZNI/2024-03-01/102_generic Kupac Novi.pdf"}));
  select(w, 102);
  w->obSALJI_MEJLOM->click();
  EXPECT_EQ(files(mail), QStringList({"IZLAZNI/2024-03-01/102 Kupac Novi.xml",
                                      "IZLAZNI/2024-03-01/102_generic Kupac Novi.pdf"}));
  ASSERT_EQ(shell.calls.size(), 2);
  EXPECT_EQ(shell.calls[1].target, mail + "/IZLAZNI/2024-03-01");
  EXPECT_EQ(boxes.texts().last(), u8s("Ulazni i izlazni dokumenti su sačuvani u folderu\n") + archive);
}

}  // namespace
}  // namespace korvan::test
