/*
 * Turns attachment files into base64 text and tells an attachment's type from its leading bytes
 * rather than its name. CSV is the exception: it needs the .csv ending and no zero byte.
 * ATTACH_SAFE_NAME keeps only the last path component and refuses empty names, dot names and
 * control characters.
 */
#include "einvoice/attachment.h"

#include <QFile>
#include <QFileInfo>

#include "common/base64.h"

namespace korvan {
namespace {

bool isZip(const QByteArray& b) { return b.startsWith(QByteArray("PK\x03\x04", 4)); }

// An OpenDocument spreadsheet stores the uncompressed entry "mimetype" first.
bool isOds(const QByteArray& b) {
  // A zip local file header is 30 bytes, so the first entry's name starts at 30. After the 8
  // letters of "mimetype", that entry's stored content starts at 38.
  return isZip(b) && b.mid(30, 8) == "mimetype" &&
         b.mid(38, 46) == "application/vnd.oasis.opendocument.spreadsheet";
}

// An Office Open XML workbook names "[Content_Types].xml" and its "xl/" parts
// in the zip directory, which is never compressed.
bool isXlsx(const QByteArray& b) {
  return isZip(b) && b.contains("[Content_Types].xml") && b.contains("xl/workbook");
}

}  // namespace

bool ATTACH_FROM_FILE(const QString& path, AttachEntry& entry) {
  QByteArray encoded;
  if (!fileBase64(path, &encoded)) return false;
  entry.name = QFileInfo(path).fileName();
  entry.content = QString::fromLatin1(encoded);
  entry.path = path;
  return true;
}

QString ATTACH_MIME(const QString& name, const QByteArray& bytes) {
  // The PDF marker is searched for in the first 1024 bytes, so a file with a few bytes before the
  // marker still counts as PDF.
  if (bytes.left(1024).contains("%PDF-")) return QStringLiteral("application/pdf");
  if (bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return QStringLiteral("image/png");
  if (bytes.startsWith(QByteArray("\xff\xd8\xff", 3))) return QStringLiteral("image/jpeg");
  if (isOds(bytes)) return QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");
  if (isXlsx(bytes))
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && !bytes.contains('\0'))
    return QStringLiteral("text/csv");
  return QString();
}

QString ATTACH_TYPES() { return QStringLiteral("PDF, PNG, JPEG, CSV, XLSX, ODS"); }

QString ATTACH_SAFE_NAME(const QString& name) {
  // Both kinds of separator are cut, so Windows and Unix paths both give their base name. With
  // neither, cut is -1 and mid(0) keeps the whole name.
  const int cut = qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  const QString base = name.mid(cut + 1);
  if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) return QString();
  for (const QChar c : base)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
      return QString();
  return base;
}

}  // namespace korvan
