/*
 * Turns marked position texts into sorted ranges and cuts a pasted text with them. A shared walk
 * visits each line as code points, opens a range at its start cell and closes it at an end cell,
 * and reports these events to a sink. extractValues collects each closed field's text from those
 * events, and markedView writes the same events as HTML. itemRows does not use the walk: it cuts
 * every line at the item ranges' columns alone and filters lines by the validation keys.
 * VISE_INTELI_VAL reads the numbers those cuts hold.
 */
#include "windows/izclip_extract.h"

#include <algorithm>
#include <cmath>

#include "common/files.h"
#include "common/numbers.h"
#include "common/picture.h"

namespace korvan::izclip {

const QList<Field>& fields() {
  // Built once on the first call and returned by reference, so the pointers fieldOf hands out and
  // the window's aSVA_POLJA reference stay valid for the program's run.
  static const QList<Field> all = {
      {"BRDOK", "Broj dokumenta", false},
      {"DATDOK", "Datum izdavanja", false},
      {"DATPROM", "Datum prometa dobara i usluga", false},
      {"VALUTA", "Valuta plaćanja", false},
      {"OPERATER", "Operater", false},
      {"NARUDZBENICA", "Narudžbenica", false},
      {"OTPREMNICA", "Otpremnica", false},
      {"UGOVOR", "Ugovor", false},
      {"KOMIT_NAZIV", "Naziv kupca", false},
      {"KOMIT_MESTO", "Mesto kupca", false},
      {"KOMIT_POST_BROJ", "Poštanski broj kupca", false},
      {"KOMIT_ADRESA", "Adresa kupca", false},
      {"KOMIT_PIB", "PIB kupca", false},
      {"KOMIT_MATBROJ", "Matični broj kupca", false},
      {"KOMIT_JBKJS", "JBKJS kupca", false},
      {"KOMIT_EMAIL", "E-mail kupca", false},
      {"ART_SIFRA", "Šifra robe/usluge", true},
      {"ART_NAZIV", "Naziv robe/usluge", true},
      {"ART_JMERE", "Jedinica mere", true},
      {"ART_BARKOD", "Barkod", true},
      {"KOLICINA", "Količina", true},
      {"CENB", "Cena bez PDV-a, bez rabata", true},
      {"VREDB", "Vrednost bez PDV-a, neumanjena za rabat", true},
      {"RABATP", "% rabata", true},
      {"STOPA", "% PDV-a", true},
      {"OSN", "Osnovica PDV-a, za ukupnu količinu", true},
      {"VREDP", "Vrednost sa PDV-om", true},
  };
  return all;
}

const Field* fieldOf(const QString& key) {
  // A linear scan over the 27 fields; a key's case must match exactly.
  for (const Field& f : fields())
    if (key == QLatin1String(f.key)) return &f;
  return nullptr;
}

bool Range::backwards() const {
  // For example R:2,K:5-R:2,K:3 ends before it starts, so it is backwards; a one-cell range such
  // as R:2,K:5-R:2,K:5 is not.
  return endRow < startRow || (endRow == startRow && endColumn < startColumn);
}

QString positionText(int startRow, int startColumn, int endRow, int endColumn) {
  // parsePosition reads this shape back, so a range written by the window round-trips through the
  // ini unchanged.
  return QStringLiteral("R:%1,K:%2-R:%3,K:%4").arg(startRow).arg(startColumn).arg(endRow).arg(endColumn);
}

namespace {

// Far beyond any text a person pastes; larger numbers are not kept as int.
constexpr double kLargest = 1e9;

// The two numbers of one "R:r,K:c" part; 0 stands for a piece that gives none.
std::pair<int, int> cellOf(const QString& part) {
  // "R:12,K:7" splits into "R:12" and "K:7", and mid(2) leaves "12" and "7", giving {12, 7}; the
  // first two characters of a piece are skipped whatever they are.
  const QStringList pieces = part.split(QLatin1Char(','));
  if (pieces.size() != 2) return {0, 0};
  auto number = [](const QString& piece) {
    const double v = VAL(piece.mid(2));
    // Negative, fractional or huge: the cell is not a cell.
    if (v < 1 || v > kLargest || v != std::floor(v)) return 0;
    return int(v);
  };
  return {number(pieces[0]), number(pieces[1])};
}

// A line as characters: code points, so a letter outside the BMP is one column.
using Chars = QList<uint>;
Chars charsOf(const QString& line) { return line.toUcs4(); }
QString textOf(const Chars& chars, qsizetype from, qsizetype n) {
  // The code points are stored as uint and passed on as char32_t, n of them starting at index
  // from.
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + from), n);
}

