/*
 * Builds printed pages element by element on a surface from surfaceFactory. Page settings are
 * applied before the first element. After that, each element runs BeginElement, property setters,
 * an optional MeasureElement, then EndElement, which draws it and updates the row bookkeeping. The
 * cursor nX/nY and the row extents nPRETH_TEXT_H/W are shared by the element drawers, NewRow and
 * SameRow. A page break resets the cursor and runs bSTA_KADA_SKOCI, then gives the element its
 * settings back. The header action can run with drawing off to learn its height, and Print ends
 * the surface only once.
 */
#include "print/stxt.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>

#include "common/desktop.h"
#include "common/files.h"
#include "common/numbers.h"
#include "print/measure.h"

namespace korvan::print {
namespace {

// Element kinds compared with cTIP in MeasureElement and EndElement; any other kind measures as 0
// and draws nothing.
const QString kText = QStringLiteral("TEXT");
const QString kTextRegion = QStringLiteral("TEXT_REGION");
const QString kLine = QStringLiteral("LINE");
const QString kImage = QStringLiteral("IMAGE");
const QString kImageRegion = QStringLiteral("IMAGE_REGION");

// Adds the horizontal alignment for "L", "R" or "C" to kBaseTextFlags and always centres
// vertically; any other align adds no horizontal flag.
int regionFlags(const QString& align) {
  int flags = kBaseTextFlags;
  if (align == QLatin1String("L")) flags |= Qt::AlignLeft;
  else if (align == QLatin1String("R")) flags |= Qt::AlignRight;
  else if (align == QLatin1String("C")) flags |= Qt::AlignHCenter;
  return flags | Qt::AlignVCenter;
}

// Whole device units, fractions dropped.
int cut(double v) { return int(v); }

}  // namespace

// The element under construction and the font, as kept around an action that
// draws through this same object.
struct STXT::Element {
  // Copies of cTIP, cTEXT, cALIGN, cIMAGE_FN and plain_.
  QString tip, text, align, image;
  bool plain = false;
  std::optional<int> brush;
  std::optional<double> x1, y1, x2, y2, pen;
  QFont font;
  // textW/textH mirror nTEXT_W/H; x, y, rowH and rowW are the cursor and row extents, which
  // putBack restores only when asked for the cursor.
  double textW = 0, textH = 0;
  double x = 0, y = 0, rowH = 0, rowW = 0;
};

// The surface's integer size as doubles.
struct STXT::Measured {
  double w = 0;
  double h = 0;
};

// MeasureElement keeps what it measured, so that EndElement of the same
// element (same text, font, flags and box) takes it instead of measuring again.
struct STXT::Kept {
  // rich, flags, w, h, text and font together form the key that measure compares; size is the
  // stored result.
  bool rich;
  int flags, w, h;
  QString text;
  QFont font;
  QSize size;
};

// An empty file name leaves the surface's output file as it is; the page size is read at once so
// measures work before open.
STXT::STXT(const QString& fileName) : surface_(surfaceFactory().makeSurface()) {
  if (!fileName.isEmpty()) FileName(fileName);
  readPageSize();
}

STXT::~STXT() = default;

// Reread after every page setting and again once begin succeeds, because orientation, paper and
// margins all change the size.
void STXT::readPageSize() {
  const QSizeF s = surface_->pageSize();
  nPAGE_W = s.width();
  nPAGE_H = s.height();
}

void STXT::takeFont() {
  // Skips the surface call when not painting, or when this same font was already handed over, so
  // repeated setters with unchanged settings cost nothing.
  if (!painting() || (fontGiven_ && given_ == oFONT)) return;
  surface_->setFont(oFONT);
  given_ = oFONT;
  fontGiven_ = true;
}

// True from a successful open until Print; a failed begin keeps it false for good.
bool STXT::painting() const { return opened_ && !failed_ && !ended_; }

// The printer takes page settings only before painting starts.
void STXT::FileName(const QString& fileName) {
  // After open these setters are ignored silently.
  if (opened_) return;
  cFILENAME = SLOBODAN_FN(fileName);
  surface_->setOutputFile(cFILENAME);
}

void STXT::PrinterName(const QString& name) {
  if (opened_) return;
  surface_->setPrinterName(name);
  readPageSize();
}

void STXT::Orientation(const QString& orientation) {
  if (opened_) return;
  // Any other orientation text changes nothing but still rereads the size.
  if (orientation == QLatin1String("P")) surface_->setLandscape(false);
  else if (orientation == QLatin1String("L")) surface_->setLandscape(true);
  readPageSize();
}

void STXT::PaperSize(const QString& paper) {
  if (opened_) return;
  // Only "A4" is recognised; other paper names leave the paper as it is.
  if (paper == QLatin1String("A4")) surface_->setA4();
  readPageSize();
}

void STXT::PageMargins(double left, double top, double right, double bottom, const QString& unit) {
  if (opened_) return;
  // Margins count as millimetres only when unit is exactly "mm".
  surface_->setMargins(QMarginsF(left, top, right, bottom), unit == QLatin1String("mm"));
  readPageSize();
}

void STXT::DefaultFontName(const QString& family) { cDEF_FONT_NAME = family; }
void STXT::DefaultFontSize(double points) { nDEF_FONT_SIZE = points; }

// opened_ is set before begin, so later page setters are refused even when begin fails. The font's
// size is set only when its whole part is positive, e.g. 0.7 keeps the family's own size.
bool STXT::open() {
  opened_ = true;
  readPageSize();
  oFONT = QFont(cDEF_FONT_NAME);
  if (cut(nDEF_FONT_SIZE) > 0) oFONT.setPointSize(cut(nDEF_FONT_SIZE));
  oFONT.setWeight(QFont::Normal);
  oFONT.setItalic(false);
  // failed_ makes every later draw and font call return at once and makes Print return false.
  if (!surface_->begin()) {
    failed_ = true;
    return false;
  }
  readPageSize();
  takeFont();
  nX = nY = 0;
  nPRETH_TEXT_H = nPRETH_TEXT_W = 0;
  return true;
}

// Opens lazily on the first element. A LINE gets pen width 1 and a TEXT_REGION left alignment;
// brush and plain flag reset each time. Text, corners and image file carry over from the previous
// element unless set again.
void STXT::BeginElement(const QString& kind) {
  cTIP = kind;
  if (!opened_) open();
  if (kind == kLine) nPEN_WIDTH = 1;
  if (kind == kTextRegion) cALIGN = QStringLiteral("L");
  qBRUSH_STYLE.reset();
  plain_ = false;
}

void STXT::FontName(const QString& family) {
  if (!painting()) return;
  // A new QFont starts at its default size, so the current point size is carried over; an empty
  // family falls back to cDEF_FONT_NAME.
  const int size = oFONT.pointSize();
  oFONT = QFont(family.isEmpty() ? cDEF_FONT_NAME : family);
  if (size > 0) oFONT.setPointSize(size);
  takeFont();
}

void STXT::FontSize(std::optional<double> points) {
  if (!painting()) return;
  // No value means the default size; a size whose whole part is not positive is ignored, e.g. 0.5
  // leaves the font as it was.
  const int size = cut(points.value_or(nDEF_FONT_SIZE));
  if (size > 0) oFONT.setPointSize(size);
  takeFont();
}

void STXT::FontBold(bool on) {
  if (!painting()) return;
  oFONT.setBold(on);
  takeFont();
}

void STXT::FontItalic(bool on) {
  if (!painting()) return;
  oFONT.setItalic(on);
  takeFont();
}

void STXT::FontUnderline(bool on) {
  if (!painting()) return;
  oFONT.setUnderline(on);
  takeFont();
}

void STXT::SetStretch(int stretch) {
  if (!painting()) return;
  oFONT.setStretch(stretch);
  takeFont();
}

// An unset stretch (AnyStretch) reads as 100.
int STXT::GetStretch() const {
  const int s = oFONT.stretch();
  return s == QFont::AnyStretch ? 100 : s;
}

// Cleared by each BeginElement; only a non-zero style fills, and only when a plain TEXT_REGION is
// drawn.
void STXT::BrushStyle(int style) { qBRUSH_STYLE = style; }

void STXT::Text(const QString& text) {
  cTEXT = text;
  plain_ = false;
}

// Forces plain drawing even when the text contains a closing tag.
void STXT::PlainText(const QString& text) {
  cTEXT = text;
  plain_ = true;
}

void STXT::PenWidth(double width) { nPEN_WIDTH = width; }
void STXT::Align(const QString& align) { cALIGN = align; }
void STXT::ImageFile(const QString& fileName) { cIMAGE_FN = fileName; }
void STXT::Header(Action action) { bHEAD = std::move(action); }

// Rich only when not marked plain and containing a closing tag, e.g. "<b>x</b>"; "a < b" stays
// plain.
bool STXT::rich() const { return !plain_ && cTEXT.contains(QLatin1String("</")); }

// Only "\r\n" pairs become <br>; a lone "\n" is left as it is.
QString STXT::html() const {
  QString h = cTEXT;
  h.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
  return h;
}

// Looks for a kept result with the same key first. keepIt true keeps a new result, and keepIt
// false consumes a kept one, so MeasureElement then EndElement measures once. Rich text is
// measured by width only, plain text within the w by h box.
STXT::Measured STXT::measure(int w, int h, int flags, bool keepIt) {
  const bool r = rich();
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->rich == r && it->flags == flags && it->w == w && it->h == h && it->text == cTEXT &&
        it->font == oFONT) {
      const QSize s = it->size;
      // The erased iterator is not touched again because the function returns at once.
      if (!keepIt) kept_.erase(it);
      return {double(s.width()), double(s.height())};
    }
  }
  const QSize s = r ? surface_->measureRich(w, flags, html())
                    : surface_->measureText(QRect(0, 0, w, h), flags, cTEXT);
  if (keepIt) {
    // At most 64 results; when full, the whole cache is emptied, not only the oldest entry.
    if (kept_.size() >= 64) kept_.clear();
    kept_.push_back({r, flags, w, h, cTEXT, oFONT, s});
  }
  return {double(s.width()), double(s.height())};
}

