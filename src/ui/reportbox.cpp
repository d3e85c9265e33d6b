#include "ui/reportbox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace korvan::detail {
namespace {

// Room a window manager's title bar and borders take around the box.
constexpr int kDecoration = 48;

QScreen* screenForBox() {
  if (QWidget* w = QApplication::activeWindow()) return w->screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

int showReportBox(const Box& box) {
  QDialog dlg;
  dlg.setObjectName(QStringLiteral("reportBox"));
  dlg.setWindowTitle(box.title);
  dlg.setSizeGripEnabled(true);
  auto* grid = new QGridLayout(&dlg);

  auto* icon = new QLabel(&dlg);
  const int iconSize = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
  icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &dlg).pixmap(iconSize));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  grid->addWidget(icon, 0, 0);

  auto* text = new QPlainTextEdit(&dlg);
  text->setObjectName(QStringLiteral("report"));
  text->setReadOnly(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QString shown = box.text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text->setPlainText(shown);
  grid->addWidget(text, 0, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  grid->addWidget(buttons, 1, 0, 1, 2);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Ok)->setFocus();

  // As wide as the longest line and as tall as all of them, within the screen.
  const QRect avail = screenForBox()->availableGeometry();
  const QFontMetrics fm(text->font());
  int longest = 0;
  for (const QString& line : shown.split(u'\n')) longest = std::max(longest, fm.horizontalAdvance(line));
  const int frame = 2 * text->frameWidth() + 2 * int(text->document()->documentMargin());
  const int scrollBar = text->verticalScrollBar()->sizeHint().width();
  const int textWidth = std::min(longest + frame + scrollBar, avail.width() * 3 / 4);
  const int lines = int(shown.count(u'\n')) + 1;
  // One more line than the text holds, for the editor's own spacing.
  const int textHeight = (lines + 1) * fm.lineSpacing() + frame;
  // The box's size hint around a text of that size, then let it shrink to the screen.
  text->setMinimumSize(textWidth, textHeight);
  const QSize want = dlg.sizeHint();
  text->setMinimumSize(std::min(textWidth, 40 * fm.averageCharWidth()), 3 * fm.lineSpacing() + frame);
  const int width = std::min(want.width(), avail.width() - kDecoration);
  const int height = std::min(want.height(), avail.height() - kDecoration);
  dlg.resize(width, height);
  dlg.setMaximumHeight(avail.height() - kDecoration);
  // Centred with room for the title bar: a window's position is its frame's.
  dlg.move(avail.x() + (avail.width() - width) / 2, avail.y() + std::max(0, (avail.height() - height - kDecoration) / 2));
  dlg.exec();
  return 0;
}

}  // namespace korvan::detail
