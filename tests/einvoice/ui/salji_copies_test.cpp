// Two copies of the program sending at once against a system that answers a
// repeated request id with its first answer: from two machines (two program
// folders, one API key) and from one program folder on a shared disk. Every
// invoice is registered once, and every stored row is its own. The copies
// are this test program started again on a child test.
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "common/dbf/workarea.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/ui/invoicesend.h"
#include "einvoice/salji_fixture.h"
#include "support/child.h"

namespace korvan::test {
namespace {

constexpr int kPerCopy = 20;
const QString kGreen = QString::fromUtf8("XML fajl je uspešno registrovan.");

QString number(const QString& who, int i) { return QStringLiteral("R-%1-%2").arg(who).arg(i); }

QByteArray document(const QString& no) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Invoice>\r\n<cbc:ID>" + no.toUtf8() +
         "</cbc:ID>\r\n<cbc:IssueDate>2024-03-05</cbc:IssueDate>\r\n</Invoice>\r\n";
}

// One copy: sends COUNT invoices of its own (numbers R-WHO-1...) from the
// program folder APP, each through both dialogs into the store, starting
// when GO exists.
TEST(SaljiCopyChild, DISABLED_Sends) {
  if (!isChild()) GTEST_SKIP();
  ScriptedPresenter boxes;
  SET_APPPATH(qEnvironmentVariable("APP"));
  EFM_SET_LIMITS({10, 60});
  const QString who = qEnvironmentVariable("WHO");
  const QString docs = GETAPPPATH() + QStringLiteral("docs-") + who;
  ASSERT_TRUE(QDir().mkpath(docs));
  touch(qEnvironmentVariable("READY"));
  waitForFile(qEnvironmentVariable("GO"));
  for (int i = 1; i <= kPerCopy; ++i) {
    SCOPED_TRACE(i);
    MyERACUN record;
    record.cBRDOK = number(who, i);
    record.cKOMIT_NAZIV = QStringLiteral("Kupac ") + who;
    record.dDATUM_IZDAVANJA = QDate(2024, 3, 5);
    record.WZA_UPLATU = 100 + i;
    record.cFN_XML_FULL = docs + u'/' + record.cBRDOK + QStringLiteral(".xml");
    QFile f(record.cFN_XML_FULL);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(document(record.cBRDOK));
    f.close();
    QString text;
    confirm();
    finishStatus([&text](QDialog* d) { text = d->findChild<QLabel*>(QStringLiteral("text"))->text(); });
    EXPECT_TRUE(ERACUNI_SALJI(nullptr, QApplication::font(), record, efmAccount(QStringLiteral("zajednicki"), false),
                              {}, {}, recordInStore(record)));
    EXPECT_EQ(text, kGreen);
  }
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

class SendCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    peer.keepInvoices();
  }
  void TearDown() override {
    dbf::closeAllAreas();
    SET_APPPATH(previous);
  }

  // Runs copy a from folders[0] and copy b from folders[1], started together.
  void sendFrom(const QStringList& folders) {
    const QString go = root.filePath(QStringLiteral("go"));
    QList<qint64> copies;
    for (int k = 0; k < 2; ++k) {
      const QString who = k == 0 ? QStringLiteral("a") : QStringLiteral("b");
      const QString ready = root.filePath(QStringLiteral("ready-") + who);
      QDir().mkpath(folders[k]);
      copies << startChild(QStringLiteral("SaljiCopyChild.DISABLED_Sends"),
                           {"APP=" + folders[k], "WHO=" + who, "READY=" + ready, "GO=" + go});
      waitForFile(ready);
      ASSERT_TRUE(QFileInfo::exists(ready));
    }
    touch(go);
    for (qint64 copy : copies) EXPECT_EQ(waitChild(copy, 240000), 0);
  }

  // Every invoice of both copies registered once, with its own document,
  // each from one upload with an id of its own.
  void expectRegisteredOnce() {
    QSet<QString> numbers;
    for (const QString& who : {QStringLiteral("a"), QStringLiteral("b")})
      for (int i = 1; i <= kPerCopy; ++i) numbers.insert(number(who, i));
    const QList<PeerInvoice> got = peer.registered();
    QSet<QString> seen, requestIds;
    for (const PeerInvoice& inv : got) {
      SCOPED_TRACE(inv.number.toStdString());
      EXPECT_TRUE(numbers.contains(inv.number));
      EXPECT_FALSE(seen.contains(inv.number)) << "registered twice";
      EXPECT_EQ(inv.document, document(inv.number));
      seen.insert(inv.number);
      requestIds.insert(inv.requestId);
      byId.insert(inv.id, inv.number);
    }
    EXPECT_EQ(seen, numbers);
    EXPECT_EQ(requestIds.size(), got.size());
    EXPECT_EQ(requestsTo(peer, QStringLiteral("sales-invoice/ubl/upload")).size(), 2 * kPerCopy)
        << "no invoice went out twice";
  }

  // The store of the folder holds the rows of the copies that sent from it,
  // each under the id the system gave its own document.
  void expectStore(const QString& folder, const QStringList& copies) {
    SCOPED_TRACE(folder.toStdString());
    SET_APPPATH(folder);
    QSet<QString> want;
    for (const QString& who : copies)
      for (int i = 1; i <= kPerCopy; ++i) want.insert(number(who, i));
    QSet<QString> have;
    for (const QVariantList& row : efmdbRows(QStringLiteral("I"))) {
      const qint64 id = row[LR_ID].toLongLong();
      const QString no = row[LR_BRDOK].toString();
      SCOPED_TRACE(no.toStdString());
      EXPECT_EQ(byId.value(id), no) << "the row of id " << id << " holds another invoice";
      EXPECT_FALSE(have.contains(no)) << "two rows";
      have.insert(no);
      QString xml;
      EXPECT_TRUE(EFMDB_UZMI_IZ_BAZE({}, row[LR_RECNO].toUInt(), nullptr, &xml, nullptr, nullptr));
      EXPECT_EQ(xml.toUtf8(), document(no));
    }
    EXPECT_EQ(have, want);
  }

  QTemporaryDir root;
  Peer peer;
  QMap<qint64, QString> byId;  // the system's ids and the numbers registered under them
  QString previous = GETAPPPATH();
};

TEST_F(SendCopiesTest, TwoMachinesWithOneKeyRegisterAndRecordEveryInvoiceOnce) {
  const QStringList folders = {root.filePath(QStringLiteral("masina-a")), root.filePath(QStringLiteral("masina-b"))};
  sendFrom(folders);
  expectRegisteredOnce();
  expectStore(folders[0], {QStringLiteral("a")});
  expectStore(folders[1], {QStringLiteral("b")});
}

TEST_F(SendCopiesTest, TwoUsersOfOneProgramFolderRegisterAndRecordEveryInvoiceOnce) {
  const QString shared = root.filePath(QStringLiteral("zajednicki disk/Korvan"));
  sendFrom({shared, shared});
  expectRegisteredOnce();
  expectStore(shared, {QStringLiteral("a"), QStringLiteral("b")});
}

}  // namespace
}  // namespace korvan::test
