#include "storage/Cp1252.h"

#include <algorithm>
#include <array>

namespace {

// What the code page puts at 0x80-0x9F; 0 marks the five undefined bytes,
// which decode to the C1 control of the same value so that they survive.
constexpr std::array<char16_t, 32> HighTable{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr char16_t decodeTable(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && HighTable[b - 0x80] != 0)
        return HighTable[b - 0x80];
    return b;
}

// Exact encoding, or -1 when the code page lacks the character.
int encodeExact(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c >= 0x80 && c <= 0x9F)  // only the undefined bytes map to themselves
        return HighTable[c - 0x80] == 0 ? int(c) : -1;
    for (int i = 0; i < 32; ++i) {
        if (HighTable[i] == c)
            return 0x80 + i;
    }
    return -1;
}

// Letters whose base letter Unicode does not give by decomposition.
char16_t undecomposedBase(char16_t c)
{
    switch (c) {
    case u'\u0141': return u'L';  // Ł
    case u'\u0142': return u'l';  // ł
    case u'\u0110': return u'D';  // Đ
    case u'\u0111': return u'd';  // đ
    case u'\u0131': return u'i';  // ı
    case u'\u0126': return u'H';  // Ħ
    case u'\u0127': return u'h';  // ħ
    case u'\u0166': return u'T';  // Ŧ
    case u'\u0167': return u't';  // ŧ
    default: return 0;
    }
}

// Best fit: the first character of the decomposition (the base letter
// without its accents), when the code page has it.
char bestFit(char16_t c)
{
    if (const char16_t base = undecomposedBase(c))
        return char(base);
    QString decomposition = QChar(c).decomposition();
    while (!decomposition.isEmpty()) {
        const char16_t first = decomposition.at(0).unicode();
        const int exact = encodeExact(first);
        if (exact >= 0 && first >= 0x20)
            return char(exact);
        decomposition = QChar(first).decomposition();
    }
    return '?';
}

// Every byte's character in UTF-8: its length, then at most three bytes.
using Utf8Table = std::array<std::array<char, 4>, 256>;

constexpr Utf8Table makeUtf8Table()
{
    Utf8Table table{};
    for (int b = 0; b < 256; ++b) {
        const char16_t c = decodeTable(static_cast<unsigned char>(b));
        std::array<char, 4> &entry = table[size_t(b)];
        if (c < 0x80) {
            entry = {1, char(c), 0, 0};
        } else if (c < 0x800) {
            entry = {2, char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)), 0};
        } else {
            entry = {3, char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        }
    }
    return table;
}

constexpr Utf8Table Utf8 = makeUtf8Table();

}  // namespace

namespace Cp1252 {

char encodeChar(char16_t c)
{
    const int exact = encodeExact(c);
    return exact >= 0 ? char(exact) : bestFit(c);
}

QChar decodeByte(unsigned char b)
{
    return QChar(decodeTable(b));
}

char foldCase(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return char(b + 0x20);
    switch (b) {
    case 0x8A:  // Š
    case 0x8C:  // Œ
    case 0x8E:  // Ž
        return char(b + 0x10);
    case 0x9F:  // Ÿ
        return char(0xFF);
    default: return byte;
    }
}

QByteArray encode(QStringView text)
{
    // One byte a character at most.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.truncate(encodeInto(text, bytes.data(), bytes.size()));
    return bytes;
}

qsizetype encodeInto(QStringView text, char *out, qsizetype limit)
{
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size() && written < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[written++] = char(c);
            continue;
        }
        // A character outside the basic plane is one character: one byte.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out[written++] = '?';
            ++i;
            continue;
        }
        out[written++] = encodeChar(c);
    }
    return written;
}

bool holds(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return encodeExact(c.unicode()) >= 0; });
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(decodeTable(static_cast<unsigned char>(bytes[i])));
    return text;
}

void appendUtf8(QByteArrayView bytes, QByteArray &utf8)
{
    const qsizetype start = utf8.size();
    utf8.resize(start + 3 * bytes.size());
    char *out = utf8.data() + start;
    for (const char byte : bytes) {
        const std::array<char, 4> &entry = Utf8[static_cast<unsigned char>(byte)];
        out[0] = entry[1];
        out[1] = entry[2];
        out[2] = entry[3];
        out += entry[0];
    }
    utf8.truncate(out - utf8.constData());
}

QString storedForm(QStringView text)
{
    return decode(encode(text));
}

}  // namespace Cp1252
