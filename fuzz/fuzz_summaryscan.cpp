// The summary scans: the search's matching, the for-sale test and the summary
// line, all worked on the record bytes, against the same rules on unpacked text.

#include "FuzzReference.h"
#include "reportcore/CardMatcher.h"
#include "reportcore/CardSummary.h"
#include "storage/TScheda.h"

#include <cstdint>

namespace {
using namespace FuzzReference;

// Appending `width` blanks first makes the text long enough for any input, so the cut always
// leaves exactly `width` characters: "19" at width 4 becomes "19" and two blanks.
QString fitted(const QString &text, int width)
{
    return (text + QString(width, QLatin1Char(' '))).left(width);
}

// Every field but the last is padded or cut to a fixed column; Valore ends the line at its own
// length.
QString referenceLine(const QByteArray &record)
{
    const auto field = [&](TScheda::Field f) {
        return fieldText(record, TScheda::Fields[f].offset, TScheda::Fields[f].capacity);
    };
    return fitted(field(TScheda::Denominazione), 28) + QStringLiteral("  Tipo: ")
           + fitted(field(TScheda::Tipologia), 24) + QStringLiteral("  Anno: ") + fitted(field(TScheda::Anno), 4)
           + QStringLiteral("  Paese: ") + fitted(field(TScheda::Paese), 24) + QStringLiteral("  Serie: ")
           + fitted(field(TScheda::Serie), 20) + QStringLiteral("  Valore: \u20ac ") + field(TScheda::Valore);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input: up to three criteria (field byte, length byte, Latin-1 text), then the record.
    size_t at = 0;
    QList<CardMatcher::Criterion> criteria;
    // Both header bytes must be present, which also keeps the unsigned `size - at - 2` below from
    // wrapping.
    for (int i = 0; i < 3 && at + 2 <= size; ++i) {
        const auto f = TScheda::Field(data[at] % TScheda::TextFieldCount);
        // At most 15 characters, cut to what is left: a length byte of 20 asks for 4, but gets 3
        // when only 3 bytes remain.
        const size_t length = qMin<size_t>(data[at + 1] % 16, size - at - 2);
        criteria.append({f, QString::fromLatin1(reinterpret_cast<const char *>(data + at + 2), qsizetype(length))});
        at += 2 + length;
    }
    QByteArray record(reinterpret_cast<const char *>(data + at),
                      qsizetype(qMin<size_t>(size - at, TScheda::RecordSize)));
    // Short input is filled with zeros to a whole record, because the matchers receive a bare
    // pointer without a length.
    record.append(QByteArray(TScheda::RecordSize - record.size(), '\0'));

    bool expected = true;
    for (const CardMatcher::Criterion &c : criteria) {
        // A blank criterion restricts nothing, so with no other criteria every record is expected
        // to match.
        if (trimmed(c.text).isEmpty())
            continue;
        const QString text = fieldText(record, TScheda::Fields[c.field].offset, TScheda::Fields[c.field].capacity);
        // Criteria must all hold, and blanks around a criterion's text still count in the
        // comparison.
        expected = expected && foldAZ(text).contains(foldAZ(c.text));
    }
    check(CardMatcher::search(criteria).matches(record.constData()) == expected, "search match");

    const QString flag =
        fieldText(record, TScheda::Fields[TScheda::InVendita].offset, TScheda::Fields[TScheda::InVendita].capacity);
    // Only the exact text "No" excludes a card; an empty flag counts as for sale.
    check(CardMatcher::forSale().matches(record.constData()) == (flag != QLatin1String("No")), "for-sale match");

    QByteArray line;
    CardSummary::appendLine(record.constData(), line);
    check(decode(line) == referenceLine(record), "summary line");
    check(CardSummary::line(TScheda(record)) == referenceLine(record), "summary line of a card");
    return 0;
}
