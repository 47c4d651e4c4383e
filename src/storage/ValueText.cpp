#include "ValueText.h"

#include "TextRules.h"

#include <QLocale>

#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
              "rounding of values needs a long double with at least a 64-bit mantissa");

namespace ValueText {
namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

long double powerOfTen(int exponent)
{
    long double p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// The fewest digits that give the double back (1e23 is "100000000000000000000000",
// not the double's exact digits), without trailing zeros.
QString shortestForm(double value)
{
    QString shown = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shown.indexOf(QLatin1Char('.'));
    // A cent value whose double needs more than two decimals to come back
    // (a rare double rounding) is shown with two.
    if (point >= 0 && shown.size() - point - 1 > 2)
        shown = QString::number(value, 'f', 2);
    return shown;
}

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipBlanks()
    {
        while (take(QLatin1Char(' '))) {
        }
    }
    // +1 or -1; +1 when no sign is written.
    int sign()
    {
        if (take(QLatin1Char('-')))
            return -1;
        take(QLatin1Char('+'));
        return 1;
    }
    // Accumulates digits into `value`; returns how many there were.
    int digits(long double &value)
    {
        int count = 0;
        while (isDigit(peek())) {
            value = value * 10 + (m_text[m_pos].unicode() - '0');
            ++m_pos;
            ++count;
        }
        return count;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
}  // namespace

double RoundTo(double v, int digits)
{
    const long double factor = digits < 0 ? 1 : powerOfTen(digits);
    const long double shifted = std::floor(static_cast<long double>(v) * factor + 0.5L);
    return static_cast<double>(shifted / factor);
}

std::optional<double> toNumber(QStringView text, QChar decimalPoint)
{
    Reader in(text);
    in.skipBlanks();
    const int sign = in.sign();

    long double mantissa = 0;
    const int whole = in.digits(mantissa);
    int scale = 0;
    bool point = false;
    if (in.take(decimalPoint)) {
        point = true;
        scale = -in.digits(mantissa);
    }
    if (whole == 0 && !point)
        return std::nullopt;

    if (in.take(QLatin1Char('E')) || in.take(QLatin1Char('e'))) {
        const int exponentSign = in.sign();
        long double exponent = 0;
        if (in.digits(exponent) == 0 || exponent > 100000)
            return std::nullopt;
        scale += exponentSign * static_cast<int>(exponent);
    }
    in.skipBlanks();
    if (!in.atEnd())
        return std::nullopt;

    // Dividing by an exact power of ten keeps decimal fractions as close as they can get.
    const long double magnitude = scale >= 0 ? mantissa * powerOfTen(std::min(scale, 5000))
                                             : mantissa / powerOfTen(std::min(-scale, 5000));
    const double value = static_cast<double>(sign * magnitude);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString normalised(QStringView text, QChar decimalPoint)
{
    const QString zero = QLatin1String("0") + decimalPoint + QLatin1String("00");
    if (TextRules::trimmed(text).isEmpty())
        return zero;
    const std::optional<double> value = toNumber(text, decimalPoint);
    if (!value)
        return zero;
    // Adding +0.0 turns a negative zero (from -0,004) into a plain zero.
    const double rounded = RoundTo(*value, 2) + 0.0;
    if (!std::isfinite(rounded))
        return zero;
    QString shown = shortestForm(rounded);
    shown.replace(QLatin1Char('.'), decimalPoint);
    if (!shown.contains(decimalPoint))
        shown += decimalPoint + QLatin1String("00");
    if (shown.size() >= 2 && shown.at(shown.size() - 2) == decimalPoint)
        shown += QLatin1Char('0');
    return shown;
}
}  // namespace ValueText
