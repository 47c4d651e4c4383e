#pragma once

#include "reportcore/Report.h"

#include <QDateTime>
#include <QString>

class SummaryLines;

// The printed summary "Riepilogo dati": A4 landscape, a title band on the
// first page, the list lines in a monospaced body that splits over as many
// pages as it needs, and one closing line after it.
namespace SummaryReport {
inline constexpr double LinePitch = 3.39;  // millimetres per body line
inline constexpr double BodyExtra = 2.65;  // the body band is this much taller than its lines

// The layout as designed, not yet filled.
Report layout();
// Title, closing line and body lines, the body sized to its lines.
void fill(Report &report, const QString &title, const SummaryLines &lines, const QDateTime &printedAt);
Report filled(const QString &title, const SummaryLines &lines, const QDateTime &printedAt);

// "Stampa eseguita in data dd/mm/yyyy alle ore " + the regional long time.
QString closingLine(const QDateTime &printedAt);
}  // namespace SummaryReport