STXT::Measured STXT::measureText(bool keepIt) {
  // TEXT elements measure against the whole page with the base flags.
  return measure(cut(nPAGE_W), cut(nPAGE_H), kBaseTextFlags, keepIt);
}

// Needs all four corners.
STXT::Measured STXT::measureRegion(bool keepIt) {
  // Equal corners mean no extent was given and use the whole page; reversed corners clamp to 0,
  // e.g. x1 50 and x2 30 give width 0.
  const double w = *nX1 == *nX2 ? nPAGE_W : std::max(0.0, *nX2 - *nX1);
  const double h = *nY1 == *nY2 ? nPAGE_H : std::max(0.0, *nY2 - *nY1);
  return measure(cut(w), cut(h), regionFlags(cALIGN), keepIt);
}

// The image scaled to the region's width keeps its proportions; an image that
// does not load, or a region without width, has no height.
double STXT::imageHeight(const QImage& image) const {
  // Example: a region 200 wide and an image 400×100 give 200×100/400 = 50.
  const double w = *nX2 - *nX1;
  if (image.isNull() || image.width() <= 0 || w <= 0) return 0;
  return w * image.height() / image.width();
}

// Height the element will take: for regions at least the corners' own height, for TEXT the
// measured height, for IMAGE its pixel height. Lines, other kinds and regions lacking a corner
// give 0.
double STXT::MeasureElement() {
  if (!painting()) return 0;
  const bool corners = nX1 && nX2 && nY1 && nY2;
  if (cTIP == kText) return measureText(true).h;
  if (cTIP == kTextRegion && corners) return std::max(*nY2 - *nY1, measureRegion(true).h);
  if (cTIP == kImageRegion && corners)
    return std::max(*nY2 - *nY1, imageHeight(QImage(cIMAGE_FN)));
  if (cTIP == kImage) return QImage(cIMAGE_FN).height();
  return 0;
}

