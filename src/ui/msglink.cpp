/*
 * Shows notice boxes with a clickable link and opens those links. MSGLINK keeps the icon and font
 * in a pending look for the length of the presenter call. showLinkDialog takes that look and shows
 * a rich-text label with an Ok button. A clicked link goes through OTVORI_LINK, which opens only
 * local files and http or https addresses.
 */
#include "ui/msglink.h"

#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "common/desktop.h"
#include "common/msg.h"
#include "platform/shell.h"

namespace korvan {
namespace {

struct LinkLook {
  QString icon;
  std::optional<QFont> font;
};
const LinkLook* pendingLook = nullptr;

}  // namespace

void MSGLINK(const QString& title, const QString& iconRes, const std::optional<QFont>& font,
             const QString& richText) {
  const LinkLook look{iconRes, font};
  const LinkLook* previous = pendingLook;
  // Points at a local that lives only during this call; the previous look is put back afterwards,
  // so nested calls stack.
  pendingLook = &look;
  presenter().show({BoxKind::Link, title, richText});
  pendingLook = previous;
}

QString LINK_NA_FAJL(const QString& localPath, const QString& visibleText) {
  // The URL is percent-encoded and then HTML-escaped, so quotes and ampersands in a path cannot
  // break the href attribute.
  const QString href = QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded);
  return QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">") +
         visibleText.toHtmlEscaped() + QStringLiteral("</a>");
}

bool OTVORI_LINK(const QString& link) {
  // In strict mode a malformed link is invalid and ends in the refusal at the end.
  const QUrl url(link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && url.isLocalFile()) {
    const QString path = url.toLocalFile();
    return openOnDesktop(path);
  }
  if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    const platform::OpenResult r = platform::shell().openUrl(url);
    // On failure a message gives the reason, and the result is whatever MSG returns.
    return r || MSG(openFailureText(link, r));
  }
  // Every other scheme is refused with a message.
  return MSG(QStringLiteral("Link nije dozvoljen: ") + link);
}

namespace detail {

int showLinkDialog(const Box& box) {
  const LinkLook* look = pendingLook;
  pendingLook = nullptr;  // a nested notice does not take this one's look
  QDialog dlg;
  dlg.setWindowTitle(box.title);
  if (look && !look->icon.isEmpty()) dlg.setWindowIcon(QIcon(look->icon));
  if (look && look->font) dlg.setFont(*look->font);
  auto* grid = new QGridLayout(&dlg);
  auto* label = new QLabel(&dlg);
  label->setTextFormat(Qt::RichText);
  label->setText(box.text);
  label->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // A click on the link leaves the focus where it was; Tab still reaches it.
  label->setFocusPolicy(Qt::TabFocus);
  // Off, so each link goes through OTVORI_LINK and its scheme checks rather than the label opening
  // it itself.
  label->setOpenExternalLinks(false);
  auto* ok = new QPushButton(QStringLiteral("Ok"), &dlg);
  ok->setDefault(true);
  // Once the link is followed, Enter means "Ok" again, not the link once more.
  QObject::connect(label, &QLabel::linkActivated, &dlg, [ok](const QString& l) {
    OTVORI_LINK(l);
    ok->setFocus(Qt::OtherFocusReason);
  });
  QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  grid->addWidget(label, 0, 0);
  grid->addWidget(ok, 1, 0);
  dlg.exec();
  // A notice has no choice, so the answer is 0 however the dialog ends.
  return 0;
}

}  // namespace detail
}  // namespace korvan
