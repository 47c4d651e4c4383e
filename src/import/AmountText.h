#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Amounts as collectors write them in a spreadsheet: with the thousands
// grouped by points, commas, blanks (also non-breaking and narrow ones) or
// apostrophes, and a currency sign or code before or after the number.
namespace AmountText {
// Which of point and comma is the decimal separator, the other grouping thousands.
enum class Convention { DecimalComma, DecimalPoint };

struct Reading {
    enum class Kind {
        Empty,      // nothing but blanks
        NotAmount,  // some other text
        Amount,     // one value whatever the convention
        Ambiguous,  // "1.250" or "1,250": the value depends on the convention
    };
    Kind kind = Kind::NotAmount;
    // The value in the value field's form ("1250,00"); for an ambiguous
    // amount, as a decimal comma reads it.
    QString value;
    // An ambiguous amount as a decimal point reads it.
    QString withDecimalPoint;
    // The separator of an ambiguous amount, '.' or ','.
    QChar separator;
    // What an unambiguous amount shows of the convention it was written in.
    std::optional<Convention> writtenIn;

    // The value in the field's form; an ambiguous one read by `convention`.
    QString valueBy(Convention convention) const
    {
        return kind == Kind::Ambiguous && convention == Convention::DecimalPoint ? withDecimalPoint : value;
    }
};

Reading read(QStringView cell);
}  // namespace AmountText
