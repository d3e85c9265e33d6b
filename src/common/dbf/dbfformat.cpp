/*
 * Reads and writes the header of a dBase-style table file and converts field values between their
 * fixed-width bytes in a record and Qt values. parseHeader checks the version and lengths, then
 * walks the 32-byte field descriptors up to the 0x0D mark, giving each field its offset after the
 * deletion byte. buildHeader writes the same layout for a structure that normalizeStructure has
 * checked and completed. Encoders return exactly the field's width, and decoders accept trimmed
 * text. Every failure goes through fail and so throws DbfError.
 */
#include <algorithm>
#include "common/dbf/dbfformat.h"

#include "common/dbf/dbferror.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace korvan::dbf {
namespace {

// Header numbers are little-endian: bytes 2C 01 read as 300.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Always throws EG_CORRUPTION with operation "open", since only header parsing calls it.
[[noreturn]] void corrupt(const QString& file, const QString& what) {
  fail(EG_CORRUPTION, SC_CORRUPT, "Oštećena tabela (" + what + ")", file, "open");
}

// Accepts 1 to 10 characters: an uppercase letter, then uppercase letters, digits or underscores.
// Callers uppercase the name first, and the 10-character limit leaves the eleventh name byte of a
// descriptor zero.
bool validName(const QString& n) {
  if (n.isEmpty() || n.size() > 10) return false;
  if (!(n[0] >= 'A' && n[0] <= 'Z')) return false;
  for (QChar c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Rounds a plain decimal text ("-12.345") to dec decimals, half away from zero.
QByteArray roundDecimal(QByteArrayView t, int dec) {
  // Example "-12.345" with dec 2: the sign is set aside, digits become "1234", the dropped '5'
  // rounds up to "1235", and the result is "-12.35".
  bool neg = false;
  if (t.startsWith('-') || t.startsWith('+')) {
    neg = t.front() == '-';
    t = t.sliced(1);
  }
  const qsizetype point = t.indexOf('.');
  QByteArrayView ip = point < 0 ? t : t.first(point);
  const QByteArrayView fp = point < 0 ? QByteArrayView() : t.sliced(point + 1);
  if (ip.isEmpty()) ip = "0";
  // Only the first dropped digit decides, so "0.1449" with dec 2 gives "0.14". The sign is handled
  // apart, which makes the rounding half away from zero.
  const bool up = fp.size() > dec && fp[dec] >= '5';
  const qsizetype kept = std::min<qsizetype>(fp.size(), dec);
  // The digits without the point, the decimals cut or padded to dec.
  QByteArray digits;
  digits.reserve(ip.size() + dec + 1);
  digits.append(ip).append(fp.first(kept)).append(dec - kept, '0');
  if (up) {
    qsizetype i = digits.size() - 1;
    // The carry runs left over nines: "9.96" with dec 1 gives digits "99", then "00", and a '1' is
    // prepended, yielding "10.0".
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) digits[i] = char(digits[i] + 1);
    else digits.prepend('1');
  }
  const qsizetype whole = digits.size() - dec;
  qsizetype lead = 0;
  while (lead < whole - 1 && digits[lead] == '0') ++lead;
  // A value that rounds to all zeros loses its sign, so "-0.004" with dec 2 gives "0.00", not
  // "-0.00".
  const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c == '0'; });
  QByteArray r;
  r.reserve(whole - lead + dec + 2);
  if (neg && !zero) r.append('-');
  r.append(digits.constData() + lead, whole - lead);
  if (dec > 0) r.append('.').append(digits.constData() + whole, dec);
  return r;
}

}  // namespace

bool Header::hasMemo() const {
  for (const FieldInfo& f : fields)
    if (f.def.type == 'M') return true;
  return false;
}

// Needs only the fixed 32-byte head, so the header length can be read before the full header is
// available.
uint16_t headerLength(const uint8_t* b, int64_t avail, const QString& file) {
  if (avail < 32) corrupt(file, "kratko zaglavlje");
  return le16(b + 8);
}