void STXT::EndElement() {
  // Does nothing before a successful open or after Print.
  if (!painting()) return;
  if (cTIP == kText) endText();
  else if (cTIP == kTextRegion) endTextRegion();
  else if (cTIP == kLine) endLine();
  else if (cTIP == kImage) endImage();
  else if (cTIP == kImageRegion) endImageRegion();
}

// Draws at the cursor, or against the page width when aligned "R" or "C". The row height grows to
// the tallest element, and the row width becomes this element's width, for NewRow and SameRow.
void STXT::endText() {
  const Measured m = measureText(false);
  nTEXT_W = m.w;
  nTEXT_H = m.h;
  // The break comes before x is worked out, so left-aligned text starts at 0 on the new page.
  if (nY >= nPAGE_H) pageBreak(false);
  double x = nX;
  if (cALIGN == QLatin1String("R")) x = nPAGE_W - nTEXT_W;
  else if (cALIGN == QLatin1String("C")) x = (nPAGE_W - nTEXT_W) / 2;
  const QRect rect(cut(x), cut(nY), cut(nTEXT_W), cut(nTEXT_H));
  // With lDRAW off (header measuring) nothing is drawn, but the row bookkeeping below still
  // advances.
  if (lDRAW) {
    if (rich()) surface_->drawRich(rect, kBaseTextFlags, html());
    else surface_->drawText(rect, kBaseTextFlags, cTEXT);
  }
  nPRETH_TEXT_H = std::max(nPRETH_TEXT_H, nTEXT_H);
  nPRETH_TEXT_W = nTEXT_W;
}

