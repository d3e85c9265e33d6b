#include "ui/textlimit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>

#include "common/msg.h"

namespace korvan {
namespace {

const char* const kLimitName = "korvanByteLimit";
constexpr int kLineEditMaxLength = 32767;  // QLineEdit's own default

// The editor's validator, and the watch that tells the user when a paste or a
// drop was cut. A typed character that does not fit is refused without a word,
// as a full field refuses it; text the program sets is the caller's to tell.
class ByteLimit : public QValidator {
 public:
  ByteLimit(int bytes, QLineEdit* edit) : QValidator(edit), bytes_(bytes) {
    setObjectName(QLatin1String(kLimitName));
    edit->installEventFilter(this);
    // textEdited comes only from the user's changes, after the validator ran;
    // textChanged follows every change, so a cut of the program's text is
    // forgotten before the next edit.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (cut_ && text == cutText_ && !typing_) tellLater();
    });
    connect(edit, &QLineEdit::textChanged, this, [this] { cut_ = false; });
  }

  State validate(QString& input, int& pos) const override {
    const QString kept = cutToBytes(input, bytes_, pos);
    if (kept.size() != input.size()) {
      cut_ = true;
      cutText_ = kept;
    }
    input = kept;
    return Acceptable;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A key that carries text, and one character from an input method, are
    // typing; Ctrl+V (or Shift+Insert) is a paste, and Ctrl pressed before it
    // types nothing. Several characters an input method commits at once (its
    // clipboard, a phrase) are told when cut, as a paste is.
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      setTyping(!key->matches(QKeySequence::Paste) && !key->text().isEmpty());
    } else if (event->type() == QEvent::InputMethod) {
      setTyping(static_cast<QInputMethodEvent*>(event)->commitString().toUcs4().size() <= 1);
    }
    return QValidator::eventFilter(watched, event);
  }

 private:
  void setTyping(bool typing) {
    typing_ = typing;
    // Until the key is handled. A refused key leaves the text as it was, and
    // no signal to forget the cut.
    if (typing) QTimer::singleShot(0, this, [this] { typing_ = cut_ = false; });
  }

  // After the paste or drop is done (a modal box inside a drop would hold up
  // the program the text came from), and once for all cuts until then.
  void tellLater() {
    if (telling_) return;
    telling_ = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [self = QPointer<ByteLimit>(this)] {
      if (self) self->telling_ = false;
      MSG(TEXT_CUT_MESSAGE());
    });
  }

  const int bytes_;
  mutable bool cut_ = false;  // a validation cut the text to cutText_
  mutable QString cutText_;
  bool typing_ = false;       // the change comes from a typed key
  bool telling_ = false;      // a message is on its way
};

class ByteLimitDelegate : public QStyledItemDelegate {
 public:
  ByteLimitDelegate(int bytes, QObject* parent) : QStyledItemDelegate(parent), bytes_(bytes) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) limitBytes(line, bytes_);
    return editor;
  }

 private:
  const int bytes_;
};

}  // namespace

QString TEXT_CUT_MESSAGE() {
  return QString::fromUtf8("Tekst je duži nego što ovo polje čuva, pa je skraćen.\n"
                           "Proverite šta je ostalo u polju!");
}

QString cutToBytes(const QString& text, int bytes, int& position) {
  qsizetype excess = text.toUtf8().size() - qsizetype(std::max(bytes, 0));
  if (excess <= 0) return text;
  QString out = text;
  int at = std::clamp(position, 0, int(out.size()));
  while (excess > 0 && !out.isEmpty()) {
    // The character before the cut point (the inserted text ends there).
    const int end = at > 0 ? at : int(out.size());
    int start = end - 1;
    if (start > 0 && out[start].isLowSurrogate() && out[start - 1].isHighSurrogate()) --start;
    excess -= out.mid(start, end - start).toUtf8().size();
    out.remove(start, end - start);
    if (at > 0) at = start;
  }
  position = std::min(at, int(out.size()));
  return out;
}

void limitBytes(QLineEdit* edit, int bytes) {
  if (!edit) return;
  // The validator does all the cutting: a character limit of the editor's own
  // would cut a paste first, and without a word.
  edit->setMaxLength(kLineEditMaxLength);
  edit->setValidator(nullptr);
  delete edit->findChild<QObject*>(QLatin1String(kLimitName), Qt::FindDirectChildrenOnly);
  edit->setValidator(new ByteLimit(bytes, edit));
}

void limitColumnBytes(QAbstractItemView* view, const QHash<int, int>& bytes) {
  if (!view) return;
  for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
    view->setItemDelegateForColumn(it.key(), new ByteLimitDelegate(it.value(), view));
}

}  // namespace korvan
