#include "storage/ProcessFormats.h"

#include <QDate>
#include <QLocale>

namespace ProcessFormats {
void apply()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

QChar decimalPoint()
{
    return QLocale().decimalPoint().front();
}

QString shortDate(const QDate &date)
{
    // Qt's Italian short format has a two-digit year; the program shows four.
    return date.toString(QLatin1String(ShortDateFormat));
}
}  // namespace ProcessFormats
