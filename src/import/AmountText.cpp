#include "import/AmountText.h"

#include "storage/TextRules.h"
#include "storage/ValueText.h"

#include <QList>

#include <algorithm>

namespace AmountText {
namespace {

const QChar Point('.');
const QChar Comma(',');
const QChar Blank(' ');
const QChar Apostrophe('\'');

// Spreadsheets group thousands with the non-breaking and the narrow space too.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Separator_Space;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QStringView trimmed(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s = s.chopped(1);
    return s;
}

// The signs and codes of the currencies collectors price notes in, and the
// word written after an amount in Italian.
const QString &mark(int i)
{
    static const QString marks[] = {QStringLiteral("€"),   QStringLiteral("$"),   QStringLiteral("£"),
                                    QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"),
                                    QStringLiteral("CHF"), QStringLiteral("euro")};
    return marks[i];
}
constexpr int MarkCount = 8;

// A code is a word of its own: "EUR" opens "EUR 12" and "EUR12", not "EURO".
bool takeMarkFront(QStringView &s)
{
    for (int i = 0; i < MarkCount; ++i) {
        const QString &m = mark(i);
        if (s.startsWith(m, Qt::CaseInsensitive)
            && (s.size() == m.size() || !m.back().isLetter() || !s[m.size()].isLetter())) {
            s = trimmed(s.sliced(m.size()));
            return true;
        }
    }
    return false;
}

bool takeMarkBack(QStringView &s)
{
    for (int i = 0; i < MarkCount; ++i) {
        const QString &m = mark(i);
        if (s.endsWith(m, Qt::CaseInsensitive)
            && (s.size() == m.size() || !m.front().isLetter() || !s[s.size() - m.size() - 1].isLetter())) {
            s = trimmed(s.chopped(m.size()));
            return true;
        }
    }
    return false;
}

bool takeSign(QStringView &s, bool &negative)
{
    if (s.isEmpty())
        return false;
    const QChar c = s.front();
    if (c != QLatin1Char('-') && c != QLatin1Char('+') && c != QChar(0x2212))
        return false;
    negative = c != QLatin1Char('+');
    s = trimmed(s.sliced(1));
    return true;
}

// A number cut into its runs of digits and the separators between them:
// '.', ',', a blank or an apostrophe.
struct Parts {
    QList<QStringView> runs;
    QList<QChar> separators;

    qsizetype count(QChar separator) const { return separators.count(separator); }
};

std::optional<Parts> split(QStringView s)
{
    Parts parts;
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return s.sliced(start, i - start);
    };
    parts.runs.append(digits());
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == Point || c == Comma)
            parts.separators.append(c);
        else if (isBlank(c))
            parts.separators.append(Blank);
        else if (c == Apostrophe || c == QChar(0x2019))
            parts.separators.append(Apostrophe);
        else
            return std::nullopt;
        ++i;
        parts.runs.append(digits());
    }
    return parts;
}

// Thousands grouped as they are written: one to three digits, then threes.
bool validGroups(const QList<QStringView> &groups)
{
    if (groups.size() == 1)
        return true;
    const QStringView first = groups.front();
    if (first.isEmpty() || first.size() > 3 || first.front() == QLatin1Char('0'))
        return false;
    for (qsizetype g = 1; g < groups.size(); ++g) {
        if (groups[g].size() != 3)
            return false;
    }
    return true;
}

QString fieldForm(bool negative, const QString &whole, QStringView fraction)
{
    QString text = negative ? QStringLiteral("-") : QString();
    text += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        text += Comma + fraction.toString();
    return ValueText::normalised(text, Comma);
}

QString joined(const QList<QStringView> &runs, qsizetype count)
{
    QString text;
    for (qsizetype r = 0; r < count; ++r)
        text += runs[r].toString();
    return text;
}

Convention decimal(QChar separator)
{
    return separator == Point ? Convention::DecimalPoint : Convention::DecimalComma;
}

