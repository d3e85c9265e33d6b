/*
 * Turns store rows and e-invoice system answers into plain values for the manager window, with no
 * widgets: the direction code, a row's cells and colour, the ids and change lists read from JSON,
 * the failure messages, and the folder and file names for saving. readIds and readChanges share
 * jsonId and celiId, so text and number ids pass the same checks. Both return what they could not
 * use through shown(), which gives each value back as the answer wrote it. Nothing here keeps
 * state; readChanges only appends to the caller's list.
 */
#include "windows/korvanman_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "common/dates.h"
#include "common/letters.h"
#include "einvoice/curlcall.h"

namespace korvan::kman {
namespace {

QString serverError(const QString& what) {
  return QString::fromUtf8("Greška pri obradi odgovora servera: ") + what;
}
QString missingKey(const QString& key) { return serverError(QStringLiteral("Ne postoji '") + key + QStringLiteral("'!")); }

// Only a number or a text can be an id (true is no 1).
qint64 jsonId(const QJsonValue& v) {
  // A text id goes through celiId's string branch and is accepted only when EFM_JE_ID approves it;
  // a number goes through the numeric range check. Bool, null, array and object give 0, so the
  // callers treat them as skipped.
  if (v.isString()) return celiId(v.toString());
  if (v.isDouble()) return celiId(v.toDouble());
  return 0;
}

// A value as the answer wrote it, for messages.
QString shown(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  // QJsonDocument serialises only arrays and objects, so the value is wrapped in a one-element
  // array and the brackets are cut off: true gives "true" and null gives "null".
  return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace

QString direction(const QString& stored) {
  return stored == QLatin1String(EFM_ULAZNI) ? QString::fromLatin1(EFM_ULAZNI) : QString::fromLatin1(EFM_IZLAZNI);
}

Boja boja(qint64 id, const EfmPromene& changes) {
  // Any mark other than EFM_DODAT or EFM_IZMENJEN gives Boja::Nema.
  switch (changes.markOf(id)) {
    case EFM_DODAT: return Boja::Zuta;
    case EFM_IZMENJEN: return Boja::Losos;
    default: return Boja::Nema;
  }
}

QString imeBoje(Boja b) {
  switch (b) {
    case Boja::Zuta: return QStringLiteral("yellow");
    case Boja::Losos: return QStringLiteral("salmon");
    case Boja::Nema: break;
  }
  return QString();
}

QStringList polja() {
  // The window pairs fields[c] with vrednosti[c] by index, so this order must match the cells
  // built in red().
  return {QStringLiteral("STATUS"), QStringLiteral("BRDOK"),   QStringLiteral("TIPDOK"), QStringLiteral("DATIZD"),
          QStringLiteral("DATPROM"), QStringLiteral("DATDOSP"), QStringLiteral("IZNOS"),  QStringLiteral("KOMITENT")};
}

Red red(const QVariantList& r, const EfmPromene& changes) {
  Red out;
  // QVariantList::value gives an invalid QVariant past the end, so a short row yields a 0 record
  // number and id, and empty cells, rather than failing.
  out.recno = r.value(LR_RECNO).toUInt();
  out.id = r.value(LR_ID).toLongLong();
  // Dates stay dates (an empty one a null date), so the cells show them in
  // the column's form.
  auto date = [&r](int i) { return QVariant(r.value(i).toDate()); };
  out.vrednosti = {r.value(LR_STATUS).toString(), r.value(LR_BRDOK).toString(), r.value(LR_TIPDOK).toString(),
                   date(LR_DATIZD), date(LR_DATPROM), date(LR_DATDOSP), r.value(LR_IZNOS).toDouble(),
                   r.value(LR_KOMITENT).toString()};
  out.boja = boja(out.id, changes);
  return out;
}

qint64 celiId(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    const QString t = value.toString();
    return EFM_JE_ID(t) ? t.toLongLong() : 0;
  }
  bool ok = false;
  const double d = value.toDouble(&ok);
  // Rejects values that do not convert, NaN or infinity, anything below 1 or at or above
  // kEfmIdLimit, and fractions. For example, 42.0 gives 42, while 42.5, 0 and -3 give 0.
  if (!ok || !std::isfinite(d) || d < 1 || d >= double(kEfmIdLimit) || std::floor(d) != d) return 0;
  return qint64(d);
}

Ids readIds(const QByteArray& answer, const QString& dir) {
  Ids out;
  // Outgoing answers carry SalesInvoiceIds; every other direction reads PurchaseInvoiceIds.
  const QString key = dir == QLatin1String(EFM_IZLAZNI) ? QStringLiteral("SalesInvoiceIds")
                                                        : QStringLiteral("PurchaseInvoiceIds");
  const auto d = EFM_JSON_DECODE(answer);
  if (!d) {
    out.problem = EFM_ERR_NIJE_JSON();
    return out;
  }
  const QJsonValue list = d->toObject().value(key);
  // toObject on an array gives an empty object, so a top-level array also reports the missing key.
  if (!d->isObject() || list.isUndefined()) {
    out.problem = missingKey(key);
    return out;
  }
  // A non-array value under the key reads as an empty array, which gives no ids and no problem.
  // Each element goes to exactly one of ids or skipped, in answer order, and duplicates are kept.
  for (const QJsonValue& v : list.toArray()) {
    if (const qint64 id = jsonId(v); id > 0) out.ids << id;
    else out.skipped << shown(v);
  }
  return out;
}

Changes readChanges(const QByteArray& answer, const QString& dir, const QString& pib, const QString& key,
                    QList<Promena>& list) {
  Changes out;
  const QString name = dir == QLatin1String(EFM_IZLAZNI) ? QStringLiteral("SalesInvoiceId")
                                                         : QStringLiteral("PurchaseInvoiceId");
  const auto d = EFM_JSON_DECODE(answer);
  if (!d) {
    out.dayProblem = EFM_ERR_NIJE_JSON();
    return out;
  }
  if (!d->isArray()) {
    // An error object of the system is no list of changes: that day was not read.
    const QJsonObject o = d->toObject();
    // Message is tried first, then ErrorCode, then the first 200 bytes of the raw answer. A
    // numeric ErrorCode reads as empty text and so falls through to the raw bytes.
    QString said = o.value(QStringLiteral("Message")).toString();
    if (said.isEmpty()) said = o.value(QStringLiteral("ErrorCode")).toString();
    if (said.isEmpty()) said = QString::fromUtf8(answer.left(200));
    out.dayProblem = serverError(QString::fromUtf8("nije dobijena lista promena (") + said + u')');
    return out;
  }
  for (const QJsonValue& e : d->toArray()) {
    const QJsonValue v = e.toObject().value(name);
    // An element that is not an object, or has the key missing or null, adds one entry problem and
    // the loop goes on; the day is still read.
    if (!e.isObject() || v.isUndefined() || v.isNull()) {
      out.entryProblems << missingKey(name);
      continue;
    }
    // An empty text id is dropped silently: it is neither a problem nor a skipped value.
    if (v.isString() && v.toString().isEmpty()) continue;
    const qint64 id = jsonId(v);
    if (id <= 0) {
      out.skipped << shown(v);
      continue;
    }
    const Promena p{id, pib, key};
    bool known = false;
    // Uses a linear scan over the whole list, which may hold entries from earlier answers, so an
    // id already listed for the same pib is not added again whatever its key, and the first key
    // stays.
    for (const Promena& q : list) known = known || (q.id == p.id && q.pib == p.pib);
    if (!known) list << p;
  }
  return out;
}

QString idNote(qint64 id) { return QStringLiteral("Id e-fakture: ") + QString::number(id); }

QString nijeAzurirano(const QList<qint64>& ids) {
  QStringList shown;
  // For example, with 35 ids the line reads "Nije ažurirano e-faktura: 35 (Id: …30 ids… i još 5)."
  for (qsizetype i = 0; i < ids.size() && i < kShownIds; ++i) shown << QString::number(ids[i]);
  QString more;
  if (ids.size() > kShownIds) more = QString::fromUtf8(" i još %1").arg(ids.size() - kShownIds);
  // The two-string arg fills %2 and %3 in one pass.
  return QString::fromUtf8("Nije ažurirano e-faktura: %1 (Id: %2%3).")
      .arg(ids.size())
      .arg(shown.join(QStringLiteral(", ")), more);
}

QString folder(const QString& setting) {
  QString f = setting;
  f.replace(u'\\', u'/');
  // An empty setting stays empty so callers can test it as "not set"; "C:\Docs" becomes
  // "C:/Docs/".
  if (!f.isEmpty() && !f.endsWith(u'/')) f += u'/';
  return f;
}

QString dateFolder(const QString& base, const QString& dir, const QDate& issued) {
  // Any direction but EFM_IZLAZNI gets ULAZNI/. The result has no trailing slash.
  return base + (dir == QLatin1String(EFM_IZLAZNI) ? QStringLiteral("IZLAZNI/") : QStringLiteral("ULAZNI/")) +
         DTOCMYS(issued);
}

QString partner(const QString& stored) {
  // Trailing spaces are chopped before the conversion; trimmed() at the end removes what the
  // filter leaves at either end.
  QString name = stored;
  while (name.endsWith(u' ')) name.chop(1);
  name = QString::fromUtf8(UTF8TOCP1250(name.toUtf8(), true, true, false));
  QString out;
  out.reserve(name.size());
  for (const QChar c : name) {
    switch (c.unicode()) {
      // Separators become "-" so the name stays one path component. For example, "A/B: d.o.o."
      // becomes "A-B d.o.o.". Characters Windows forbids in file names are dropped, as are code
      // points below 0x20, DEL and other control characters.
      case u'/': case u'\\': out += u'-'; break;
      case u':': case u'?': case u'*': case u'"': case u'<': case u'>': case u'|': break;
      default:
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control) out += c;
    }
  }
  return out.trimmed();
}

QList<Fajl> fajlovi(qint64 id, const QString& storedPartner) {
  const QString p = partner(storedPartner);
  // With no partner the name is just the id. Otherwise a space joins them: id 123 and "Firma" give
  // "123 Firma.pdf", "123_generic Firma.pdf" and "123 Firma.xml".
  const QString suffix = p.isEmpty() ? QString() : u' ' + p;
  const QString base = QString::number(id);
  return {{QStringLiteral("cbc:EmbeddedDocumentBinaryObject"), base + suffix, QStringLiteral("pdf")},
          {QStringLiteral("env:DocumentPdf"), base + QStringLiteral("_generic") + suffix, QStringLiteral("pdf")},
          {QString(), base + suffix, QStringLiteral("xml")}};
}

}  // namespace korvan::kman