void STXT::endTextRegion() {
  if (!nX1 || !nX2 || !nY1 || !nY2) return;
  const int flags = regionFlags(cALIGN);
  const Measured m = measureRegion(false);
  nTEXT_W = m.w;
  nTEXT_H = m.h;
  // A region whose bottom reaches the page end breaks first; pageBreak moves its corners below
  // whatever the break action draws.
  if (*nY2 >= nPAGE_H) pageBreak(true);
  const double x1 = *nX1, x2 = *nX2, y1 = *nY1, y2 = *nY2;
  // Never smaller than the corners or the measured text. The height also covers the row's tallest
  // element so far, e.g. row 40, corners 25 apart and text 30 give 40.
  const QRect rect(cut(x1), cut(y1), cut(std::max(x2 - x1, nTEXT_W)),
                   cut(std::max({nPRETH_TEXT_H, y2 - y1, nTEXT_H})));
  if (lDRAW) {
    if (rich()) {
      surface_->drawRich(rect, flags, html());
    } else {
      // The fill goes before the text so the text stays on top; rich text gets no fill.
      if (qBRUSH_STYLE && *qBRUSH_STYLE != 0) surface_->fill(rect, *qBRUSH_STYLE);
      surface_->drawText(rect, flags, cTEXT);
    }
  }
  nPRETH_TEXT_W = x2 - x1;
  nPRETH_TEXT_H = std::max({nPRETH_TEXT_H, y2 - y1, nTEXT_H});
}

void STXT::endLine() {
  if (!nX1 || !nX2 || !nY1 || !nY2 || !lDRAW) return;
  // A missing width means 1; negative widths become 0 and fractions drop.
  const int pen = std::max(0, cut(nPEN_WIDTH.value_or(1)));
  surface_->drawLine(QPoint(cut(*nX1), cut(*nY1)), QPoint(cut(*nX2), cut(*nY2)), pen);
}

void STXT::endImage() {
  const QImage image(cIMAGE_FN);
  if (image.isNull() || !lDRAW) return;
  // Drawn at the cursor at its pixel size; neither the cursor nor the row extents move.
  surface_->drawImage(QRect(cut(nX), cut(nY), image.width(), image.height()), image);
}

void STXT::endImageRegion() {
  if (!nX1 || !nX2 || !nY1 || !nY2) return;
  const QImage image(cIMAGE_FN);
  const double w = *nX2 - *nX1;
  const double h = imageHeight(image);
  // An image with no height is not drawn, yet the row extents still take the corners' height.
  if (lDRAW && h > 0)
    surface_->drawImage(QRect(cut(*nX1), cut(*nY1), cut(w), cut(std::max(*nY2 - *nY1, h))), image);
  nPRETH_TEXT_H = std::max({nPRETH_TEXT_H, *nY2 - *nY1, h});
}

