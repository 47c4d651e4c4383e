/*
 * Trims text and Windows-1252 bytes by moving two indices inward, and folds ASCII letters; the
 * trims that return views copy nothing, so their source must outlive them.
 */
#include "storage/TextRules.h"

namespace TextRules {

QString trimmed(QStringView text)
{
    return trimmedView(text).toString();
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    // Without the cast, 0xEC would be negative where char is signed and be trimmed as blank.
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 32)
        --end;
    return bytes.sliced(begin, end - begin);
}

QString foldAZ(QStringView text)
{
    QString folded = text.toString();
    for (QChar &c : folded) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return folded;
}

}  // namespace TextRules
