#include "storage/ValueText.h"

#include "storage/TextRules.h"

#include <QLocale>

#include <charconv>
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

// Whether a number out of the double's range is below its smallest step (it
// reads as zero) rather than above its largest (no amount at all): the power
// of ten of its first significant digit.
bool belowRange(QStringView whole, QStringView fraction, int exponent)
{
    qsizetype first = 0;
    while (first < whole.size() && whole[first] == QLatin1Char('0'))
        ++first;
    if (first < whole.size())
        return whole.size() - first - 1 + exponent < 0;
    first = 0;
    while (first < fraction.size() && fraction[first] == QLatin1Char('0'))
        ++first;
    return -(first + 1) + exponent < 0;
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
    // The run of digits from the position on (possibly empty).
    QStringView digits()
    {
        const qsizetype start = m_pos;
        while (isDigit(peek()))
            ++m_pos;
        return m_text.sliced(start, m_pos - start);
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
    const QStringView whole = in.digits();
    QStringView fraction;
    const bool point = in.take(decimalPoint);
    if (point)
        fraction = in.digits();
    if (whole.isEmpty() && !point)
        return std::nullopt;

    int exponent = 0;
    if (in.take(QLatin1Char('E')) || in.take(QLatin1Char('e'))) {
        const int exponentSign = in.sign();
        QStringView written = in.digits();
        while (written.size() > 1 && written.front() == QLatin1Char('0'))
            written = written.sliced(1);  // 1e0002 is 1e2
        bool ok = false;
        const int size = written.size() <= 9 ? written.toInt(&ok) : 0;
        if (!ok || size > 100000)
            return std::nullopt;
        exponent = exponentSign * size;
    }
    in.skipBlanks();
    if (!in.atEnd())
        return std::nullopt;

    // The checked parts, in the form the standard library reads correctly
    // rounded and whatever the process's locale.
    QByteArray plain;
    plain.reserve(whole.size() + fraction.size() + 16);
    if (sign < 0)
        plain += '-';
    plain += whole.isEmpty() ? QByteArray("0") : whole.toLatin1();
    plain += '.';
    plain += fraction.isEmpty() ? QByteArray("0") : fraction.toLatin1();
    plain += 'e' + QByteArray::number(exponent);

    double value = 0;
    const char *end = plain.constData() + plain.size();
    const auto [stop, error] = std::from_chars(plain.constData(), end, value);
    if (error == std::errc::result_out_of_range)
        return belowRange(whole, fraction, exponent) ? std::optional<double>(sign * 0.0) : std::nullopt;
    if (error != std::errc() || stop != end || !std::isfinite(value))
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
