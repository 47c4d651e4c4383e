#pragma once

#include <QString>

class QDate;

// The number and date formats in force for the whole run: decimal comma and
// the short date dd/MM/yyyy. Every window applies them when it is created.
namespace ProcessFormats {
inline constexpr char ShortDateFormat[] = "dd/MM/yyyy";

void apply();
QChar decimalPoint();
QString shortDate(const QDate &date);
}  // namespace ProcessFormats
