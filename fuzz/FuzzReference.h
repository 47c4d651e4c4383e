#pragma once

// Plain reference versions of the record rules, written from the file format
// alone and kept naive on purpose, for the fuzz targets to check against.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace FuzzReference {

// Stops the run with a message: libFuzzer keeps the input that did it.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "reference mismatch: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

// Windows-1252 bytes 0x80-0x9F; the five undefined ones keep their own code.
inline QChar decodeByte(unsigned char b)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(char16_t(b));
}

inline QString decode(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes)
        text += decodeByte(static_cast<unsigned char>(c));
    return text;
}

inline QString trimmed(QString text)
{
    while (!text.isEmpty() && text.front().unicode() <= 32)
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().unicode() <= 32)
        text.chop(1);
    return text;
}

inline QString foldAZ(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return folded;
}

// A field of a record: the length byte (clamped to the capacity) and the text after it.
inline QString fieldText(const QByteArray &record, int offset, int capacity)
{
    const int length = qMin(int(static_cast<unsigned char>(record[offset])), capacity);
    return trimmed(decode(record.mid(offset + 1, length)));
}

}  // namespace FuzzReference