Header parseHeader(const uint8_t* b, int64_t len, const QString& file) {
  Header h;
  if (len < 33) corrupt(file, "kratko zaglavlje");
  h.version = b[0];
  if (h.version != kVersionDbase3 && h.version != kVersionFoxMemo && h.version != kVersionVfp &&
      h.version != kVersionVfpAuto)
    fail(EG_UNSUPPORTED, SC_UNSUPPORTED,
         "Nepodržana vrsta tabele (0x" + QString::number(h.version, 16).toUpper() + ")", file, "open");
  h.recCount = le32(b + 4);
  h.headerLen = le16(b + 8);
  h.recordLen = le16(b + 10);
  h.flags = b[28];
  h.codePage = b[29];
  // The descriptors must lie inside the bytes given, and a record needs at least its deletion
  // byte.
  if (h.headerLen > len || h.recordLen < 1) corrupt(file, "dužine zaglavlja i sloga");
  int off = 1;
  // The walk stops at the 0x0D mark or when another whole 32-byte descriptor no longer fits inside
  // headerLen.
  for (int p = 32; p + 32 <= h.headerLen && b[p] != 0x0D; p += 32) {
    const uint8_t* d = b + p;
    FieldInfo fi;
    int n = 0;
    while (n < 11 && d[n] != 0) ++n;
    fi.def.name = QString::fromLatin1(reinterpret_cast<const char*>(d), n).toUpper();
    fi.def.type = char(d[11]);
    fi.def.len = d[16];
    fi.def.dec = d[17];
    // A text field of 300 bytes is stored as 44 in byte 16 and 1 in byte 17, that is 44 + 1·256.
    if (fi.def.type == 'C') {  // long text fields keep the high byte in the decimals
      fi.def.len = d[16] | (d[17] << 8);
      fi.def.dec = 0;
    }
    fi.flags = d[18];
    // Offsets start at 1 because byte 0 of each record is the deletion flag.
    fi.offset = off;
    off += fi.def.len;
    h.fields << fi;
  }
  if (h.fields.isEmpty()) corrupt(file, "nema polja");
  // A record is the deletion flag and the fields, nothing more.
  if (off != h.recordLen) corrupt(file, "dužina sloga");
  return h;
}

// Returns a completed copy: trimmed, uppercased and unique names, uppercased types, and fixed
// widths for D, M and L whatever the input gave. The running total starts at 1 for the deletion
// byte.
Structure normalizeStructure(const Structure& s, const QString& file) {
  Structure out;
  int total = 1;
  if (s.isEmpty()) fail(EG_ARG, SC_ARG, "Prazna struktura tabele", file, "create");
  if (s.size() > 255) fail(EG_LIMIT, SC_LIMIT, "Previše polja", file, "create");
  for (FieldDef f : s) {
    f.name = f.name.trimmed().toUpper();
    if (!validName(f.name)) fail(EG_ARG, SC_ARG, "Pogrešno ime polja '" + f.name + "'", file, "create");
    for (const FieldDef& o : out)
      if (o.name == f.name) fail(EG_ARG, SC_ARG, "Polje '" + f.name + "' se ponavlja", file, "create");
    // A lowercase type such as 'n' is accepted as 'N'.
    f.type = char(QChar(f.type).toUpper().toLatin1());
    switch (f.type) {
      case 'C':
        if (f.len < 1 || f.len > 254) fail(EG_ARG, SC_ARG, "Pogrešna dužina polja " + f.name, file, "create");
        f.dec = 0;
        break;
      case 'N':
        // With decimals, two places go to the point and at least one whole digit, so N(5) allows
        // up to 3 decimals ("9.999"). Decimals never exceed 15.
        if (f.len < 1 || f.len > 20 || f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2) || f.dec > 15)
          fail(EG_ARG, SC_ARG, "Pogrešna dužina polja " + f.name, file, "create");
        break;
      case 'D': f.len = 8; f.dec = 0; break;
      case 'M': f.len = 10; f.dec = 0; break;
      case 'L': f.len = 1; f.dec = 0; break;
      default:
        fail(EG_ARG, SC_ARG, "Nepodržan tip polja " + f.name + " (" + QChar(f.type) + ")", file, "create");
    }
    total += f.len;
    out << f;
  }
  if (total > 65500) fail(EG_LIMIT, SC_LIMIT, "Predugačak slog", file, "create");
  return out;
}

