#include "forms/Controls.h"

#include <QLineEdit>
#include <QTextDocument>

namespace forms {

QString ToQString(const AnsiString& text) { return QString::fromStdU16String(AnsiToUnicode(text)); }

AnsiString FromQString(const QString& text) { return UnicodeToAnsi(text.toStdU16String()); }

AnsiString MemoText(const QPlainTextEdit& memo) {
  // The raw text keeps every character as typed (toPlainText would turn a
  // no-break space into a blank); blocks are parted by U+2029 and a line
  // break typed inside a block is U+2028. Both are CR LF in the memo's text.
  QString raw = memo.document()->toRawText();
  QString text;
  text.reserve(raw.size() + raw.size() / 8);
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      text += QLatin1String("\r\n");
    else
      text += c;
  }
  return FromQString(text);
}

void SetMemoText(QPlainTextEdit& memo, const AnsiString& text) { memo.setPlainText(ToQString(text)); }

AnsiString ComboText(const QComboBox& combo) { return FromQString(combo.currentText()); }

void SetComboText(QComboBox& combo, const AnsiString& text) { combo.setEditText(ToQString(text)); }

void SetComboItems(QComboBox& combo, const std::vector<AnsiString>& items) {
  const QString text = combo.currentText();
  combo.clear();
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const AnsiString& item : items) list.append(ToQString(item));
  combo.addItems(list);
  combo.setCurrentIndex(-1);
  combo.setEditText(text);
}

}  // namespace forms
