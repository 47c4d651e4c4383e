#pragma once

#include <QString>

class QDate;

// The number and date formats in force for the whole run: decimal comma and
// the short date dd/MM/yyyy. main() applies them before the first window, as
// does every other program that shows windows.
namespace ProcessFormats {
inline constexpr char ShortDateFormat[] = "dd/MM/yyyy";

void apply();
QChar decimalPoint();
QString shortDate(const QDate &date);
}  // namespace ProcessFormats