QString escaped(char32_t c) {
  switch (c) {
    case U'<': return QStringLiteral("&lt;");
    case U'>': return QStringLiteral("&gt;");
    case U'&': return QStringLiteral("&amp;");
    default: return QString::fromUcs4(&c, 1);
  }
}

// What a walk does at the events of the field walk.
struct WalkSink {
  virtual ~WalkSink() = default;
  virtual void open(const Range& r) = 0;
  virtual void empty(const Range& r) = 0;  // a backwards range at its start
  virtual void character(char32_t c) = 0;
  virtual void close() = 0;
  virtual void lineEnd() {}
};

void walk(const QStringList& lines, const QList<Range>& ranges, WalkSink& sink) {
  // Rows are numbered from 1 and columns count code points, matching cellAt. An empty line has no
  // columns, so no range opens on it.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int row = int(i) + 1;
    const Chars chars = charsOf(lines[i]);
    // Only ranges touching this row take part; the list stays sorted.
    QList<const Range*> starts, ends;
    // starts keeps the sorted order of ranges, so among ranges that share a start cell, the first
    // one given is the one that opens.
    for (const Range& r : ranges) {
      if (r.startRow == row) starts << &r;
      if (r.endRow == row) ends << &r;
    }
    bool open = false;
    for (qsizetype k = 0; k < chars.size(); ++k) {
      const int column = int(k) + 1;
      if (!open) {
        for (const Range* r : starts) {
          if (r->startColumn != column) continue;
          // A backwards range only reports an empty value and opens nothing. The break still stops
          // any later range starting at the same cell from opening.
          if (r->backwards()) {
            sink.empty(*r);
          } else {
            sink.open(*r);
            open = true;
          }
          break;
        }
      }
      sink.character(chars[k]);
      // The close comes after the character, so the end cell is part of the value. Any range's end
      // on this row closes the field: with A at R:1,K:1-R:1,K:10 and B at R:1,K:3-R:1,K:5, A
      // closes after column 5 and B never opens.
      if (open && std::any_of(ends.begin(), ends.end(), [column](const Range* r) { return r->endColumn == column; })) {
        sink.close();
        open = false;
      }
    }
    // A range ending on a later row, or past this line's length, is cut off here. Its value stops
    // at the line end, and the next row starts with no field open.
    if (open) sink.close();
    sink.lineEnd();
  }
}

}  // namespace

std::optional<Range> parsePosition(const QString& text, const QString& key) {
  // A text with more than one "-" (a negative number, for instance) gives three or more parts and
  // is refused.
  const QStringList parts = text.split(QLatin1Char('-'));
  if (parts.size() != 2) return std::nullopt;
  const auto [r1, c1] = cellOf(parts[0]);
  const auto [r2, c2] = cellOf(parts[1]);
  if (r1 == 0 || c1 == 0 || r2 == 0 || c2 == 0) return std::nullopt;
  return Range{.startRow = r1, .startColumn = c1, .endRow = r2, .endColumn = c2, .key = key};
}

QList<Range> rangesOf(const QList<QPair<QString, QString>>& positions) {
  QList<Range> out;
  for (const auto& [key, text] : positions) {
    // An empty position means the field is not marked; it is skipped without a message.
    if (text.isEmpty()) continue;
    if (std::optional<Range> r = parsePosition(text, key)) out << *r;
  }
  // A stable sort keeps the given order for ranges with equal starts, and that order decides which
  // of them the walk opens.
  std::stable_sort(out.begin(), out.end(), [](const Range& a, const Range& b) {
    return std::pair(a.startRow, a.startColumn) < std::pair(b.startRow, b.startColumn);
  });
  return out;
}

Cell cellAt(const QString& text, qsizetype position) {
  // Positions outside the text are clamped. For "ab\ncd" at position 4, before is "ab\nc", so the
  // row is 2 and the column is 2.
  position = std::clamp<qsizetype>(position, 0, text.size());
  const QStringView before = QStringView(text).left(position);
  const qsizetype lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
  const QStringView inLine = before.mid(lineStart);
  qsizetype characters = inLine.size();
  for (QChar c : inLine)
    if (c.isLowSurrogate()) --characters;
  return {.row = int(before.count(QLatin1Char('\n'))) + 1, .column = int(characters) + 1};
}

QStringList linesOf(const QString& text) {
  QStringList lines = GET_MEMO(text, nullptr, QStringLiteral("\n"));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  return lines;
}