// The number once the sign and the currency are gone.
std::optional<Reading> number(QStringView s, bool negative)
{
    const std::optional<Parts> parts = split(s);
    if (!parts)
        return std::nullopt;
    const QList<QChar> &seps = parts->separators;
    const QList<QStringView> &runs = parts->runs;
    for (qsizetype r = 1; r + 1 < runs.size(); ++r) {
        if (runs[r].isEmpty())
            return std::nullopt;
    }
    const qsizetype points = parts->count(Point);
    const qsizetype commas = parts->count(Comma);
    const qsizetype blanks = parts->count(Blank) + parts->count(Apostrophe);
    if (parts->count(Blank) > 0 && parts->count(Apostrophe) > 0)
        return std::nullopt;

    Reading reading;
    reading.kind = Reading::Kind::Amount;
    qsizetype decimalAt = -1;  // index of the decimal separator among the separators
    if (points > 0 && commas > 0) {
        // Both: the last one is the decimal separator, the other groups.
        const QChar last = seps.back();
        if ((last != Point && last != Comma) || parts->count(last) != 1 || blanks > 0)
            return std::nullopt;
        decimalAt = seps.size() - 1;
        reading.writtenIn = decimal(last);
    } else if (points + commas > 0) {
        const QChar x = points > 0 ? Point : Comma;
        if (blanks > 0) {
            // Blanks group, so the point or comma is the decimal separator.
            if (points + commas != 1 || seps.back() != x)
                return std::nullopt;
            decimalAt = seps.size() - 1;
            reading.writtenIn = decimal(x);
        } else if (points + commas >= 2) {
            // Twice or more: it groups, so the other one would be the decimal separator.
            reading.writtenIn = x == Point ? Convention::DecimalComma : Convention::DecimalPoint;
        } else {
            const QStringView whole = runs[0];
            const QStringView fraction = runs[1];
            if (fraction.size() == 3 && !whole.isEmpty() && whole.size() <= 3 && whole.front() != QLatin1Char('0')) {
                reading.kind = Reading::Kind::Ambiguous;
                reading.separator = x;
                const QString grouped = fieldForm(negative, whole.toString() + fraction.toString(), {});
                const QString decimals = fieldForm(negative, whole.toString(), fraction);
                reading.value = x == Point ? grouped : decimals;
                reading.withDecimalPoint = x == Point ? decimals : grouped;
                return reading;
            }
            decimalAt = 0;
            // "12," says nothing of the convention.
            if (!fraction.isEmpty())
                reading.writtenIn = decimal(x);
        }
    }

    const qsizetype wholeRuns = decimalAt < 0 ? runs.size() : decimalAt + 1;
    if (!validGroups(runs.mid(0, wholeRuns)))
        return std::nullopt;
    const QString whole = joined(runs, wholeRuns);
    const QStringView fraction = decimalAt < 0 ? QStringView() : runs[decimalAt + 1];
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (decimalAt < 0 && runs.back().isEmpty())
        return std::nullopt;
    reading.value = fieldForm(negative, whole, fraction);
    return reading;
}

// The usual cell, "1250,00", "-12.5" or "300", read straight into the field's
// form; nothing for any other, which the rules above read. Nine whole digits
// at most, so that the value is the one the field's own rounding gives.
std::optional<Reading> plainAmount(QStringView s)
{
    constexpr qsizetype MaxWholeDigits = 9;
    const bool negative = s.startsWith(QLatin1Char('-'));
    qsizetype i = negative ? 1 : 0;
    const qsizetype wholeStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    QStringView whole = s.sliced(wholeStart, i - wholeStart);
    QStringView fraction;
    QChar separator;
    if (i < s.size()) {
        separator = s[i];
        fraction = s.sliced(i + 1);
        // Three decimals may be a group of thousands.
        if ((separator != Point && separator != Comma) || fraction.isEmpty() || fraction.size() > 2
            || !std::all_of(fraction.begin(), fraction.end(), isDigit))
            return std::nullopt;
    }
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    if (whole.isEmpty() || whole.size() > MaxWholeDigits)
        return std::nullopt;
    const auto isZero = [](QChar c) { return c == QLatin1Char('0'); };
    // A negative zero is a plain zero.
    const bool zero = whole == QLatin1String("0") && std::all_of(fraction.begin(), fraction.end(), isZero);

    Reading reading;
    reading.kind = Reading::Kind::Amount;
    reading.value.reserve(whole.size() + 4);
    if (negative && !zero)
        reading.value += QLatin1Char('-');
    reading.value += whole;
    reading.value += Comma;
    reading.value += fraction;
    for (qsizetype d = fraction.size(); d < 2; ++d)
        reading.value += QLatin1Char('0');
    // "300" says nothing of the convention.
    if (!fraction.isEmpty())
        reading.writtenIn = decimal(separator);
    return reading;
}

}  // namespace

Reading read(QStringView cell)
{
    Reading reading;
    QStringView s = trimmed(cell);
    if (s.isEmpty()) {
        reading.kind = Reading::Kind::Empty;
        return reading;
    }
    if (std::optional<Reading> plain = plainAmount(s))
        return *plain;
    bool negative = false;
    const bool signFirst = takeSign(s, negative);
    if (takeMarkFront(s)) {
        if (!signFirst)
            takeSign(s, negative);
    } else {
        takeMarkBack(s);
    }
    if (std::optional<Reading> amount = number(s, negative))
        return *amount;
    // What the value field itself reads (an exponent, a lone comma) stays an amount.
    const QString text = TextRules::trimmed(cell);
    if (ValueText::toNumber(text, Comma)) {
        reading.kind = Reading::Kind::Amount;
        reading.value = ValueText::normalised(text, Comma);
    }
    return reading;
}

}  // namespace AmountText