// While nothing is drawn (header measuring) a break only moves the cursor:
// no real page is added and the page-break action does not run.
void STXT::pageBreak(bool region) {
  if (lDRAW) {
    surface_->newPage();
    // Nothing in this code clears this flag once it is set.
    lSKOCIO_NA_NOVU_STRANU = true;
  }
  nX = nY = 0;
  // The region keeps its height and moves to the top, e.g. y1 780 and y2 800 become 0 and 20.
  if (region) {
    *nY2 -= *nY1;
    *nY1 = 0;
  }
  if (!lDRAW) return;
  runBreakAction();
  // The action moved the cursor down, so the region now sits just below what it drew.
  if (region) {
    const double h = *nY2 - *nY1;
    *nY1 = nY;
    *nY2 = nY + h;
  }
}

// The action draws through this object; the element under construction gets
// its own settings back afterwards. A break inside the action does not run
// it again.
void STXT::runBreakAction() {
  if (!bSTA_KADA_SKOCI || inAction_) return;
  // Needed because the action's own elements overwrite the shared properties and the font.
  const Element e = keep();
  inAction_ = true;
  const Action action = bSTA_KADA_SKOCI;  // the action may replace itself
  action();
  inAction_ = false;
  // The cursor is not restored: whatever the action drew stays above the element.
  putBack(e, false);
}

// Unlike pageBreak, this does not move the region below what the break action draws; it also works
// when only Y1 is set.
void STXT::NewPage() {
  if (!painting()) return;
  nX = nY = 0;
  if (lDRAW) {
    surface_->newPage();
    lSKOCIO_NA_NOVU_STRANU = true;
  }
  if (nY1) {
    if (nY2) *nY2 -= *nY1;
    *nY1 = 0;
  }
  if (lDRAW) runBreakAction();
}

// Snapshot of every element property, the font and the cursor; paired with putBack.
STXT::Element STXT::keep() const {
  Element e;
  e.tip = cTIP;
  e.text = cTEXT;
  e.align = cALIGN;
  e.image = cIMAGE_FN;
  e.plain = plain_;
  e.brush = qBRUSH_STYLE;
  e.x1 = nX1;
  e.y1 = nY1;
  e.x2 = nX2;
  e.y2 = nY2;
  e.pen = nPEN_WIDTH;
  e.font = oFONT;
  e.textW = nTEXT_W;
  e.textH = nTEXT_H;
  e.x = nX;
  e.y = nY;
  e.rowH = nPRETH_TEXT_H;
  e.rowW = nPRETH_TEXT_W;
  return e;
}

// With cursor false, the cursor and row extents the action produced survive; takeFont sends the
// restored font only if it differs from the last one given.
void STXT::putBack(const Element& e, bool cursor) {
  cTIP = e.tip;
  cTEXT = e.text;
  cALIGN = e.align;
  cIMAGE_FN = e.image;
  plain_ = e.plain;
  qBRUSH_STYLE = e.brush;
  nX1 = e.x1;
  nY1 = e.y1;
  nX2 = e.x2;
  nY2 = e.y2;
  nPEN_WIDTH = e.pen;
  oFONT = e.font;
  nTEXT_W = e.textW;
  nTEXT_H = e.textH;
  if (cursor) {
    nX = e.x;
    nY = e.y;
    nPRETH_TEXT_H = e.rowH;
    nPRETH_TEXT_W = e.rowW;
  }
  takeFont();
}

// Runs the header with drawing off and records how far it moved the cursor, e.g. start 100 and end
// 160 give 60. Everything, the cursor included, is then restored, so measuring leaves no trace.
void STXT::ODREDI_VISINU_HEADERA() {
  if (!bHEAD) return;
  const bool drawing = lDRAW;
  lDRAW = false;
  const Element e = keep();
  bHEAD();
  nVISINA_HEAD = nY - e.y;
  putBack(e, true);
  lDRAW = drawing;
}

// Later calls return the first result without ending the surface again. Before open the result is
// false and ended_ stays unset.
bool STXT::Print() {
  if (ended_) return result_;
  if (!opened_) return false;
  ended_ = true;
  result_ = !failed_ && surface_->end();
  if (!result_) failed_ = true;
  return result_;
}

// Opens the output on the desktop only when this call did the ending and it succeeded, and only if
// the trimmed file name names an existing file.
bool STXT::View() {
  const bool ending = opened_ && !ended_;
  const bool ok = Print();
  if (!ending || !ok) return ok;
  const QFileInfo file(cFILENAME.trimmed());
  if (file.isFile()) openOnDesktop(file.absoluteFilePath());
  return ok;
}

