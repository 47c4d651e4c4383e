#pragma once

#include "storage/TScheda.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The card summary line: the fixed-width one-line text of a card that the
// search and for-sale lists show, the recall matches and the summary report
// prints. Denomination 28, type 24, year 4, country 24, serial 20 characters,
// each trimmed and filled with spaces or cut; the value at its full length.
namespace CardSummary {
// Appends the line of a 3555-byte record to `out`, in Windows-1252 like the
// record itself (every character of a line is in the code page).
void appendLine(const char *record, QByteArray &out);
// The length of the line of a record, and the line written at `to`, which has
// room for it; returns where it ends.
qsizetype lineLength(const char *record);
char *writeLine(const char *record, char *to);
QByteArray lineBytes(const TScheda &card);
QString line(const TScheda &card);
}  // namespace CardSummary