// Bytes 0 to 2 of b get the year since 1900, the month from 1 and the day. QDate supplies them
// when localtime_r fails.
void stampDate(uint8_t* b) {
  // Every append stamps the date: localtime_r reads the time zone once, where
  // QDate::currentDate() reads it again at each call.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) {
    const QDate d = QDate::currentDate();
    local.tm_year = d.year() - 1900;
    local.tm_mon = d.month() - 1;
    local.tm_mday = d.day();
  }
  b[0] = uint8_t(local.tm_year);
  b[1] = uint8_t(local.tm_mon + 1);
  b[2] = uint8_t(local.tm_mday);
}

QByteArray buildHeader(const Structure& s, uint8_t version, uint8_t codePage) {
  const int n = int(s.size());
  // A 32-byte head, 32 bytes per field and the 0x0D mark: 3 fields give 129 bytes. The record
  // count stays zero from the zero fill.
  const int hlen = 32 + 32 * n + 1;
  QByteArray h(hlen, '\0');
  auto* b = reinterpret_cast<uint8_t*>(h.data());
  b[0] = version;
  stampDate(b + 1);
  int rlen = 1;
  for (const FieldDef& f : s) rlen += f.len;
  b[8] = uint8_t(hlen & 0xFF);
  b[9] = uint8_t(hlen >> 8);
  b[10] = uint8_t(rlen & 0xFF);
  b[11] = uint8_t(rlen >> 8);
  b[29] = codePage;
  int off = 1;
  for (int i = 0; i < n; ++i) {
    uint8_t* d = b + 32 + 32 * i;
    const QByteArray name = s[i].name.toLatin1();
    std::memcpy(d, name.constData(), size_t(std::min<qsizetype>(name.size(), 10)));
    d[11] = uint8_t(s[i].type);
    // The field's offset in the record goes in bytes 12–13; parseHeader recomputes offsets from
    // the lengths and does not read these bytes.
    d[12] = uint8_t(off & 0xFF);
    d[13] = uint8_t((off >> 8) & 0xFF);
    d[16] = uint8_t(s[i].len & 0xFF);
    // For C fields the high length byte takes the decimals' place, matching what parseHeader
    // reads.
    d[17] = uint8_t(s[i].type == 'C' ? (s[i].len >> 8) : s[i].dec);
    off += s[i].len;
  }
  b[hlen - 1] = 0x0D;
  return h;
}

QString decodeText(QByteArrayView raw) { return QString::fromUtf8(raw); }

QByteArray encodeText(const QString& s, int width) { return fitBytes(s.toUtf8(), width); }

// Bytes past width are cut, and the result is padded with spaces to exactly width.
QByteArray fitBytes(QByteArray u, int width) {
  if (u.size() > width) {
    int cut = width;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (uint8_t(u[cut]) & 0xC0) == 0x80) --cut;
    u.truncate(cut);
  }
  if (u.size() < width) u.append(width - u.size(), ' ');
  return u;
}

