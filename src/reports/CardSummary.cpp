/*
 * Builds a card's one-line summary straight from its record bytes: each field is cut out, trimmed
 * and fitted to a column, with the value left unpadded at the end.
 */
#include "CardSummary.h"

#include "Cp1252.h"

#include <algorithm>

namespace {

void appendFitted(QByteArray &out, QByteArrayView text, int width)
{
    // Counts bytes, which are characters in Windows-1252: at width 4, "19" gains two blanks and
    // "19855" becomes "1985".
    const qsizetype kept = std::min<qsizetype>(text.size(), width);
    out.append(text.first(kept));
    out.append(width - kept, ' ');
}

}  // namespace

QByteArrayView CardSummary::trimmed(QByteArrayView bytes)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && blank(bytes[begin]))
        ++begin;
    while (end > begin && blank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

QByteArrayView CardSummary::fieldBytes(const char *record, TScheda::Field field)
{
    const FieldDef &f = TScheda::field(field);
    // The byte at the offset holds the text's length; a value above the capacity is cut to it, so
    // the read stays inside the field.
    const int length = std::min<int>(static_cast<unsigned char>(record[f.offset]), f.capacity);
    return trimmed(QByteArrayView(record + f.offset + 1, length));
}

void CardSummary::appendLine(const char *record, QByteArray &out)
{
    appendFitted(out, fieldBytes(record, TScheda::Denominazione), 28);
    out.append("  Tipo: ");
    appendFitted(out, fieldBytes(record, TScheda::Tipologia), 24);
    out.append("  Anno: ");
    appendFitted(out, fieldBytes(record, TScheda::Anno), 4);
    out.append("  Paese: ");
    appendFitted(out, fieldBytes(record, TScheda::Paese), 24);
    out.append("  Serie: ");
    appendFitted(out, fieldBytes(record, TScheda::Serie), 20);
    out.append("  Valore: \x80 ");  // 0x80 is the euro sign in Windows-1252
    out.append(fieldBytes(record, TScheda::Valore));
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
