#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252 with a table of our own: every byte survives a round trip
// (the five undefined bytes decode to U+0081, U+008D, U+008F, U+0090, U+009D),
// and a character outside the code page becomes its base letter, else '?',
// always one byte per character.
namespace Cp1252 {
QByteArray encode(QStringView text);
// The first bytes of encode(text), at most `limit`, written to `out`; returns how many.
qsizetype encodeInto(QStringView text, char *out, qsizetype limit);
QString decode(QByteArrayView bytes);
// decode(bytes).toUtf8() appended to `utf8`, without the UTF-16 text between.
void appendUtf8(QByteArrayView bytes, QByteArray &utf8);
char encodeChar(char16_t c);
// The text as an archive gives it back: every character the code page lacks
// replaced by its stand-in, everything else (blanks included) as it was.
QString storedForm(QStringView text);
// Whether the code page holds every character of the text, so that
// storedForm() gives it back unchanged.
bool holds(QStringView text);
QChar decodeByte(unsigned char b);
// The case fold of QString::toCaseFolded on one byte: two texts differ only in
// case exactly when their folded bytes are equal. The micro sign stays as it
// is: its fold, the Greek mu, is outside the code page, and no other byte
// folds to it.
char foldCase(char byte);
}  // namespace Cp1252