// Integers become decimal text, doubles fixed-notation text, and strings are kept only when they
// parse as a double and hold nothing but digits, '.', '-' and '+', so "1e5" is refused. A null
// value counts as 0. All three go through roundDecimal and are right-aligned in f.len bytes.
QByteArray encodeNumber(const QVariant& v, const FieldDef& f, const QString& file) {
  QByteArray text;
  char buf[400];
  QByteArrayView digits;  // the number as text, in text or in buf
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
      text = QByteArray::number(v.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      if (!std::isfinite(d))
        fail(EG_DATATYPE, SC_DATATYPE, "Broj nije konačan za polje " + f.name, file, "put");
      // Fixed notation never uses an exponent, so roundDecimal always gets plain digits, and 400
      // bytes hold any finite double in that form.
      auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
      if (r.ec != std::errc())
        fail(EG_DATAWIDTH, SC_DATAWIDTH, "Broj ne staje u polje " + f.name, file, "put");
      digits = QByteArrayView(buf, r.ptr - buf);
      break;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      text = v.toByteArray().trimmed();
      if (text.isEmpty()) text = "0";
      bool ok = false;
      text.toDouble(&ok);
      bool plain = true;
      for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) plain = false;
      if (!ok || !plain)
        fail(EG_DATATYPE, SC_DATATYPE, "Nije broj za polje " + f.name + ": '" + v.toString() + "'", file, "put");
      break;
    }
    case QMetaType::UnknownType:
      text = "0";
      break;
    default:
      fail(EG_DATATYPE, SC_DATATYPE, "Pogrešan tip vrednosti za polje " + f.name, file, "put");
  }
  // digits is set only on the floating-point path; the other paths left their text in text.
  const QByteArray r = roundDecimal(digits.isNull() ? QByteArrayView(text) : digits, f.dec);
  // The width is checked after rounding, so 99.996 in N(5,2) becomes "100.00" (6 bytes) and fails.
  if (r.size() > f.len)
    fail(EG_DATAWIDTH, SC_DATAWIDTH,
         "Broj " + QString::fromLatin1(r) + " ne staje u polje " + f.name + " (" + QString::number(f.len) + "," +
             QString::number(f.dec) + ")",
         file, "put");
  QByteArray out(f.len, ' ');
  std::memcpy(out.data() + (f.len - r.size()), r.constData(), size_t(r.size()));
  return out;
}

double decodeNumber(QByteArrayView raw, const FieldDef& f, const QString& file) {
  const QByteArrayView t = raw.trimmed();
  // A blank field reads as 0 rather than as an error.
  if (t.isEmpty()) return 0;
  double d = 0;
  const char* b = t.constData();
  const char* e = b + t.size();
  // A leading '+' is skipped because std::from_chars does not accept it. The whole trimmed text
  // must then be consumed.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, d);
  if (r.ec != std::errc() || r.ptr != e)
    fail(EG_DATATYPE, SC_DATATYPE,
         "Polje " + f.name + " ne sadrži broj: '" + QString::fromLatin1(raw) + "'", file, "get");
  return d;
}

QByteArray encodeDate(const QDate& d) {
  // Invalid dates and years outside 1 to 9999 are written as eight spaces, the blank date.
  if (!d.isValid()) return QByteArray(8, ' ');
  if (d.year() < 1 || d.year() > 9999) return QByteArray(8, ' ');
  // Written by hand: the format parser costs more than the rest of a field.
  int y = 0, m = 0, day = 0;
  d.getDate(&y, &m, &day);
  QByteArray out(8, '0');
  // The year is written from its last digit backwards and zero-padded to four places, so year 5
  // becomes "0005".
  for (int i = 3; i >= 0; --i, y /= 10) out[i] = char('0' + y % 10);
  out[4] = char('0' + m / 10);
  out[5] = char('0' + m % 10);
  out[6] = char('0' + day / 10);
  out[7] = char('0' + day % 10);
  return out;
}

QDate decodeDate(QByteArrayView raw, const FieldDef& f, const QString& file) {
  const QByteArrayView t = raw.trimmed();
  // Blank and all-zero fields read as a null QDate rather than as an error.
  if (t.isEmpty() || t == "00000000") return {};
  // Eight digits read by hand: the format parser costs more than the rest of a row.
  QDate d;
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    auto num = [&t](int at, int len) {
      int v = 0;
      for (int i = at; i < at + len; ++i) v = v * 10 + (t[i] - '0');
      return v;
    };
    d = QDate(num(0, 4), num(4, 2), num(6, 2));
  }
  // Text that is not exactly eight digits, or that names no real day (a month of 13, for
  // instance), leaves d invalid and fails.
  if (!d.isValid())
    fail(EG_DATATYPE, SC_DATATYPE, "Polje " + f.name + " ne sadrži datum: '" + QString::fromLatin1(raw) + "'",
         file, "get");
  return d;
}

QByteArray encodeLogical(bool b) { return b ? "T" : "F"; }

bool decodeLogical(QByteArrayView raw) {
  const char c = raw.isEmpty() ? ' ' : raw[0];
  // Only the first byte counts: T, t, Y and y are true, while blanks and any other byte read as
  // false.
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

}  // namespace korvan::dbf
