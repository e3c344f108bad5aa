#pragma once
// The controls' text as 8-bit text: the bytes that reach the contacts file
// and the send. Conversions go through AnsiToUnicode/UnicodeToAnsi so that
// bytes that are not UTF-8 survive a trip through a window.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QString>
#include <vector>

#include "forms/AnsiString.h"

namespace forms {

QString ToQString(const AnsiString& text);
AnsiString FromQString(const QString& text);

// A memo's whole text: its lines joined by CR LF, no line end added after the
// last one; the breaks of word wrap are not part of it.
AnsiString MemoText(const QPlainTextEdit& memo);
// Replaces a memo's text; CR LF, CR and LF each start a new line.
void SetMemoText(QPlainTextEdit& memo, const AnsiString& text);

AnsiString ComboText(const QComboBox& combo);
void SetComboText(QComboBox& combo, const AnsiString& text);
// Replaces the drop-down list with `items`, in order; the field's own text
// stays as it was and no entry becomes the selected one.
void SetComboItems(QComboBox& combo, const std::vector<AnsiString>& items);

}  // namespace forms
