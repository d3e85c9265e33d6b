/*
 * Fuzz targets that each take one raw byte input and drive a parser or engine of the program
 * through its reads and writes, catching the engine's own damage errors and calling std::abort
 * only when an invariant breaks. Two invariants are checked: a table walk must not meet more
 * records than the table holds, and the clipboard view must close every mark it opens. targets()
 * lists the entry points by name, and target() finds one by that name or returns nullptr. The
 * table target takes a packed input that packTable builds and unpack splits, so the two must keep
 * the same layout.
 */
#include "targets.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

#include "common/dbf/dbferror.h"
#include "common/dbf/table.h"
#include "common/money.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "einvoice/curlcall.h"
#include "einvoice/libefm2.h"
#include "einvoice/ublwriter.h"
#include "einvoice/xmlliteral.h"
#include "platform/ini.h"
#include "windows/izclip_extract.h"

namespace korvan::fuzz {
namespace {

// True only when the file opened and every byte was written, so a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Splits a packed input; false when it is too short to hold a dbf.
bool unpack(const QByteArray& in, QByteArray* dbf, QByteArray* cdx, QByteArray* memo) {
  qsizetype at = 0;
  // Each part is a 4-byte little-endian length and then that many bytes; for example, 03 00 00 00
  // 'a' 'b' 'c' yields "abc" and moves at forward by 7.
  auto take = [&](QByteArray* out) {
    if (in.size() - at < 4) return false;
    const uint32_t n = qFromLittleEndian<uint32_t>(reinterpret_cast<const uchar*>(in.constData() + at));
    at += 4;
    // The check runs after at has passed the prefix, so the remaining count is never negative, and
    // a length larger than what is left rejects the part.
    if (n > uint32_t(in.size() - at)) return false;
    *out = in.mid(at, n);
    at += n;
    return true;
  };
  if (!take(dbf) || dbf->isEmpty()) return false;
  // A missing or truncated cdx part still leaves a usable input holding only the dbf.
  if (!take(cdx)) return true;
  *memo = in.mid(at);
  return true;
}

void readAll(dbf::Table& t) {
  // Field numbers are 1-based; each value is read only to exercise its decoder.
  for (int i = 1; i <= t.fieldCount(); ++i) t.value(i);
}

// A walk that meets more records than the table holds is going round in
// circles: that is a finding, not a damage error.
void walk(dbf::Table& t) {
  // The bound allows one extra step; with 3 records, the abort fires once n reaches 5.
  const qint64 most = qint64(t.recCount()) + 1;
  t.top();
  for (qint64 n = 0; !t.eof(); ++n) {
    if (n > most) std::abort();
    readAll(t);
    t.skip(1);
  }
  t.bottom();
  for (qint64 n = 0; !t.bof(); ++n) {
    if (n > most) std::abort();
    t.skip(-1);
  }
}

void table(const QByteArray& input) {
  QByteArray dbf, cdx, memo;
  if (!unpack(input, &dbf, &cdx, &memo)) return;
  // The folder lives across runs, so files left by the previous input are removed first; otherwise
  // an old cdx or fpt would be paired with this dbf.
  static QTemporaryDir dir;
  const QString base = dir.path() + "/t";
  for (const char* ext : {".dbf", ".cdx", ".fpt"}) QFile::remove(base + ext);
  writeFile(base + ".dbf", dbf);
  if (!cdx.isEmpty()) writeFile(base + ".cdx", cdx);
  if (!memo.isEmpty()) writeFile(base + ".fpt", memo);
  try {
    auto t = dbf::Table::open(base, true);
    if (!t) return;
    const int tags = t->tagCount();
    // The loop covers order 0 and at most seven tags, and each order has its own catch, so a
    // damaged tag does not stop the rest.
    for (int order = 0; order <= tags && order < 8; ++order) {
      try {
        t->setOrder(order);
        walk(*t);
        if (order > 0) {
          // Seeks run only under a tag order, once with a one-letter key and once with an empty
          // key.
          t->seek(QStringLiteral("A"), true);
          t->seek(QString(), true);
        }
      } catch (const dbf::DbfError&) {
      }
    }
    // Changes go to this scratch copy only: append, write every field, memos included.
    t->setOrder(0);
    if (t->appendBlank()) {
      for (int i = 1; i <= t->fieldCount(); ++i) {
        try {
          const char type = t->field(i).type;
          // The value is picked by field type: 12.5 for N, true for L, and text with non-ASCII
          // letters for any other type; a rejected put is caught for that field alone.
          t->put(i, type == 'N' ? QVariant(12.5) : type == 'L' ? QVariant(true) : QVariant(QStringLiteral("Šđ 1")));
        } catch (const dbf::DbfError&) {
        }
      }
      t->flush();
    }
  } catch (const dbf::DbfError&) {
  }
}

void ini(const QByteArray& input) {
  platform::IniText t(input);
  // The empty name is tried too, so lookups of a section with no name are exercised.
  const QList<QByteArray> names = {"Config", "Firma", "", "A"};
  for (const QByteArray& s : names) {
    t.hasSection(s);
    for (const QByteArray& k : t.keys(s)) t.value(s, k);
  }
  t.setValue("Config", "K", "1");
  t.removeKey("Firma", "API_KLJUC");
  t.removeSection("A");
  t.bytes();
}

void xml(const QByteArray& input) {
  XmlLiteralDoc doc;
  if (doc.parse(input) != 0) return;
  for (const QStringList& path : {QStringList{"cbc:ID"},
                                  QStringList{"cac:AccountingCustomerParty", "cbc:RegistrationName"},
                                  QStringList{"env:Envelope", "cac:Party", "cbc:RegistrationName"},
                                  QStringList{"cac:AdditionalDocumentReference", "cbc:EmbeddedDocumentBinaryObject"}}) {
    // Each path is queried twice with different flags, the second time with the extra argument
    // "filename".
    XML_UZMI(path, doc, true, false, true);
    XML_UZMI(path, doc, true, true, false, QStringLiteral("filename"));
  }
  for (const XmlElement& e : doc.elements()) XML_DECODE_REFS(e.text);
}

void json(const QByteArray& input) {
  const std::optional<QJsonValue> v = EFM_JSON_DECODE(input);
  if (!v) return;
  // What the answer readers look at: fields of an object, elements of a list.
  const QJsonObject o = v->toObject();
  // A value that is not an object gives an empty object here, so each lookup is still made;
  // toArray below behaves the same way.
  for (const char* k : {"InvoiceId", "Status", "SalesInvoiceId", "Message", "ErrorCode"}) o.value(QLatin1String(k)).toVariant();
  for (const QJsonValue& e : v->toArray()) e.toObject().value(QLatin1String("Status")).toString();
}

void numbers(const QByteArray& input) {
  // The first line is a picture, the rest the text to read.
  const qsizetype nl = input.indexOf('\n');
  // With no newline the picture is empty and the whole input is the text; "99.9\n12" gives the
  // picture "99.9" and the text "12".
  const QString picture = QString::fromUtf8(input.left(nl < 0 ? 0 : nl));
  const QString text = QString::fromUtf8(nl < 0 ? input : input.mid(nl + 1));
  for (double v : {VAL(text), E2VAL(text), XVAL(text), INTELI_VAL(text), INTELI_VAL(text, true)}) {
    TRANSFORM(v, picture);
    // The width follows the text length but is clamped to 1..400.
    STR(v, int(std::clamp<qsizetype>(text.size(), 1, 400)));
    BEZ_DECIM(v, picture);
  }
  PICTURE_OVERFLOW(text);
  FORMULA_ERROR(text);
  // len falls in 0..63 and dec in 0..31; for the text "A5", 'A' (65) gives len 1 and '5' (53)
  // gives dec 21.
  const int len = text.isEmpty() ? 0 : text.at(0).unicode() % 64, dec = text.size() > 1 ? text.at(1).unicode() % 32 : 0;
  for (double v : {VAL(text), INTELI_VAL(text)}) {
    // dec - 4 ranges over -4..27, so negative place counts are exercised as well.
    ROUND(v, dec - 4);
    UBL_AMOUNT(v);
  }
  FORMIRAJ_PICT(len, dec, true, true);
  FORMIRAJ_PICT(len, dec, false);
}

}  // namespace

// Clipboard extraction: the lines before the first line "--" are position
// texts of the fields in order (empty for none), the rest is the pasted text.
void clip(const QByteArray& input) {
  const QString all = QString::fromUtf8(input);
  const qsizetype split = all.indexOf(QStringLiteral("\n--\n"));
  const QString head = split < 0 ? all : all.left(split);
  // The 4 characters of the separator are skipped; with no separator, the text stays empty.
  const QString text = split < 0 ? QString() : all.mid(split + 4);
  QList<QPair<QString, QString>> positions;
  const QStringList given = head.split(QLatin1Char('\n'));
  // Lines beyond the field list are ignored, and fields past the last given line get no position.
  for (qsizetype i = 0; i < given.size() && i < izclip::fields().size(); ++i)
    positions.append({QString::fromLatin1(izclip::fields()[i].key), given[i]});
  const QList<izclip::Range> ranges = izclip::rangesOf(positions);
  const QStringList lines = izclip::linesOf(text);
  izclip::extractValues(lines, ranges);
  // Every mark the view opens it closes.
  const QString view = izclip::markedView(lines, ranges);
  if (view.count(QStringLiteral("<u><b>")) != view.count(QStringLiteral("</b></u>"))) std::abort();
  QStringList validation;
  for (const izclip::Range& r : ranges)
    if (izclip::fieldOf(r.key)->item) validation << r.key;
  for (const auto& row : izclip::itemRows(lines, ranges, validation))
    for (const QString& v : row) VISE_INTELI_VAL(v);
  // Offsets include the end and five past it, so lookups outside the text are exercised.
  for (qsizetype p : {qsizetype(0), text.size() / 2, text.size(), text.size() + 5}) izclip::cellAt(text, p);
}

const QList<Target>& targets() {
  static const QList<Target> all = {
      {"table", table}, {"ini", ini}, {"xml", xml}, {"json", json}, {"numbers", numbers},
      {"clip", clip}};
  return all;
}

const Target* target(const QString& name) {
  for (const Target& t : targets())
    if (name == QLatin1String(t.name)) return &t;
  return nullptr;
}

// Inverse of unpack: the dbf and cdx parts each get a 4-byte little-endian length, and the memo is
// appended bare.
QByteArray packTable(const QByteArray& dbf, const QByteArray& cdx, const QByteArray& memo) {
  QByteArray out;
  auto put = [&out](const QByteArray& b) {
    uchar n[4];
    qToLittleEndian(uint32_t(b.size()), n);
    out.append(reinterpret_cast<const char*>(n), 4);
    out += b;
  };
  put(dbf);
  put(cdx);
  out += memo;
  return out;
}

}  // namespace korvan::fuzz
