#include "ui/textlimit.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>

namespace korvan {
namespace {

class ByteLimit : public QValidator {
 public:
  ByteLimit(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
  State validate(QString& input, int& pos) const override {
    input = cutToBytes(input, bytes_, pos);
    return Acceptable;
  }

 private:
  const int bytes_;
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
  // A character takes one byte at least: the character limit never lets more in.
  edit->setMaxLength(std::max(bytes, 0));
  edit->setValidator(new ByteLimit(bytes, edit));
}

void limitColumnBytes(QAbstractItemView* view, const QHash<int, int>& bytes) {
  if (!view) return;
  for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
    view->setItemDelegateForColumn(it.key(), new ByteLimitDelegate(it.value(), view));
}

}  // namespace korvan
