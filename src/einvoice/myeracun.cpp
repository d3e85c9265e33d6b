/*
 * Writes the outgoing e-invoice record to its UBL file, copies the PDF and the document into a
 * folder, and checks the parties' numbers before a document is made. PisiXML derives the XML name
 * from the PDF path and hands the record to writeUblDocument, which loads the PDF, validates with
 * UBL_PROVERI and saves the pieces atomically. KOPIRAJ copies the file named by cFN_XML_FULL, the
 * name PisiXML sets.
 */
#include "einvoice/myeracun.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "common/base64.h"
#include "common/desktop.h"
#include "common/files.h"
#include "common/msg.h"
#include "einvoice/ublwriter.h"
#include "platform/savefile.h"

namespace korvan {
QStringList AERACUNI_POSREDNIK() {
  return {QStringLiteral("Ministarstvo finansija"), QStringLiteral("Privatni posrednik")};
}

QString writeUblDocument(MyERACUN& r, bool withPdf) {
  if (withPdf) {
    // The PDF's Base64 lands in the record before the checks run, so it stays there even when
    // UBL_PROVERI refuses the record.
    if (!fileBase64(r.cFN_PDF_FULL, &r.cBASE64_PDF))
      return QString::fromUtf8("Greška pri čitanju PDF fajla!\n%1\nXML fajl nije napravljen.").arg(r.cFN_PDF_FULL);
  }
  if (const QString problem = UBL_PROVERI(r); !problem.isEmpty()) return problem;
  // Written beside the old document and renamed over it: a failed write keeps the old one.
  if (!platform::saveFileAtomically(r.cFN_XML_FULL, UBL_DOCUMENT_PIECES(r), nullptr, platform::DiskSync::NoDiskSync))
    return QString::fromUtf8("Greška pri kreiranju XML fajla!\n%1\nProverite da li neko već pravi ovaj eRačun!")
        .arg(r.cFN_XML_FULL);
  return QString();
}

bool MyERACUN::PisiXML() {
  cFN_XML_FULL = UBL_XML_NAME(cFN_PDF_FULL);
  const QString problem = writeUblDocument(*this, QFileInfo(cFN_PDF_FULL).isFile());
  // An empty problem gives true; otherwise the result of MSG after the problem is shown.
  return problem.isEmpty() || MSG(problem);
}

bool MyERACUN::KOPIRAJ(const QString& folder, bool neOtvaraj) {
  bool ok = true;
  // A missing PDF is skipped, but the XML is always copied; the first failure skips the rest.
  if (QFileInfo(cFN_PDF_FULL).isFile()) ok = KOPI_FAJL(folder, cFN_PDF_FULL);
  if (ok) ok = KOPI_FAJL(folder, cFN_XML_FULL);
  if (!ok) return MSG(QString::fromUtf8("Greška pri kopiranju u folder:\n") + folder);
  // The folder is opened only after every copy succeeded.
  if (!neOtvaraj) openOnDesktop(folder.trimmed());
  return true;
}

bool MyERACUN::PretKontrola() {
  QStringList lines;
  if (cFIRMA_PIB.isEmpty()) lines << QString::fromUtf8("Nije unet PIB firme");
  if (cFIRMA_MATBROJ.isEmpty()) lines << QString::fromUtf8("Nije unet MATIČNI BROJ firme");
  if (cKOMIT_PIB.isEmpty()) lines << QString::fromUtf8("Nije unet PIB kupca");
  if (cKOMIT_MATBROJ.isEmpty()) lines << QString::fromUtf8("Nije unet MATIČNI BROJ kupca");
  // The JBKJS and contract lines are listed whenever those fields are empty, for any buyer.
  if (cKOMIT_JBKJS.isEmpty())
    lines << QString::fromUtf8(
        "Za javna preduzeća: Nije unet JBKJS kupca (unosi se u 'Dodatnim podacima', kod matičnih podataka kupca)");
  if (cUGOVOR.isEmpty())
    lines << QString::fromUtf8(
        "Za javna preduzeća: Nije unet UGOVOR kupca (unosi se u 'Dodatnim podacima', kod matičnih podataka kupca)");
  // With nothing missing there is no question; otherwise the user's answer decides.
  if (lines.isEmpty()) return true;
  QString text = QString::fromUtf8("Moguće greške koje će Vam vratiti sajt pri pokušaju slanja eRačuna:");
  for (const QString& l : lines) text += '\n' + l;
  text += QString::fromUtf8("\nDa li sigurno želite da napravite eRačun?");
  return MSGYESNO(text);
}

bool KOPI_FAJL(const QString& folder, const QString& file) {
  QString dir = folder;
  if (!dir.endsWith('/') && !dir.endsWith('\\')) dir += '/';
  QFile src(file);
  if (!src.open(QIODevice::ReadOnly)) return false;
  const QString target = dir + QFileInfo(file).fileName();
  // Opening the target with Truncate would empty a file copied onto itself, so the same absolute
  // path counts as already done.
  if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) return true;
  QFile dst(target);
  if (!dst.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const qint64 copied = copyBlocks(src, dst, 1 << 20);
  // Taken from the source and stamped on the target after its close, by reopening it.
  const QDateTime modified = QFileInfo(file).lastModified();
  dst.close();
  if (copied < 0 || dst.error() != QFileDevice::NoError) return false;
  QFile stamp(target);
  if (stamp.open(QIODevice::ReadWrite)) stamp.setFileTime(modified, QFileDevice::FileModificationTime);
  // A short copy returns false, even though the target stays written.
  return copied == src.size();
}

}  // namespace korvan
