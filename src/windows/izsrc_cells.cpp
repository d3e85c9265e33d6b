/*
 * Turns typed cell addresses and column letters into positions, converts a workbook cell into
 * text, number or date for the import window, and caches cells fetched in one exchange.
 * IzsrcSheet::prefetch replaces the cache with a batch of positions and records the error of a
 * failed exchange. cell serves cached cells first and reads the rest singly; when a single read
 * fails, it rethrows the recorded batch error in preference to its own. Callers prefetch and then
 * call cell for each position, and every prefetch discards the previous batch.
 */
#include "windows/izsrc_cells.h"

#include <QLineEdit>
#include <QRegularExpression>

#include "common/dates.h"
#include "common/money.h"
#include "common/numbers.h"

namespace korvan {

using platform::Cell;
using platform::CellKind;
using platform::ValueType;
using platform::WorkbookError;

// Letters count as base-26 digits with A=1: "AB" gives 1*26+2 = 28. More than four letters gives
// 0.
int KOLONA_OD_SLOVA(const QString& letters) {
  if (letters.isEmpty() || letters.size() > 4) return 0;
  int column = 0;
  for (const QChar ch : letters) {
    const QChar c = ch.toUpper();
    if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return 0;
    // Any character outside A–Z after upper-casing ends the conversion with 0.
    column = column * 26 + (c.unicode() - 'A' + 1);
  }
  return column;
}

bool DOBAR_CEL(const QString& text, int& row, int& column) {
  if (text.trimmed().isEmpty()) return false;
  // Scans backwards over the trailing digits: in "AB12" start stops at 2, giving digits "12" and
  // letters "AB".
  qsizetype start = text.size();
  while (start > 0 && text[start - 1] >= QLatin1Char('0') && text[start - 1] <= QLatin1Char('9')) --start;
  if (start == text.size()) return false;
  const QString digits = text.mid(start);
  bool ok = false;
  const qlonglong r = digits.toLongLong(&ok);
  // A row beyond any sheet stays beyond it, and the read reports the position.
  row = ok && r <= 1 << 30 ? int(r) : 1 << 30;
  // Letters before the digits are not checked here, so "3" alone or "B-3" yields column 0 while
  // the function still returns true.
  column = KOLONA_OD_SLOVA(text.left(start));
  return true;
}

bool DOBAR_CEL(const QLineEdit* edit, int& row, int& column) {
  return edit && DOBAR_CEL(edit->text(), row, column);
}

void PROCENTUJ(double& value) {
  // Only values below 1 are scaled: 0.2 becomes 20, while 20 stays 20.
  if (value < 1) value *= 100;
}

QDate IZSRC_DATUM(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})\\.?$"));
  const QRegularExpressionMatch m = form.match(text.trimmed());
  if (!m.hasMatch()) return {};
  const QString year = m.captured(3);
  // The captures are day, month and year, in reverse of QDate's order; an impossible date such as
  // 31.02.2024 is invalid and gives the empty date.
  const QDate d(year.size() == 2 ? fullYear(year.toInt()) : year.toInt(), m.captured(2).toInt(),
                m.captured(1).toInt());
  return d.isValid() ? d : QDate();
}

namespace {

QVariant emptyOf(const QString& type) {
  if (type == u"N") return 0.0;
  if (type == u"D") return QDate();
  return QString();
}

QString numberText(double v, bool noDecimals) {
  return noDecimals ? QString::number(ROUND(v, 0), 'f', 0) : QString::number(ROUND(v, 2), 'f', 2);
}

}  // namespace

// Date reads always go through the shown text. A number read takes the stored number unless the
// cell is text or a formula with a text or error result, in which case the shown text goes through
// INTELI_VAL.
QVariant OO_VALUE(const Cell& cell, const QString& type, bool noDecimals) {
  bool isText = false;
  double number = 0;
  QString text;
  switch (cell.kind) {
    case CellKind::Value:
    case CellKind::Formula:
      if (type == u"D" || (cell.kind == CellKind::Formula &&
                           (cell.type == ValueType::Text || cell.type == ValueType::Error))) {
        isText = true;
        text = cell.shown;
      } else {
        number = cell.number;
      }
      break;
    case CellKind::Text:
      isText = true;
      text = cell.shown;
      break;
    case CellKind::Empty:
      return emptyOf(type);
  }
  if (type == u"D") return IZSRC_DATUM(text);
  if (type == u"N") return isText ? INTELI_VAL(text) : number;
  return isText ? text : numberText(number, noDecimals);
}

QVariant XLS_CELL_VALUE(const Cell& cell, const QString& type, bool noDecimals) {
  const QVariant v = XLS_VAL(cell.value, type, noDecimals);
  return v.isValid() ? v : emptyOf(type);
}

// "1.3.2024-31.3.2024" gives 31.3.2024; a text after the dash that is not a date gives an empty
// date, not nullopt.
std::optional<QDate> IZSRC_PERIOD(const QString& text) {
  const qsizetype dash = text.indexOf(QLatin1Char('-'));
  if (dash < 0) return std::nullopt;
  return IZSRC_DATUM(text.mid(dash + 1));
}

QString IZSRC_GRESKA(const WorkbookError& e) {
  QStringList quoted;
  for (const QString& a : e.arguments) quoted << QLatin1Char('"') + a + QLatin1Char('"');
  return e.lastError + QLatin1Char('\n') + e.operation + QLatin1Char('\n') + e.description +
         QLatin1Char('\n') + QLatin1Char('{') + quoted.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void IzsrcSheet::prefetch(const std::vector<platform::CellPos>& positions) {
  cache_.clear();
  pending_.reset();
  if (positions.empty()) return;
  try {
    const std::vector<Cell> got = book_.cells(positions);
    // A batch with a different count of cells is dropped whole, so every position falls back to a
    // single read.
    if (got.size() != positions.size()) return;
    for (size_t i = 0; i < got.size(); ++i) cache_[{positions[i].column, positions[i].row}] = got[i];
  } catch (const WorkbookError& e) {
    pending_ = e;
  }
}

Cell IzsrcSheet::cell(int column, int row) {
  const auto it = cache_.find({column, row});
  if (it != cache_.end()) return it->second;
  try {
    Cell c = book_.cell(column, row);
    // A successful single read clears the batch error, so a later failure reports its own error.
    pending_.reset();
    return c;
  } catch (const WorkbookError&) {
    if (pending_) {
      const WorkbookError first = *pending_;
      pending_.reset();
      throw first;
    }
    throw;
  }
}

}  // namespace korvan
