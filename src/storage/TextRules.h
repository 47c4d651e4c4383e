#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The text rules every window shares.
namespace TextRules {
// Removes the characters of code 32 or below at both ends.
QString trimmed(QStringView text);
// The same, as a view of `text`.
QStringView trimmedView(QStringView text);
// The same on Windows-1252 bytes, whose codes 0 to 32 are the same characters
// and the only ones: trimming the bytes trims the decoded text.
QByteArrayView trimmed(QByteArrayView bytes);
// Folds only the letters a-z to A-Z; accented letters stay as they are.
QString foldAZ(QStringView text);
// The same fold on one Windows-1252 byte.
constexpr char foldAZ(char byte)
{
    return (byte >= 'a' && byte <= 'z') ? char(byte - 32) : byte;
}
}  // namespace TextRules