QList<QPair<QString, QString>> extractValues(const QStringList& lines, const QList<Range>& ranges) {
  struct Values : WalkSink {
    QList<QPair<QString, QString>> out;
    // key stays null while no field is open, so characters outside any field are dropped.
    QString key;
    Chars value;
    void open(const Range& r) override {
      key = r.key;
      value.clear();
    }
    // The empty pair is added at its start cell, among the closed values in text order.
    void empty(const Range& r) override { out.append({r.key, QString()}); }
    void character(char32_t c) override {
      if (!key.isNull()) value << c;
    }
    void close() override {
      out.append({key, textOf(value, 0, value.size())});
      key = QString();
    }
  } sink;
  walk(lines, ranges, sink);
  return sink.out;
}

QString markedView(const QStringList& lines, const QList<Range>& ranges) {
  struct Marked : WalkSink {
    QString out = QStringLiteral("<pre>");
    void open(const Range&) override { out += QStringLiteral("<u><b>"); }
    void empty(const Range&) override {}
    // Every character is escaped, and empty ranges add nothing, so the view's text equals the
    // lines.
    void character(char32_t c) override { out += escaped(c); }
    void close() override { out += QStringLiteral("</b></u>"); }
    void lineEnd() override { out += QStringLiteral("<br>"); }
  } sink;
  walk(lines, ranges, sink);
  return sink.out + QStringLiteral("</pre>");
}

QString cut(const QString& line, int first, int last) {
  if (first < 1 || last < first) return QString();
  const Chars chars = charsOf(line);
  if (first > chars.size()) return QString();
  // For cut("Kolicina 12,50", 10, 20) the line holds 14 characters, so n is 14 - 9 = 5, which
  // gives "12,50".
  const qsizetype n = std::min<qsizetype>(last, chars.size()) - (first - 1);
  return textOf(chars, first - 1, n);
}

QList<QHash<QString, QString>> itemRows(const QStringList& lines, const QList<Range>& ranges,
                                        const QStringList& validation) {
  QList<QHash<QString, QString>> rows;
  // With no validation keys there is no way to tell item lines apart, so none are returned.
  if (validation.isEmpty()) return rows;
  auto rangeOf = [&ranges](const QString& key) -> const Range* {
    // The first range with the key in sorted order is used, so a key marked twice uses its earlier
    // start.
    for (const Range& r : ranges)
      if (r.key == key) return &r;
    return nullptr;
  };
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int row = int(i) + 1;
    const QString& line = lines[i];
    // Only marks, as a ruled line of asterisks is: no item, whatever it shows.
    const bool ruled = std::none_of(line.begin(), line.end(), [](QChar c) { return c.isLetterOrNumber(); });
    const bool rejected = std::any_of(validation.begin(), validation.end(), [&](const QString& key) {
      const Range* r = rangeOf(key);
      if (!r) return false;
      const QString value = cut(line, r->startColumn, r->endColumn);
      // A number too large for its picture is no 0: the line stays, for the build to name it.
      return row < r->startRow || (VISE_INTELI_VAL(value) == 0 && (ruled || !SHOWS_OVERFLOW(value)));
    });
    if (rejected) continue;
    QHash<QString, QString> values;
    // Rows are gathered in field-table order and only for item fields, keeping each cut untrimmed;
    // header ranges are ignored here.
    for (const Field& f : fields()) {
      if (!f.item) continue;
      const QString key = QString::fromLatin1(f.key);
      if (const Range* r = rangeOf(key)) values.insert(key, cut(line, r->startColumn, r->endColumn));
    }
    if (!values.isEmpty()) rows << values;
  }
  return rows;
}

}  // namespace korvan::izclip

namespace korvan {

double VISE_INTELI_VAL(const QString& text) {
  const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
  const qsizetype firstComma = text.indexOf(QLatin1Char(','));
  // With no comma, VAL reads the text directly, so "1.234.567" gives its leading number.
  if (firstComma < 0) return VAL(text);
  if (lastPoint < 0) {
    QString t = text;
    // Commas only, as in "-3,5", become points; "1,234,567" therefore reads like "1.234.567".
    return VAL(t.replace(QLatin1Char(','), QLatin1Char('.')));
  }
  // "1,234.56" has its last point (5) after its first comma (1) and goes to XVAL; "1.234,56"
  // (point 1, comma 5) goes to E2VAL.
  if (lastPoint > firstComma) return XVAL(text);
  return E2VAL(text);
}

}  // namespace korvan