// Measures ------------------------------------------------------------------

double STXT::xValue(const QVariant& value, std::optional<double>& x) {
  // No value means the cursor, and a number is an offset from it. A percent is of the page width,
  // e.g. 25 on 600 gives 150. Millimetres convert to points, and text kind is absolute. An ignored
  // value leaves x as it was, and 0 is returned while x is unset.
  const Measure m = readMeasure(value);
  switch (m.kind) {
    case MeasureKind::Absent: x = nX; break;
    case MeasureKind::Number: x = nX + m.n; break;
    case MeasureKind::Percent: x = nPAGE_W * m.n / 100; break;
    case MeasureKind::Millimetres: x = MM2PT(m.n); break;
    case MeasureKind::Text: x = m.n; break;
    case MeasureKind::Ignored: break;
  }
  return x.value_or(0);
}

// Without a mode, a plain number is an offset from the cursor and other kinds are absolute; "A" or
// "R" overrides that. An absent value that is not absolute adds the cursor to the current y, e.g.
// y 30 and cursor 100 give 130. A percent ignores the mode.
double STXT::yValue(const QVariant& value, const QString& mode, std::optional<double>& y) {
  const Measure m = readMeasure(value);
  const bool absolute = mode.isNull() ? m.kind != MeasureKind::Number : mode == QLatin1String("A");
  const bool relative = mode.isNull() ? m.kind == MeasureKind::Number : mode == QLatin1String("R");
  switch (m.kind) {
    case MeasureKind::Absent: y = absolute ? nY : y.value_or(0) + nY; break;
    case MeasureKind::Number: y = relative ? nY + m.n : m.n; break;
    case MeasureKind::Percent: y = nPAGE_H * m.n / 100; break;
    case MeasureKind::Millimetres: y = absolute ? MM2PT(m.n) : nY + MM2PT(m.n); break;
    case MeasureKind::Text: y = absolute ? m.n : nY + m.n; break;
    case MeasureKind::Ignored: break;
  }
  return y.value_or(0);
}

double STXT::X1(const QVariant& value) { return xValue(value, nX1); }
double STXT::X2(const QVariant& value) { return xValue(value, nX2); }
double STXT::Y1(const QVariant& value, const QString& mode) { return yValue(value, mode, nY1); }
double STXT::Y2(const QVariant& value, const QString& mode) { return yValue(value, mode, nY2); }

// No value moves down by the row's tallest element and starts a new row height, e.g. nY 100 and
// row 14 give 114. Only that case clears the row height. Other kinds convert through measureExtent
// against the page height. Every call returns x to 0.
void STXT::NewRow(const QVariant& value, const QString& mode) {
  const Measure m = readMeasure(value);
  const bool absolute = mode.isNull() ? m.kind != MeasureKind::Number : mode == QLatin1String("A");
  const bool relative = mode.isNull() ? m.kind == MeasureKind::Number : mode == QLatin1String("R");
  switch (m.kind) {
    case MeasureKind::Absent:
      nY += nPRETH_TEXT_H;
      nPRETH_TEXT_H = 0;
      break;
    case MeasureKind::Number:
      nY = relative ? nY + m.n : m.n;
      break;
    case MeasureKind::Percent:
    case MeasureKind::Millimetres:
    case MeasureKind::Text: {
      const double amount = measureExtent(m, nPAGE_H);
      nY = absolute ? amount : nY + amount;
      break;
    }
    case MeasureKind::Ignored:
      break;
  }
  nX = 0;
}

// No value moves right by the last element's width; a number moves by that amount; other kinds set
// x from measureExtent against the page width.
void STXT::SameRow(const QVariant& value) {
  const Measure m = readMeasure(value);
  switch (m.kind) {
    case MeasureKind::Absent: nX += nPRETH_TEXT_W; break;
    case MeasureKind::Number: nX += m.n; break;
    case MeasureKind::Percent:
    case MeasureKind::Millimetres:
    case MeasureKind::Text: nX = measureExtent(m, nPAGE_W); break;
    case MeasureKind::Ignored: break;
  }
}

}  // namespace korvan::print
