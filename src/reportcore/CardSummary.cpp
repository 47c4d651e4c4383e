/*
 * Composes the summary line directly in Windows-1252 bytes, without decoding the fields.
 * lineLength() gives the exact size, appendLine() makes that much room and writeLine() fills it
 * without checking bounds. The widths therefore stand twice, in FixedWidth and in writeLine(), and
 * must be changed together, or the line would overrun its room or leave bytes unwritten.
 */
#include "reportcore/CardSummary.h"

#include "storage/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes `text` into `width` bytes at `to`, cut or filled with spaces; returns the end.
char *putFitted(char *to, QByteArrayView text, qsizetype width)
{
    const qsizetype kept = std::min(text.size(), width);
    std::memcpy(to, text.data(), size_t(kept));
    std::memset(to + kept, ' ', size_t(width - kept));
    return to + width;
}

char *putLiteral(char *to, QByteArrayView text)
{
    std::memcpy(to, text.data(), size_t(text.size()));
    return to + text.size();
}

constexpr QByteArrayView Tipo = "  Tipo: ";
constexpr QByteArrayView Anno = "  Anno: ";
constexpr QByteArrayView Paese = "  Paese: ";
constexpr QByteArrayView Serie = "  Serie: ";
constexpr QByteArrayView Valore = "  Valore: \x80 ";  // 0x80 is the euro sign in Windows-1252
// The fixed part comes to 146 bytes, labels included; a value of "12,50" makes a line of 151. No
// terminating zero is counted or written.
constexpr qsizetype FixedWidth =
    28 + Tipo.size() + 24 + Anno.size() + 4 + Paese.size() + 24 + Serie.size() + 20 + Valore.size();

}  // namespace

qsizetype CardSummary::lineLength(const char *record)
{
    return FixedWidth + TScheda::fieldBytes(record, TScheda::Valore).size();
}

char *CardSummary::writeLine(const char *record, char *to)
{
    to = putFitted(to, TScheda::fieldBytes(record, TScheda::Denominazione), 28);
    to = putLiteral(to, Tipo);
    to = putFitted(to, TScheda::fieldBytes(record, TScheda::Tipologia), 24);
    to = putLiteral(to, Anno);
    to = putFitted(to, TScheda::fieldBytes(record, TScheda::Anno), 4);
    to = putLiteral(to, Paese);
    to = putFitted(to, TScheda::fieldBytes(record, TScheda::Paese), 24);
    to = putLiteral(to, Serie);
    to = putFitted(to, TScheda::fieldBytes(record, TScheda::Serie), 20);
    to = putLiteral(to, Valore);
    return putLiteral(to, TScheda::fieldBytes(record, TScheda::Valore));
}

void CardSummary::appendLine(const char *record, QByteArray &out)
{
    // The old length is kept as an offset because growing may move the buffer; the pointer is
    // taken only after the resize.
    const qsizetype start = out.size();
    const qsizetype end = start + lineLength(record);
    // resize() alone would grow the buffer by the line, copying it every time.
    if (end > out.capacity())
        out.reserve(std::max(end, 2 * out.capacity()));
    out.resize(end);
    writeLine(record, out.data() + start);
}

QByteArray CardSummary::lineBytes(const TScheda &card)
{
    QByteArray line;
    appendLine(card.bytes().constData(), line);
    return line;
}

QString CardSummary::line(const TScheda &card)
{
    return Cp1252::decode(lineBytes(card));
}
